#include "core/devices/ip694/ip694_nv12.h"

#include "platform/kelzo_exception.h"

#include <QString>
#include <cmath>

namespace kelzo::ip694 {

namespace {

// Nearest integer, halves away from zero, clamped to a byte.
inline quint8 toByte(double v)
{
    const double r = std::round(v);
    return quint8(r < 0 ? 0 : (r > 255 ? 255 : r));
}

} // namespace

QByteArray Ip694Nv12::fromRgba8888(const QByteArray &rgba)
{
    if (rgba.size() < kRgbaBytes)
        throw KelzoException(QStringLiteral("RGBA buffer too short: %1 < %2").arg(rgba.size()).arg(kRgbaBytes));
    QByteArray out(kNv12Bytes, Qt::Uninitialized);
    auto *y = reinterpret_cast<quint8 *>(out.data());
    quint8 *uv = y + qsizetype(kWidth) * kHeight;
    const auto *src = reinterpret_cast<const quint8 *>(rgba.constData());
    for (int row = 0; row < kHeight; ++row) {
        const quint8 *p = src + qsizetype(row) * kWidth * 4;
        quint8 *yRow = y + qsizetype(row) * kWidth;
        const bool chromaRow = (row & 1) == 0;
        for (int col = 0; col < kWidth; ++col, p += 4) {
            const double r = p[0], g = p[1], b = p[2];
            yRow[col] = toByte(0.299 * r + 0.587 * g + 0.114 * b);
            if (chromaRow && (col & 1) == 0) {
                *uv++ = toByte(-0.169 * r - 0.331 * g + 0.5 * b + 128);
                *uv++ = toByte(0.5 * r - 0.419 * g - 0.081 * b + 128);
            }
        }
    }
    return out;
}

QByteArray Ip694Nv12::black()
{
    QByteArray out(kNv12Bytes, char(128));
    std::fill_n(out.data(), qsizetype(kWidth) * kHeight, char(0));
    return out;
}

} // namespace kelzo::ip694
