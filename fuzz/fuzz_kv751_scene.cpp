// Feeds arbitrary record documents to the KV-751 readers: desired and applied
// scenes, sources, presets and the slot memory. Whatever reads must write a
// form that reads back the same, and nothing may throw.
#include "core/devices/kv751/scene_persistence.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <typename T>
void roundTrip(const std::optional<T> &value)
{
    if (!value)
        return;
    const auto again = T::tryParse(value->toJson());
    if (!again || again->toJson() != value->toJson())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv751;
    DeviceItem item;
    item.id = 1;
    item.data = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Json document = Ip694ScenePersistence::parseData(item);
    for (const char *key : {"desired", "lastApplied"}) {
        if (!document.contains(key))
            continue;
        roundTrip(DesiredScene::tryParse(document.at(key)));
        roundTrip(LastAppliedScene::tryParse(document.at(key)));
    }
    for (const char *key : {"sources", "scenePresets"}) {
        if (!document.contains(key) || !document.at(key).is_array())
            continue;
        for (const Json &element : document.at(key)) {
            roundTrip(Ip694Source::tryParse(element));
            roundTrip(Ip694ScenePreset::tryParse(element));
        }
    }
    const DesiredScene desired = Ip694ScenePersistence::desiredOf(item);
    desired.pendingChangeCount(Ip694ScenePersistence::lastAppliedOf(item));
    for (const Ip694ScenePreset &preset : Ip694ScenePersistence::loadPresets(item))
        preset.differsFromDesired(desired);
    Ip694ScenePersistence::resolveSelectedPresetId(item, Ip694ScenePersistence::loadPresets(item));
    Ip694ScenePersistence::loadSlotsForTemplate(item, QStringLiteral("grid_2x2"));
    // Reading the library may write ids back; a second read changes nothing.
    const QList<Ip694Source> library = Ip694ScenePersistence::sourcesOf(item);
    if (Ip694ScenePersistence::sourcesOf(item) != library)
        std::abort();
    return 0;
}
