#pragma once

// The user's layout presets and favourite preset ids of a decoder, kept as
// keys of its device record's data. Every write of one device waits for the
// one before it, so two saves started together never overwrite each other's
// key with stale data; a write that the device store refuses throws, so the
// caller can tell the user.
#include "core/common/keyed_turns.h"
#include "core/data/device_item.h"
#include "core/remotes/decoders/current_state.h"
#include "core/remotes/decoders/layouts.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <functional>

namespace kelzo {
class DeviceData;
}

namespace kelzo::decoders {

class VlmLayoutPresetStore
{
public:
    inline static const char *kPresetsKey = "vlmLayoutPresets";
    inline static const char *kFavoritesKey = "vlmLayoutFavoriteIds";
    inline static const char *kCurrentStateKey = "vlmCurrentState";
    inline static const char *kPollModeKey = "vlmPollMode";

    // Stores a record with an id of 0 or more; true when it was written. A
    // writer that knows why the record was refused throws KelzoException
    // with it, which the saves pass on.
    using Writer = std::function<QCoro::Task<bool>(qint64 id, DeviceItem &item)>;
    explicit VlmLayoutPresetStore(Writer writer) : m_writer(std::move(writer)) {}
    // Writes through the device store; a refusal throws the store's reason
    // (DeviceData::lastWriteProblem).
    static Writer deviceStoreWriter(DeviceData &store);

    static QList<VlmLayoutPreset> load(const DeviceItem &item);
    static QStringList loadFavoriteIds(const DeviceItem &item);
    // None when nothing usable is stored.
    static std::optional<VlmDecoderCurrentState> loadCurrentState(const DeviceItem &item);
    static VlmPollMode loadPollMode(const DeviceItem &item);

    // Each sets its key in the record's data (other keys kept) and stores
    // the record; `item` must outlive the call. Throws KelzoException when
    // the store refuses the record: the change then lives in memory only.
    QCoro::Task<> save(DeviceItem &item, QList<VlmLayoutPreset> presets);
    QCoro::Task<> saveFavoriteIds(DeviceItem &item, QStringList ids);
    QCoro::Task<> toggleFavorite(DeviceItem &item, QString id);
    QCoro::Task<> saveCurrentState(DeviceItem &item, VlmDecoderCurrentState state);
    QCoro::Task<> savePollMode(DeviceItem &item, VlmPollMode mode);

    // The data's JSON object; empty for blank or unreadable text.
    static Json parseData(const DeviceItem &item);

private:
    // `change` must outlive the call (the callers' own locals).
    QCoro::Task<> mutate(DeviceItem &item, const std::function<void(Json &)> &change);

    Writer m_writer;
    // Shared by the copies of one store.
    KeyedTurns m_turns;
};

} // namespace kelzo::decoders
