#pragma once

// How a layout's canvas zooms, kept in its metadata under "canvasZoom": the
// zoom a page opens at (0.5 to 1.5, two decimals) and whether the mouse
// wheel zooms instead of scrolling.
#include "core/common/json.h"

#include <optional>

namespace kelzo::layout {

struct CanvasZoomSettings
{
    static constexpr double kMinDefaultZoom = 0.5;
    static constexpr double kMaxDefaultZoom = 1.5;

    bool wheelZoomEnabled = false;
    double defaultZoom = 1.0;

    // The defaults for anything missing or of the wrong type.
    static CanvasZoomSettings fromMetadata(const std::optional<Json> &metadata);
    // Clamped into 0.5..1.5 and rounded to two decimals.
    static double normalizedDefaultZoom(double zoom);

    bool operator==(const CanvasZoomSettings &other) const = default;
};

} // namespace kelzo::layout
