#pragma once

// A one-line label cut with an ellipsis where it does not fit; the whole text
// is its tooltip.
#include <QLabel>

namespace kelzo::layout {

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kelzo::layout
