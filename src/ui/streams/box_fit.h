#pragma once

// How a picture is placed in a box, as the stream views take it.
#include <QRectF>
#include <QSizeF>

namespace kelzo::streams {

enum class BoxFit { contain, cover, fill };

// The rectangle the picture is drawn into; it may reach outside the box (cover).
inline QRectF fittedRect(const QSizeF &picture, const QRectF &box, BoxFit fit)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    if (fit == BoxFit::fill)
        return box;
    const QSizeF size = picture.scaled(box.size(), fit == BoxFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace kelzo::streams
