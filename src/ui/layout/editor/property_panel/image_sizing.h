#pragma once

// The sizing behind an image's and a stream preview's aspect controls: one
// edit entry per kind that couples a height given alone to the locked ratio,
// the ratio a lock stores, the stream's aspect reset, and the crop read from
// the panel's four crop fields. Values only; the panel keeps the probes.
#include "core/layout/editor/component_edits.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"

#include <QString>
#include <optional>

namespace kelzo::layout {

class ImageSizing
{
public:
    // The selected image (stream) with the changes applied: sides given or
    // kept, and with the lock on, a ratio above 0 and a height given without
    // a width, the pair coupled to the ratio (each side at least 20). A width
    // given alone is not coupled. Nothing is reported for another kind.
    static bool updateImage(const EditTarget &target, EditSink &sink, const ImageComponent::Changes &changes);
    static bool updateRtsp(const EditTarget &target, EditSink &sink, const RTSPComponent::Changes &changes);

    // The ratio that turning the lock on stores with it: width ÷ height when
    // no ratio above 0 is stored and the height is above 0; else none (only
    // the flag changes).
    static std::optional<double> ratioStoredOnLock(double width, double height, std::optional<double> storedRatio,
                                                   bool locked);

    struct AspectReset
    {
        double ratio = 0;
        double height = 0;
    };
    // The stored ratio above 0, else width ÷ height, else 16 ÷ 9, and the
    // height that ratio gives the width.
    static AspectReset rtspAspectReset(double width, double height, std::optional<double> storedRatio);

    // Pixel width ÷ pixel height; 1 when the height is not above 0.
    static double pixelRatio(double pixelWidth, double pixelHeight);

    enum class CropReading { unreadable, whole, window };
    struct CropFromFields
    {
        CropReading reading = CropReading::unreadable;
        std::optional<ImageCrop> crop{};
    };
    // Texts of x, y, width and height, trimmed and read as decimals in the C
    // locale; clamped and shortened to fit. A side under 1e-4 or the whole
    // picture (within 1e-6) reads as whole.
    static CropFromFields cropFromFieldTexts(const QString &x, const QString &y, const QString &width,
                                             const QString &height);

    static QString sizeText(double value);
    static QString ratioText(double value);
    static QString cropText(double value);
};

} // namespace kelzo::layout
