#pragma once

// Two parts of a matrix page side by side with a divider while the page is
// wider than high, else one above the other, the second taking what is left.
#include <QWidget>

class QBoxLayout;
class QFrame;

namespace kelzo::sxmatrix {

class AspectBox : public QWidget
{
    Q_OBJECT
public:
    AspectBox(QWidget *first, QWidget *second, QWidget *parent = nullptr);
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_box;
    QFrame *m_divider;
};

} // namespace kelzo::sxmatrix
