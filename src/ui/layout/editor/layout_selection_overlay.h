#pragma once

// The layer above a layout canvas's components that draws, for each selected
// component, its outline in the colour of its role, the visible quarter of
// its four corner handles and, on images, stream previews and texts, the lock
// chip. It takes no pointer input: the canvas hit-tests handles and chips.
// It reaches past the canvas on every side, so that a pan that scrolls it
// along with the components still leaves the view covered.
#include <QWidget>

namespace kelzo::layout {

class LayoutCanvas;

class LayoutSelectionOverlay : public QWidget
{
public:
    explicit LayoutSelectionOverlay(LayoutCanvas *canvas);

    // How often it was drawn.
    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LayoutCanvas *m_canvas;
    int m_paints = 0;
};

} // namespace kelzo::layout
