#pragma once

// A box with one icon in its middle, where a tile shows no live picture:
// previews off, or no stream to show.
#include <QColor>
#include <QWidget>

class QPainter;

namespace kelzo::avip {

// Draws the look of Kind::noImage into `box`: for a picture of its own that has none to show.
void paintNoImage(QPainter &painter, const QRect &box, qreal devicePixelRatio);

class PreviewPlaceholder : public QWidget
{
    Q_OBJECT
public:
    enum class Kind {
        // Dark grey, a struck-out camera: previews are off or no stream can be named.
        previewOff,
        // Black, a broken picture: the stream of a wall's source cannot be named.
        noImage
    };
    explicit PreviewPlaceholder(Kind kind, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Kind m_kind;
};

} // namespace kelzo::avip
