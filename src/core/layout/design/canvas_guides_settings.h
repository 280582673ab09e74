#pragma once

// The editor's drawing aids of a layout, kept in its metadata under
// "canvasGuides": whether the pixel rulers show and which design targets get
// a device frame drawn from the canvas origin. This is the one reader and
// writer of that entry.
#include "core/common/json.h"
#include "core/layout/design/design_targets.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kelzo::layout {

// The frame of one design target: its id, label and size in canvas units.
struct CanvasDeviceGuide
{
    QString id;
    QString label;
    double width = 0;
    double height = 0;

    static CanvasDeviceGuide fromDesignTarget(const DesignTarget &target);
    bool operator==(const CanvasDeviceGuide &other) const = default;
};

struct CanvasGuidesSettings
{
    bool showRuler = true;
    // After reading, only ids that name a known design target.
    QSet<QString> enabledDeviceIds;

    // Rulers on and no frames for anything missing or of the wrong type;
    // ids that are not texts or name no design target are dropped.
    static CanvasGuidesSettings fromMetadata(const std::optional<Json> &metadata);

    // {"showRuler", "deviceIds" sorted}.
    Json toMetadataJson() const;
    // Replaces metadata["canvasGuides"]; metadata that is not an object
    // becomes one.
    void writeToMetadata(Json &metadata) const;

    // A field given replaces the old one; the ids are taken as they are.
    struct Changes
    {
        std::optional<QSet<QString>> enabledDeviceIds{};
        std::optional<bool> showRuler{};
    };
    CanvasGuidesSettings copyWith(const Changes &changes) const;
    CanvasGuidesSettings copyWith() const { return *this; }

    bool hasVisibleGuides() const { return showRuler || !enabledDeviceIds.isEmpty(); }
    // The frames of the known ids, in the order of the built-in targets.
    QList<CanvasDeviceGuide> enabledDevices() const;

    bool operator==(const CanvasGuidesSettings &other) const = default;
};

// The ids' order plays no part.
size_t qHash(const CanvasGuidesSettings &settings, size_t seed = 0) noexcept;

} // namespace kelzo::layout
