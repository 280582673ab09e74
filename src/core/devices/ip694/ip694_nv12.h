#pragma once

// The decoders' wall picture formats: 1920×1080 RGBA (8,294,400 bytes) and
// NV12 (a luma plane, then interleaved U/V at half resolution: 3,110,400 bytes).
#include <QByteArray>

namespace kelzo::ip694 {

class Ip694Nv12
{
public:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;
    static constexpr qsizetype kRgbaBytes = qsizetype(kWidth) * kHeight * 4;
    static constexpr qsizetype kNv12Bytes = qsizetype(kWidth) * kHeight * 3 / 2;

    // BT.601 full range; each 2×2 block takes the chroma of its top-left
    // pixel. Reads the first kRgbaBytes; throws KelzoException on a shorter buffer.
    static QByteArray fromRgba8888(const QByteArray &rgba);
    // A black picture (luma 0, chroma 128), as sent to clear the wall.
    static QByteArray black();
};

} // namespace kelzo::ip694
