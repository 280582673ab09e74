#pragma once

// The layer behind an editing canvas's components that shows the page's grid
// and border and the guides (device frames, rulers). It is drawn once into a
// picture and drawn again only when what it shows changed: the grid or guide
// switches, the guides, the page's size, or the zoom while guides show (the
// rulers' intervals follow the zoom). Panning, moving components and
// selecting never redraw it. It takes no pointer input.
#include "core/layout/design/canvas_guides_settings.h"

#include <QImage>
#include <QSizeF>
#include <QWidget>

namespace kelzo::layout {

struct CanvasBackdropState
{
    double canvasWidth = 0;
    double canvasHeight = 0;
    double zoom = 1;
    bool showGrid = false;
    bool showGuides = false;
    CanvasGuidesSettings guides;
    // Canvas units the layer covers.
    QSizeF size;

    // Whether a layer that showed `before` must be drawn anew to show this.
    bool needsRepaintSince(const CanvasBackdropState &before) const;
};

class CanvasBackdropLayer : public QWidget
{
public:
    // The picture is opaque, on the canvas's `background`, so showing it is a copy.
    CanvasBackdropLayer(const QColor &background, QWidget *parent);

    void setState(const CanvasBackdropState &state);
    const CanvasBackdropState &state() const { return m_state; }
    // How often the picture was drawn.
    int pictureRenders() const { return m_renders; }
    // The picture as last drawn, in canvas units times its scale.
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    QColor m_background;
    CanvasBackdropState m_state;
    bool m_dirty = true;
    QImage m_picture;
    int m_renders = 0;
};

} // namespace kelzo::layout
