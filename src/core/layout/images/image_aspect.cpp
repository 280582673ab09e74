/*
 * Computes box sizes that follow a picture's aspect ratio, for a typed side and for a dragged
 * corner.
 */
#include "core/layout/images/image_aspect.h"

#include <algorithm>

namespace kelzo::layout {

ImageAspectResizeResult coupleImageDimensions(double ratio, double currentWidth, double currentHeight,
                                              std::optional<double> newWidth, std::optional<double> newHeight)
{
    // Written as a negation so that a NaN ratio is caught along with zero and negative ones.
    if (!(ratio > 0))
        return {newWidth.value_or(currentWidth), newHeight.value_or(currentHeight)};
    if (newWidth) {
        const double width = std::max(*newWidth, kMinAspectSide);
        // The minimum wins over the ratio: at ratio 2 a width of 30 gives 15, raised to 20.
        return {width, std::max(width / ratio, kMinAspectSide)};
    }
    const double height = std::max(newHeight.value_or(currentHeight), kMinAspectSide);
    return {std::max(ratio * height, kMinAspectSide), height};
}

ImageAspectResizeResult applyImageAspectLock(const QString &handle, double ratio, double proposedWidth,
                                             double proposedHeight, double startX, double startY, double startWidth,
                                             double startHeight)
{
    if (!(ratio > 0))
        return {proposedWidth, proposedHeight, startX, startY};
    double width = std::max(proposedWidth, kMinAspectSide);
    double height = std::max(width / ratio, kMinAspectSide);
    // Here the width is worked out again from the raised height: at ratio 2 a proposed width of 30
    // becomes 40 by 20.
    if (height <= kMinAspectSide) {
        height = kMinAspectSide;
        width = std::max(ratio * kMinAspectSide, kMinAspectSide);
    }
    // Keeps the right edge fixed: start 100, width 200 and a new width of 150 give 150, still
    // ending at 300.
    const double anchoredX = startX + startWidth - width;
    const double anchoredY = startY + startHeight - height;
    if (handle == QLatin1String("topLeft"))
        return {width, height, anchoredX, anchoredY};
    if (handle == QLatin1String("topRight"))
        return {width, height, startX, anchoredY};
    if (handle == QLatin1String("bottomLeft"))
        return {width, height, anchoredX, startY};
    return {width, height, startX, startY};
}

} // namespace kelzo::layout
