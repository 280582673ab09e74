/*
 * Reads and writes a layout's zoom settings and formats zoom factors as percentages. A zoom that
 * comes from metadata or through copyWith passes the same normalisation, whereas a value assigned
 * straight to the field is written and hashed as it stands.
 */
#include "core/layout/design/canvas_zoom_settings.h"

#include <algorithm>
#include <cmath>

namespace kelzo::layout {

double normalizeDefaultCanvasZoom(double zoom)
{
    // NaN fails every comparison, so clamping could not bring it into range. Infinity also gives
    // 1.0, not the nearer limit.
    if (!std::isfinite(zoom))
        return 1.0;
    // For example, 1.234 becomes 123.4, then 123, then 1.23, while 2.0 is first cut to 1.5.
    return std::round(std::clamp(zoom, CanvasZoomSettings::kMinDefaultZoom, CanvasZoomSettings::kMaxDefaultZoom) * 100.0)
        / 100.0;
}

QString formatCanvasZoomPercent(double zoom)
{
    // The default zoom's range does not apply here: 2.5 gives "250%". NaN and infinity show as
    // "0%", because converting them to an integer is undefined.
    const double percent = std::isfinite(zoom) ? std::round(zoom * 100.0) : 0.0;
    return QString::number(qint64(percent)) + QLatin1Char('%');
}

double CanvasZoomSettings::normalizedDefaultZoom(double zoom)
{
    return normalizeDefaultCanvasZoom(zoom);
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
    // Any JSON number will do, so an integer 1 is read as 1.0.
    if (zoom != entry->end() && zoom->is_number())
        settings.defaultZoom = normalizeDefaultCanvasZoom(zoom->get<double>());
    const auto wheel = entry->find("wheelZoomEnabled");
    if (wheel != entry->end() && wheel->is_boolean())
        settings.wheelZoomEnabled = wheel->get<bool>();
    return settings;
}

Json CanvasZoomSettings::toMetadataJson() const
{
    return Json{{"wheelZoomEnabled", wheelZoomEnabled}, {"defaultZoom", defaultZoom}};
}

void CanvasZoomSettings::writeToMetadata(Json &metadata) const
{
    if (!metadata.is_object())
        metadata = Json::object();
    metadata["canvasZoom"] = toMetadataJson();
}

CanvasZoomSettings CanvasZoomSettings::copyWith(const Changes &changes) const
{
    CanvasZoomSettings copy = *this;
    if (changes.defaultZoom)
        copy.defaultZoom = normalizeDefaultCanvasZoom(*changes.defaultZoom);
    if (changes.wheelZoomEnabled)
        copy.wheelZoomEnabled = *changes.wheelZoomEnabled;
    return copy;
}

size_t qHash(const CanvasZoomSettings &settings, size_t seed) noexcept
{
    // 0.0 and -0.0 are equal, so they must hash alike.
    const double zoom = settings.defaultZoom == 0.0 ? 0.0 : settings.defaultZoom;
    return qHashMulti(seed, settings.wheelZoomEnabled, zoom);
}

} // namespace kelzo::layout
