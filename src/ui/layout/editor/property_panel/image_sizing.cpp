/*
 * Works out complete sizes and crop values from the partial input of the panel's controls. Both
 * update functions take the same path: check the selected kind, settle both sides in
 * coupledSizingSides, copy the component with the result and report it to the sink. The remaining
 * functions are plain calculations on their arguments. No state is kept between calls.
 */
#include "ui/layout/editor/property_panel/image_sizing.h"

#include "core/layout/images/image_aspect.h"
#include "ui/widgets/number_field.h"

#include <QLocale>
#include <cmath>

namespace kelzo::layout {

namespace {

struct SizingSides
{
    double width = 0;
    double height = 0;
};

// Picks the ratio in a fixed order: the one given with the edit, then a stored one above 0, then
// the component's current shape if its lock was already on. A given ratio of 0 or less still
// blocks the later choices and ends up uncoupled.
SizingSides coupledSizingSides(const UIComponent &component, std::optional<double> givenWidth,
                               std::optional<double> givenHeight, std::optional<double> givenRatio,
                               std::optional<double> storedRatio, std::optional<bool> givenLock, bool storedLock)
{
    SizingSides sides{givenWidth.value_or(component.width), givenHeight.value_or(component.height)};
    std::optional<double> ratio = givenRatio;
    if (!ratio && storedRatio && *storedRatio > 0)
        ratio = storedRatio;
    if (!ratio && storedLock && component.height > 0)
        ratio = component.width / component.height;
    const bool lock = givenLock.value_or(storedLock);
    // With the lock on, a ratio of 16:9 and only a height of 180 given, the width becomes 320.
    // When both sides are given they are taken as they are, so an explicit size wins over the
    // lock.
    if (lock && ratio && *ratio > 0 && givenHeight && !givenWidth) {
        const ImageAspectResizeResult coupled =
            coupleImageDimensions(*ratio, component.width, component.height, std::nullopt, givenHeight);
        sides = {coupled.width, coupled.height};
    }
    return sides;
}

std::optional<double> sizingNumber(const QString &text)
{
    return typedNumber(text);
}

} // namespace

bool ImageSizing::updateImage(const EditTarget &target, EditSink &sink, const ImageComponent::Changes &changes)
{
    const auto image = std::dynamic_pointer_cast<ImageComponent>(target.selectedComponent);
    if (!image)
        return false;
    const SizingSides sides = coupledSizingSides(*image, changes.width, changes.height, changes.aspectRatio,
                                                 image->aspectRatio, changes.lockAspectRatio, image->lockAspectRatio);
    ImageComponent::Changes resolved = changes;
    // Both sides are written even if the edit named neither; they then equal the component's
    // current ones.
    resolved.width = sides.width;
    resolved.height = sides.height;
    return sink.componentUpdated(std::make_shared<ImageComponent>(image->copyWithLayout(resolved)));
}

bool ImageSizing::updateRtsp(const EditTarget &target, EditSink &sink, const RTSPComponent::Changes &changes)
{
    const auto stream = std::dynamic_pointer_cast<RTSPComponent>(target.selectedComponent);
    if (!stream)
        return false;
    const SizingSides sides = coupledSizingSides(*stream, changes.width, changes.height, changes.aspectRatio,
                                                 stream->aspectRatio, changes.lockAspectRatio, stream->lockAspectRatio);
    RTSPComponent::Changes resolved = changes;
    resolved.width = sides.width;
    resolved.height = sides.height;
    return sink.componentUpdated(std::make_shared<RTSPComponent>(stream->copyWithLayout(resolved)));
}

std::optional<double> ImageSizing::ratioStoredOnLock(double width, double height, std::optional<double> storedRatio,
                                                     bool locked)
{
    // Written as !(height > 0) so that a NaN height is refused as well as 0 and negative ones.
    if (!locked || (storedRatio && *storedRatio > 0) || !(height > 0))
        return std::nullopt;
    return width / height;
}

ImageSizing::AspectReset ImageSizing::rtspAspectReset(double width, double height, std::optional<double> storedRatio)
{
    double ratio = 16.0 / 9.0;
    if (storedRatio && *storedRatio > 0)
        ratio = *storedRatio;
    else if (height > 0)
        ratio = width / height;
    // For a width of 320: a stored ratio of 2 gives a height of 160. With none stored, a height of
    // 200 gives 1.6 and stays 200, and a height of 0 falls back to 16:9 and gives 180.
    return {ratio, width / ratio};
}

double ImageSizing::pixelRatio(double pixelWidth, double pixelHeight)
{
    return pixelHeight > 0 ? pixelWidth / pixelHeight : 1.0;
}

ImageSizing::CropFromFields ImageSizing::cropFromFieldTexts(const QString &x, const QString &y, const QString &width,
                                                            const QString &height)
{
    const auto cx = sizingNumber(x);
    const auto cy = sizingNumber(y);
    const auto cw = sizingNumber(width);
    const auto ch = sizingNumber(height);
    // One unreadable text makes the whole result unreadable, so the caller can tell a typing error
    // from a wish to remove the crop.
    if (!cx || !cy || !cw || !ch)
        return {};
    const std::optional<ImageCrop> crop = ImageCrop::normalize(*cx, *cy, *cw, *ch);
    // A rectangle that normalize refuses and one covering everything both end as "whole" without a
    // crop. A window in the result therefore comes with a rectangle.
    if (!crop || crop->isWhole())
        return {CropReading::whole, std::nullopt};
    return {CropReading::window, crop};
}

QString ImageSizing::sizeText(double value)
{
    return shownNumber(value, 0);
}

// Ratios get four digits because rounding them shifts the derived side: 16:9 is shown as 1.7778.
// Sizes get none and crop values two.
QString ImageSizing::ratioText(double value)
{
    return shownNumber(value, 4);
}

QString ImageSizing::cropText(double value)
{
    return shownNumber(value, 2);
}

} // namespace kelzo::layout
