#pragma once

// The user's layout presets and favourite preset ids of a decoder, kept as
// keys of its device record's data. Every write is an edit of the record as
// stored at the write: a page's change of one preset or one favourite keeps
// what another writer stored meanwhile, and an element this version cannot
// read stays as it is. The writes of one device also run one after another
// in call order; a write that the device store refuses throws, so the caller
// can tell the user.
#include "core/common/keyed_turns.h"
#include "core/data/device_item.h"
#include "core/remotes/decoders/current_state.h"
#include "core/remotes/decoders/layouts.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <functional>
#include <optional>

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

    // A change of the record as stored.
    using Edit = std::function<void(DeviceItem &stored)>;
    // Applies the edit to the record `item` (an id of 0 or more) as stored
    // at the write, with no wait between its read and its write, and puts
    // the answer into `item`; true when it was written. A writer that knows
    // why the record was refused throws KelzoException with it, which the
    // saves pass on.
    using Writer = std::function<QCoro::Task<bool>(DeviceItem &item, Edit edit)>;
    explicit VlmLayoutPresetStore(Writer writer) : m_writer(std::move(writer)) {}
    // Writes through the device store; a refusal throws the store's reason
    // (DeviceData::lastWriteProblem).
    static Writer deviceStoreWriter(DeviceData &store);

    static QList<VlmLayoutPreset> load(const DeviceItem &item);
    static QStringList loadFavoriteIds(const DeviceItem &item);
    // The same, read from a record's data.
    static QStringList favoriteIdsIn(const Json &data);
    // None when nothing usable is stored.
    static std::optional<VlmDecoderCurrentState> loadCurrentState(const DeviceItem &item);
    static VlmPollMode loadPollMode(const DeviceItem &item);

    // Each changes its key in the record's data as stored (other keys kept)
    // and takes the stored record into `item`, which must outlive the call.
    // Throws KelzoException when the store refuses the record: `item` is
    // then left as it was.
    // The whole list, or the whole favourites, as given.
    QCoro::Task<> save(DeviceItem &item, QList<VlmLayoutPreset> presets);
    QCoro::Task<> saveFavoriteIds(DeviceItem &item, QStringList ids);
    // One preset: it replaces the stored ones of its id in place, or is added
    // at the end. A built-in preset is never stored.
    QCoro::Task<> upsertPreset(DeviceItem &item, VlmLayoutPreset preset);
    // The stored presets of that id go, and the id leaves the favourites.
    QCoro::Task<> deletePreset(DeviceItem &item, QString id);
    // The stored favourites with the id put in at the end, or taken out.
    QCoro::Task<> toggleFavorite(DeviceItem &item, QString id);
    QCoro::Task<> setFavorite(DeviceItem &item, QString id, bool favorite);
    // The page's state, `read` when it last took it from the record (none:
    // nothing was stored), as an edit of the state as stored
    // (VlmDecoderCurrentState::editedJson): another page's or writer's
    // source, or any part this page left alone, stays.
    QCoro::Task<> saveCurrentState(DeviceItem &item, std::optional<VlmDecoderCurrentState> read,
                                   VlmDecoderCurrentState state);
    QCoro::Task<> savePollMode(DeviceItem &item, VlmPollMode mode);

    // The data's JSON object; empty for blank or unreadable text.
    static Json parseData(const DeviceItem &item);

private:
    // `change` is made on the data as stored; it must outlive the call (the
    // callers' own locals).
    QCoro::Task<> mutate(DeviceItem &item, const std::function<void(Json &)> &change);
    // None toggles.
    QCoro::Task<> setFavoriteTo(DeviceItem &item, QString id, std::optional<bool> favorite);

    Writer m_writer;
    // Shared by the copies of one store.
    KeyedTurns m_turns;
};

} // namespace kelzo::decoders
