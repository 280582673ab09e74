#include "core/remotes/decoders/preset_store.h"

#include "core/data/device_data.h"

#include <memory>

namespace kelzo::decoders {

namespace {

QCoro::Task<bool> writeToStore(DeviceData &store, DeviceItem &item, VlmLayoutPresetStore::Edit edit)
{
    QCoro::Task<bool> writing = store.editDevice(item, std::move(edit));
    // The store writes before its first wait: this is the reason of this write.
    const QString problem = store.lastWriteProblem();
    const bool written = co_await std::move(writing);
    if (!written && !problem.isEmpty())
        throw KelzoException(problem);
    co_return written;
}

// The stored array under that key; elements this version cannot read stay in it.
Json arrayAt(const Json &data, const char *key)
{
    const auto it = data.find(key);
    return it != data.end() && it->is_array() ? *it : Json::array();
}

bool isPresetOf(const Json &element, const QString &id)
{
    return element.is_object() && VlmLayoutPreset::fromJson(element).id == id;
}

Json idArray(const QStringList &ids)
{
    Json array = Json::array();
    for (const QString &id : ids)
        array.push_back(id);
    return array;
}

// The favourites of a record's data as `loadFavoriteIds` reads them, with
// `id` in or out.
Json favoritesWith(const Json &data, const QString &id, std::optional<bool> favorite)
{
    QStringList ids = VlmLayoutPresetStore::favoriteIdsIn(data);
    const bool was = ids.contains(id);
    const bool wanted = favorite.value_or(!was);
    if (wanted && !was)
        ids.append(id);
    else if (!wanted && was)
        ids.removeOne(id);
    return idArray(ids);
}

} // namespace

VlmLayoutPresetStore::Writer VlmLayoutPresetStore::deviceStoreWriter(DeviceData &store)
{
    return [&store](DeviceItem &item, Edit edit) { return writeToStore(store, item, std::move(edit)); };
}

Json VlmLayoutPresetStore::parseData(const DeviceItem &item)
{
    const QString text = item.data.isSet() ? item.data.get() : QString();
    if (text.trimmed().isEmpty())
        return Json::object();
    try {
        Json j = parseJson(text.toUtf8());
        return j.is_object() ? j : Json::object();
    } catch (const std::exception &) {
        return Json::object();
    }
}

QList<VlmLayoutPreset> VlmLayoutPresetStore::load(const DeviceItem &item)
{
    const Json data = parseData(item);
    QList<VlmLayoutPreset> presets;
    const auto it = data.find(kPresetsKey);
    if (it == data.end() || !it->is_array())
        return presets;
    for (const Json &e : *it) {
        if (e.is_object())
            presets.append(VlmLayoutPreset::fromJson(e));
    }
    return presets;
}

QStringList VlmLayoutPresetStore::loadFavoriteIds(const DeviceItem &item)
{
    return favoriteIdsIn(parseData(item));
}

QStringList VlmLayoutPresetStore::favoriteIdsIn(const Json &data)
{
    const auto it = data.find(kFavoritesKey);
    if (it == data.end() || !it->is_array())
        return {VlmDecoderLayouts::kBuiltin1x1, VlmDecoderLayouts::kBuiltin2x2};
    QStringList ids;
    for (const Json &e : *it) {
        if (e.is_string() && !e.get<std::string>().empty())
            ids.append(QString::fromStdString(e.get<std::string>()));
    }
    return ids;
}

std::optional<VlmDecoderCurrentState> VlmLayoutPresetStore::loadCurrentState(const DeviceItem &item)
{
    const Json data = parseData(item);
    const auto it = data.find(kCurrentStateKey);
    if (it == data.end() || !it->is_object())
        return std::nullopt;
    try {
        return VlmDecoderCurrentState::fromJson(*it);
    } catch (const KelzoException &) {
        return std::nullopt;
    }
}

VlmPollMode VlmLayoutPresetStore::loadPollMode(const DeviceItem &item)
{
    const Json data = parseData(item);
    const auto it = data.find(kPollModeKey);
    return it == data.end() ? VlmPollMode::off : VlmPollModes::tryParse(*it).value_or(VlmPollMode::off);
}

QCoro::Task<> VlmLayoutPresetStore::saveCurrentState(DeviceItem &item, std::optional<VlmDecoderCurrentState> read,
                                                     VlmDecoderCurrentState state)
{
    const std::function<void(Json &)> change = [was = read ? read->toJson() : Json::object(),
                                                json = state.toJson()](Json &data) {
        // A stored state that does not read counts as none.
        Json stored = Json::object();
        if (const auto it = data.find(kCurrentStateKey); it != data.end() && it->is_object()) {
            try {
                VlmDecoderCurrentState::fromJson(*it);
                stored = *it;
            } catch (const KelzoException &) {
            }
        }
        data[kCurrentStateKey] = VlmDecoderCurrentState::editedJson(stored, was, json);
    };
    co_await mutate(item, change);
}

QCoro::Task<> VlmLayoutPresetStore::savePollMode(DeviceItem &item, VlmPollMode mode)
{
    const std::function<void(Json &)> change = [mode](Json &data) { data[kPollModeKey] = VlmPollModes::name(mode); };
    co_await mutate(item, change);
}

QCoro::Task<> VlmLayoutPresetStore::save(DeviceItem &item, QList<VlmLayoutPreset> presets)
{
    Json list = Json::array();
    for (const VlmLayoutPreset &p : presets) {
        if (!p.isBuiltIn)
            list.push_back(p.toJson());
    }
    // Named: a temporary in the awaited call is destroyed twice by GCC 12.
    const std::function<void(Json &)> change = [list](Json &data) { data[kPresetsKey] = list; };
    co_await mutate(item, change);
}

QCoro::Task<> VlmLayoutPresetStore::saveFavoriteIds(DeviceItem &item, QStringList ids)
{
    const std::function<void(Json &)> change = [ids](Json &data) { data[kFavoritesKey] = idArray(ids); };
    co_await mutate(item, change);
}

QCoro::Task<> VlmLayoutPresetStore::upsertPreset(DeviceItem &item, VlmLayoutPreset preset)
{
    if (preset.isBuiltIn)
        co_return;
    const std::function<void(Json &)> change = [json = preset.toJson(), id = preset.id](Json &data) {
        Json list = arrayAt(data, kPresetsKey);
        bool replaced = false;
        for (Json &element : list) {
            if (isPresetOf(element, id)) {
                element = json;
                replaced = true;
            }
        }
        if (!replaced)
            list.push_back(json);
        data[kPresetsKey] = std::move(list);
    };
    co_await mutate(item, change);
}

QCoro::Task<> VlmLayoutPresetStore::deletePreset(DeviceItem &item, QString id)
{
    const std::function<void(Json &)> change = [id](Json &data) {
        Json kept = Json::array();
        for (const Json &element : arrayAt(data, kPresetsKey))
            if (!isPresetOf(element, id))
                kept.push_back(element);
        Json favorites = favoritesWith(data, id, false);
        data[kPresetsKey] = std::move(kept);
        data[kFavoritesKey] = std::move(favorites);
    };
    co_await mutate(item, change);
}

QCoro::Task<> VlmLayoutPresetStore::toggleFavorite(DeviceItem &item, QString id)
{
    co_await setFavoriteTo(item, std::move(id), std::nullopt);
}

QCoro::Task<> VlmLayoutPresetStore::setFavorite(DeviceItem &item, QString id, bool favorite)
{
    co_await setFavoriteTo(item, std::move(id), favorite);
}

QCoro::Task<> VlmLayoutPresetStore::setFavoriteTo(DeviceItem &item, QString id, std::optional<bool> favorite)
{
    // Toggled on the favourites as stored, so a toggle sees every write before it.
    const std::function<void(Json &)> change = [id, favorite](Json &data) {
        data[kFavoritesKey] = favoritesWith(data, id, favorite);
    };
    co_await mutate(item, change);
}

QCoro::Task<> VlmLayoutPresetStore::mutate(DeviceItem &item, const std::function<void(Json &)> &change)
{
    const qint64 id = item.id.get();
    // A record not stored yet takes its turns by its address.
    const quint64 key = id >= 0 ? quint64(id) : quint64(reinterpret_cast<quintptr>(&item)) | (quint64(1) << 63);
    const Writer writer = m_writer;
    const KeyedTurns::Turn turn = co_await m_turns.acquire(key);
    const Edit edit = [&change](DeviceItem &stored) {
        Json data = parseData(stored);
        change(data);
        stored.data = toJsonText(data);
    };
    if (id < 0) {
        edit(item);
        co_return;
    }
    const bool saved = co_await writer(item, edit);
    if (!saved) {
        throw KelzoException(QStringLiteral("The device record could not be saved; the change is lost when the "
                                            "program closes. Check the disk and try again."));
    }
}

} // namespace kelzo::decoders
