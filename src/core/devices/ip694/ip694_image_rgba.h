#pragma once

// Turns an image file into the decoders' 1920×1080 RGBA wall picture.
#include <QByteArray>

namespace kelzo::ip694 {

class Ip694ImageRgba
{
public:
    // The first frame, stretched (not letterboxed) to 1920×1080 with smooth
    // filtering, as R, G, B, A bytes. Throws KelzoException on input no image
    // reader understands.
    static QByteArray decodeToWallRgba(const QByteArray &imageBytes);
};

} // namespace kelzo::ip694
