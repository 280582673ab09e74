#pragma once

// Keeping an image's or a stream's box at its picture's aspect ratio while
// the user types one side or drags a corner. Sides never go below 20.
#include <QString>
#include <optional>

namespace kelzo::layout {

inline constexpr double kMinAspectSide = 20;

struct ImageAspectResizeResult
{
    double width = 0;
    double height = 0;
    // Only a dragged corner moves the box; a typed side leaves these 0.
    double x = 0;
    double y = 0;

    bool operator==(const ImageAspectResizeResult &) const = default;
};

// ratio = width / height. With a ratio, a given width leads, else the
// (given or current) height; without one the sides pass through unclamped.
ImageAspectResizeResult coupleImageDimensions(double ratio, double currentWidth, double currentHeight,
                                              std::optional<double> newWidth = std::nullopt,
                                              std::optional<double> newHeight = std::nullopt);

// While `handle` ("topLeft", "topRight", "bottomLeft", "bottomRight") is
// dragged: the width leads and the corner opposite the handle stays put.
ImageAspectResizeResult applyImageAspectLock(const QString &handle, double ratio, double proposedWidth,
                                             double proposedHeight, double startX, double startY, double startWidth,
                                             double startHeight);

} // namespace kelzo::layout
