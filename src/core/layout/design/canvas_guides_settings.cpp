/*
 * Reads the guide settings from layout metadata, writes them back and turns enabled ids into
 * frames to draw. Reading starts from the defaults and overrides a field only when its stored type
 * fits, so one bad field leaves the other intact. The id set has no order of its own, so each use
 * that needs one supplies it.
 */
#include "core/layout/design/canvas_guides_settings.h"

#include <algorithm>

namespace kelzo::layout {

CanvasDeviceGuide CanvasDeviceGuide::fromDesignTarget(const DesignTarget &target)
{
    return CanvasDeviceGuide{target.id, target.label, target.width, target.height};
}

CanvasGuidesSettings CanvasGuidesSettings::fromMetadata(const std::optional<Json> &metadata)
{
    CanvasGuidesSettings settings;
    if (!metadata || !metadata->is_object())
        return settings;
    const auto entry = metadata->find("canvasGuides");
    if (entry == metadata->end() || !entry->is_object())
        return settings;
    const auto ruler = entry->find("showRuler");
    if (ruler != entry->end() && ruler->is_boolean())
        settings.showRuler = ruler->get<bool>();
    // Unknown ids are lost on the next write, since they never enter the set; repeated ids
    // collapse into one.
    const auto ids = entry->find("deviceIds");
    if (ids != entry->end() && ids->is_array())
        for (const Json &id : *ids)
            if (id.is_string()) {
                const QString text = QString::fromStdString(id.get<std::string>());
                if (designTargetById(text))
                    settings.enabledDeviceIds.insert(text);
            }
    return settings;
}

Json CanvasGuidesSettings::toMetadataJson() const
{
    // QSet iterates in an unspecified order, so without the sort equal settings could produce
    // different JSON.
    QStringList ids(enabledDeviceIds.begin(), enabledDeviceIds.end());
    // By character codes, as the stored list has always been written.
    std::sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    Json list = Json::array();
    for (const QString &id : std::as_const(ids))
        list.push_back(id.toStdString());
    return Json{{"showRuler", showRuler}, {"deviceIds", list}};
}

void CanvasGuidesSettings::writeToMetadata(Json &metadata) const
{
    // An existing object keeps its other keys.
    if (!metadata.is_object())
        metadata = Json::object();
    metadata["canvasGuides"] = toMetadataJson();
}

CanvasGuidesSettings CanvasGuidesSettings::copyWith(const Changes &changes) const
{
    CanvasGuidesSettings copy = *this;
    if (changes.enabledDeviceIds)
        copy.enabledDeviceIds = *changes.enabledDeviceIds;
    if (changes.showRuler)
        copy.showRuler = *changes.showRuler;
    return copy;
}

QList<CanvasDeviceGuide> CanvasGuidesSettings::enabledDevices() const
{
    QList<CanvasDeviceGuide> guides;
    // Walking the targets instead of the set fixes the order and passes over unknown ids that
    // copyWith let in.
    for (const DesignTarget &target : builtInDesignTargets())
        if (enabledDeviceIds.contains(target.id))
            guides << CanvasDeviceGuide::fromDesignTarget(target);
    return guides;
}

size_t qHash(const CanvasGuidesSettings &settings, size_t seed) noexcept
{
    size_t ids = 0;
    // XOR gives the same result in whatever order the set is iterated, as equal sets must hash
    // alike.
    for (const QString &id : settings.enabledDeviceIds)
        ids ^= qHash(id);
    return qHashMulti(seed, settings.showRuler, ids);
}

} // namespace kelzo::layout
