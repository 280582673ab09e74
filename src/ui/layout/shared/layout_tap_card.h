#pragma once

// A card or row of the layout's library tabs that opens what it shows: a
// click on it or Enter, Return or Space while it has the focus. Its own
// buttons take their clicks first.
#include <QFrame>

namespace kelzo::layout {

class LayoutTapCard : public QFrame
{
    Q_OBJECT
public:
    explicit LayoutTapCard(QWidget *parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace kelzo::layout
