#include "core/devices/ip694/ip694_image_rgba.h"

#include "core/devices/ip694/ip694_nv12.h"
#include "platform/kelzo_exception.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace kelzo::ip694 {

QByteArray Ip694ImageRgba::decodeToWallRgba(const QByteArray &imageBytes)
{
    QBuffer buffer;
    buffer.setData(imageBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage source = reader.read();
    if (source.isNull())
        throw KelzoException(QStringLiteral("Could not decode image: ") + reader.errorString());
    QImage canvas(Ip694Nv12::kWidth, Ip694Nv12::kHeight, QImage::Format_RGBA8888);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(0, 0, Ip694Nv12::kWidth, Ip694Nv12::kHeight), source);
    }
    if (canvas.isNull() || canvas.sizeInBytes() == 0)
        throw KelzoException(QStringLiteral("Could not decode image pixels"));
    QByteArray out;
    out.reserve(Ip694Nv12::kRgbaBytes);
    for (int row = 0; row < canvas.height(); ++row)
        out.append(reinterpret_cast<const char *>(canvas.constScanLine(row)), qsizetype(canvas.width()) * 4);
    if (out.size() < Ip694Nv12::kRgbaBytes)
        throw KelzoException(QStringLiteral("Decoded RGBA too short (%1 < %2)").arg(out.size()).arg(Ip694Nv12::kRgbaBytes));
    return out;
}

} // namespace kelzo::ip694
