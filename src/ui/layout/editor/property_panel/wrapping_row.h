#pragma once

// A row of a text and the controls after it; when the row is too narrow for
// both on one line, the controls go under the text.
#include <QWidget>

class QGridLayout;
class QLabel;

namespace kelzo::layout {

class WrappingRow : public QWidget
{
    Q_OBJECT
public:
    WrappingRow(QLabel *text, QWidget *controls, QWidget *parent = nullptr);

    bool isWrapped() const { return m_wrapped; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool wrapped);

    QGridLayout *m_grid;
    QLabel *m_text;
    QWidget *m_controls;
    bool m_wrapped = false;
};

} // namespace kelzo::layout
