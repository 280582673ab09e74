#include "core/dante/dante_session_store.h"

#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <algorithm>

namespace kelzo::dante {

namespace {

QString sessionDataOf(const DeviceItem &item)
{
    return item.data.isSet() ? item.data.get() : QString();
}

qint64 sessionIdOf(const DeviceItem &item)
{
    return item.id.isSet() ? item.id.get() : -1;
}

// The document a text holds: empty text gives an empty object; none when the
// text is not a JSON object.
std::optional<Json> sessionDocumentOf(const QString &text)
{
    if (text.isEmpty())
        return Json::object();
    try {
        Json document = parseJson(text.toUtf8());
        if (document.is_object())
            return document;
    } catch (const KelzoException &) {
    }
    return std::nullopt;
}

Json sessionArrayAt(const Json &document, const char *key)
{
    const auto it = document.find(key);
    return it != document.end() && it->is_array() ? *it : Json::array();
}

} // namespace

DanteRecordAccess DanteRecordAccess::of(DeviceData &store)
{
    DanteRecordAccess access;
    access.currentData = [&store](qint64 id) -> std::optional<QString> {
        try {
            if (store.hasDevicesBox()) {
                const auto stored = store.devicesBox()->get(id);
                if (stored && stored->is_object()) {
                    const auto data = stored->find("data");
                    return data != stored->end() && data->is_string() ? data->get<QString>() : QString();
                }
            }
            for (const DeviceItem &row : std::as_const(store.allDevices))
                if (row.id.isSet() && row.id.get() == id)
                    return sessionDataOf(row);
        } catch (const std::exception &e) {
            qDebug().noquote() << "Dante session: cannot read the stored record:" << e.what();
        }
        return std::nullopt;
    };
    access.write = [&store](qint64, DeviceItem &item) { return store.updateDevice(item); };
    return access;
}

DanteSessionStore::DanteSessionStore(std::shared_ptr<DeviceItem> item, DanteRecordAccess access)
    : m_item(std::move(item)), m_access(std::move(access))
{
    _refreshParse();
}

void DanteSessionStore::_refreshParse()
{
    m_corrupt = false;
    m_document = Json::object();
    const auto document = sessionDocumentOf(sessionDataOf(*m_item));
    if (document)
        m_document = *document;
    else
        m_corrupt = true;
}

Json DanteSessionStore::_parse() const
{
    return m_corrupt ? Json::object() : m_document;
}

QCoro::Task<> DanteSessionStore::_saveKey(const char *key, Json value)
{
    if (m_corrupt)
        co_return;
    // Start from the record as it is now, so what another store saved since
    // this one was built is kept.
    const qint64 id = sessionIdOf(*m_item);
    QString current = sessionDataOf(*m_item);
    if (id >= 0 && m_access.currentData) {
        if (const auto stored = m_access.currentData(id))
            current = *stored;
    }
    std::optional<Json> document = sessionDocumentOf(current);
    if (!document) {
        qDebug() << "Dante session: the stored document is not a JSON object; left as it is";
        co_return;
    }
    (*document)[key] = std::move(value);
    m_document = *document;
    m_item->data = toJsonText(m_document);
    if (id < 0 || !m_access.write)
        co_return;
    const std::shared_ptr<DeviceItem> item = m_item;
    co_await m_access.write(id, *item);
}

DanteSessionStore::SubMap DanteSessionStore::_loadSubMap(const char *key) const
{
    SubMap subs;
    for (const Json &element : sessionArrayAt(_parse(), key)) {
        if (!element.is_object())
            continue;
        try {
            const DanteSubscription sub = DanteSubscription::fromJson(element);
            if (!sub.rxDevice.isEmpty() && sub.rxChannelId > 0)
                subs.insert(sub.key(), sub);
        } catch (const std::exception &) {
            // A member of the wrong type: skipped like any unusable entry.
        }
    }
    return subs;
}

QCoro::Task<> DanteSessionStore::_saveSubMap(const char *key, const SubMap &subs)
{
    Json array = Json::array();
    for (const DanteSubscription &sub : subs)
        array.push_back(sub.toJson());
    co_await _saveKey(key, std::move(array));
}

QCoro::Task<> DanteSessionStore::saveOptimisticSubs(SubMap subs)
{
    co_await _saveSubMap(kOptimisticSubs, subs);
}

QCoro::Task<> DanteSessionStore::saveLastKnownSubs(SubMap subs)
{
    co_await _saveSubMap(kLastKnownSubs, subs);
}

QList<DanteRoutePreset> DanteSessionStore::loadPresets() const
{
    QList<DanteRoutePreset> presets;
    for (const Json &element : sessionArrayAt(_parse(), kRoutePresets)) {
        if (!element.is_object())
            continue;
        try {
            DanteRoutePreset preset = DanteRoutePreset::fromJson(element);
            if (!preset.name.isEmpty())
                presets.append(std::move(preset));
        } catch (const std::exception &) {
        }
    }
    std::stable_sort(presets.begin(), presets.end(), [](const DanteRoutePreset &a, const DanteRoutePreset &b) {
        return a.name.toLower() < b.name.toLower();
    });
    return presets;
}

QCoro::Task<> DanteSessionStore::savePresets(QList<DanteRoutePreset> presets)
{
    Json array = Json::array();
    for (const DanteRoutePreset &preset : presets)
        array.push_back(preset.toJson());
    co_await _saveKey(kRoutePresets, std::move(array));
}

QCoro::Task<> DanteSessionStore::upsertPreset(DanteRoutePreset preset)
{
    QList<DanteRoutePreset> presets = loadPresets();
    auto same = std::find_if(presets.begin(), presets.end(),
                             [&](const DanteRoutePreset &p) { return p.name == preset.name; });
    if (same != presets.end())
        *same = std::move(preset);
    else
        presets.append(std::move(preset));
    co_await savePresets(std::move(presets));
}

QCoro::Task<> DanteSessionStore::deletePreset(QString name)
{
    QList<DanteRoutePreset> presets = loadPresets();
    presets.removeIf([&](const DanteRoutePreset &p) { return p.name == name; });
    co_await savePresets(std::move(presets));
}

QList<DanteDiscoveredDevice> DanteSessionStore::loadManualDevices() const
{
    QList<DanteDiscoveredDevice> devices;
    for (const Json &element : sessionArrayAt(_parse(), kManualDevices)) {
        if (!element.is_object())
            continue;
        try {
            DanteDiscoveredDevice device = DanteDiscoveredDevice::fromManualJson(element);
            if (!device.name.isEmpty())
                devices.append(std::move(device));
        } catch (const std::exception &) {
        }
    }
    return devices;
}

QCoro::Task<> DanteSessionStore::saveManualDevices(QList<DanteDiscoveredDevice> devices)
{
    Json array = Json::array();
    for (const DanteDiscoveredDevice &device : devices)
        if (device.manual && !device.name.isEmpty())
            array.push_back(device.toManualJson());
    co_await _saveKey(kManualDevices, std::move(array));
}

DanteProtocolVersion DanteSessionStore::loadProtocolVersion() const
{
    return DanteProtocolVersionX::fromLabel(jsonText(_parse(), kProtocolVersion));
}

QCoro::Task<> DanteSessionStore::saveProtocolVersion(DanteProtocolVersion version)
{
    co_await _saveKey(kProtocolVersion, Json(DanteProtocolVersionX::label(version)));
}

QSet<QString> DanteSessionStore::loadFavorites() const
{
    QSet<QString> names;
    for (const Json &element : sessionArrayAt(_parse(), kFavorites))
        if (element.is_string())
            names.insert(element.get<QString>());
    return names;
}

QCoro::Task<> DanteSessionStore::saveFavorites(QSet<QString> names)
{
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    Json array = Json::array();
    for (const QString &name : sorted)
        array.push_back(name);
    co_await _saveKey(kFavorites, std::move(array));
}

QString DanteSessionStore::loadNameFilter() const
{
    return jsonText(_parse(), kNameFilter);
}

QCoro::Task<> DanteSessionStore::saveNameFilter(QString filter)
{
    co_await _saveKey(kNameFilter, Json(filter));
}

} // namespace kelzo::dante
