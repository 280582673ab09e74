#pragma once

// Two form fields side by side that stack into one column once the dialog is
// narrower than kStackBelowWidth.
#include <QWidget>

class QBoxLayout;

namespace kelzo::layout {

class FieldPairRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStackBelowWidth = 480;

    FieldPairRow(QWidget *first, QWidget *second, QWidget *parent = nullptr);
    bool isStacked() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_layout;
};

} // namespace kelzo::layout
