#pragma once

// How a layout's canvas zooms, kept in its metadata under "canvasZoom": the
// zoom a page opens at (0.5 to 1.5, two decimals) and whether the mouse
// wheel zooms instead of scrolling. This is the one reader and writer of
// that entry.
#include "core/common/json.h"

#include <QHashFunctions>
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

    // {"wheelZoomEnabled", "defaultZoom"}, in that order.
    Json toMetadataJson() const;
    // Replaces metadata["canvasZoom"]; metadata that is not an object
    // becomes one.
    void writeToMetadata(Json &metadata) const;

    // A field given replaces the old one; a zoom is normalised.
    struct Changes
    {
        std::optional<double> defaultZoom{};
        std::optional<bool> wheelZoomEnabled{};
    };
    CanvasZoomSettings copyWith(const Changes &changes) const;
    CanvasZoomSettings copyWith() const { return *this; }

    bool operator==(const CanvasZoomSettings &other) const = default;
};

size_t qHash(const CanvasZoomSettings &settings, size_t seed = 0) noexcept;

// Clamped into 0.5..1.5 and rounded to two decimals (halves away from zero).
double normalizeDefaultCanvasZoom(double zoom);
// "100%", "26%": the zoom times 100, rounded halves away from zero.
QString formatCanvasZoomPercent(double zoom);

} // namespace kelzo::layout
