#include "core/remotes/decoders/preset_store.h"

#include "core/data/device_data.h"

#include <memory>

namespace kelzo::decoders {

namespace {

QCoro::Task<bool> writeToStore(DeviceData &store, DeviceItem &item)
{
    QCoro::Task<bool> writing = store.updateDevice(item);
    // The store writes before its first wait: this is the reason of this write.
    const QString problem = store.lastWriteProblem();
    const bool written = co_await std::move(writing);
    if (!written && !problem.isEmpty())
        throw KelzoException(problem);
    co_return written;
}

} // namespace

VlmLayoutPresetStore::Writer VlmLayoutPresetStore::deviceStoreWriter(DeviceData &store)
{
    return [&store](qint64, DeviceItem &item) { return writeToStore(store, item); };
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
    const Json data = parseData(item);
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

QCoro::Task<> VlmLayoutPresetStore::saveCurrentState(DeviceItem &item, VlmDecoderCurrentState state)
{
    const std::function<void(Json &)> change = [json = state.toJson()](Json &data) { data[kCurrentStateKey] = json; };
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
    const std::function<void(Json &)> change = [ids](Json &data) { data[kFavoritesKey] = ids; };
    co_await mutate(item, change);
}

QCoro::Task<> VlmLayoutPresetStore::toggleFavorite(DeviceItem &item, QString id)
{
    // Read inside the device's turn, so a toggle sees every write before it.
    const std::function<void(Json &)> change = [&item, id](Json &data) {
        QStringList ids = loadFavoriteIds(item);
        if (!ids.removeOne(id))
            ids.append(id);
        data[kFavoritesKey] = ids;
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
    Json data = parseData(item);
    change(data);
    item.data = toJsonText(data);
    if (id < 0)
        co_return;
    const bool saved = co_await writer(id, item);
    if (!saved) {
        throw KelzoException(QStringLiteral("The device record could not be saved; the change is lost when the "
                                            "program closes. Check the disk and try again."));
    }
}

} // namespace kelzo::decoders
