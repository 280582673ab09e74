#pragma once

// The only reader and writer of a Dante controller entry's session document,
// the JSON object in its record's `data`. Loads come from the document as it
// was when the store was built; each save reads the record afresh and changes
// only its own key, so two stores over one record never undo each other, and
// keys of other parts of the program survive. A document that is not a JSON
// object is never overwritten.
#include "core/common/json.h"
#include "core/dante/dante_models.h"
#include "core/dante/dante_route_preset.h"
#include "core/dante/dante_version.h"
#include "core/data/device_item.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class DeviceData;
}

namespace kelzo::dante {

// How a store reaches the stored record.
struct DanteRecordAccess
{
    // The stored record's current `data` text; none when the store does not hold the record.
    std::function<std::optional<QString>(qint64 id)> currentData;
    // Stores the record (the device list reloads); true when written.
    std::function<QCoro::Task<bool>(qint64 id, DeviceItem &item)> write;

    static DanteRecordAccess of(DeviceData &store);
};

class DanteSessionStore
{
public:
    static inline const char kOptimisticSubs[] = "optimisticSubs";
    static inline const char kLastKnownSubs[] = "lastKnownSubs";
    static inline const char kRoutePresets[] = "routePresets";
    static inline const char kManualDevices[] = "manualDevices";
    static inline const char kProtocolVersion[] = "protocolVersion";
    static inline const char kFavorites[] = "favorites";
    static inline const char kNameFilter[] = "nameFilter";

    using SubMap = QMap<QString, DanteSubscription>;

    // The item is shared with the caller; saves write its `data`.
    DanteSessionStore(std::shared_ptr<DeviceItem> item, DanteRecordAccess access);

    const std::shared_ptr<DeviceItem> &item() const { return m_item; }
    // The record's text was neither empty nor a JSON object: loads give
    // their defaults and saves write nothing.
    bool isCorrupt() const { return m_corrupt; }

    SubMap loadOptimisticSubs() const { return _loadSubMap(kOptimisticSubs); }
    QCoro::Task<> saveOptimisticSubs(SubMap subs);
    SubMap loadLastKnownSubs() const { return _loadSubMap(kLastKnownSubs); }
    QCoro::Task<> saveLastKnownSubs(SubMap subs);

    // Sorted by name, compared lower-cased.
    QList<DanteRoutePreset> loadPresets() const;
    QCoro::Task<> savePresets(QList<DanteRoutePreset> presets);
    // Replaces the preset of exactly that name, or adds it at the end.
    QCoro::Task<> upsertPreset(DanteRoutePreset preset);
    QCoro::Task<> deletePreset(QString name);

    QList<DanteDiscoveredDevice> loadManualDevices() const;
    // Keeps the manual devices that have a name.
    QCoro::Task<> saveManualDevices(QList<DanteDiscoveredDevice> devices);

    DanteProtocolVersion loadProtocolVersion() const;
    QCoro::Task<> saveProtocolVersion(DanteProtocolVersion version);

    QSet<QString> loadFavorites() const;
    QCoro::Task<> saveFavorites(QSet<QString> names);

    QString loadNameFilter() const;
    QCoro::Task<> saveNameFilter(QString filter);

private:
    void _refreshParse();
    Json _parse() const;
    SubMap _loadSubMap(const char *key) const;
    QCoro::Task<> _saveSubMap(const char *key, const SubMap &subs);
    QCoro::Task<> _saveKey(const char *key, Json value);

    std::shared_ptr<DeviceItem> m_item;
    DanteRecordAccess m_access;
    Json m_document = Json::object();
    bool m_corrupt = false;
};

} // namespace kelzo::dante
