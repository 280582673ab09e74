#include "core/layout/design/canvas_zoom_settings.h"

#include <algorithm>
#include <cmath>

namespace kelzo::layout {

double CanvasZoomSettings::normalizedDefaultZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return 1.0;
    return std::round(std::clamp(zoom, kMinDefaultZoom, kMaxDefaultZoom) * 100.0) / 100.0;
}

CanvasZoomSettings CanvasZoomSettings::fromMetadata(const std::optional<Json> &metadata)
{
    CanvasZoomSettings settings;
    if (!metadata || !metadata->is_object())
        return settings;
    const auto entry = metadata->find("canvasZoom");
    if (entry == metadata->end() || !entry->is_object())
        return settings;
    const auto zoom = entry->find("defaultZoom");
    if (zoom != entry->end() && zoom->is_number())
        settings.defaultZoom = normalizedDefaultZoom(zoom->get<double>());
    const auto wheel = entry->find("wheelZoomEnabled");
    if (wheel != entry->end() && wheel->is_boolean())
        settings.wheelZoomEnabled = wheel->get<bool>();
    return settings;
}

} // namespace kelzo::layout
