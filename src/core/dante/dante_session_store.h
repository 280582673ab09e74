#pragma once

// The only reader and writer of a Dante controller entry's session document,
// the JSON object in its record's `data`. Loads come from the document as the
// store last saw it: when it was built, then as stored at each of its saves.
// Each save is one edit of the record as stored, read and written with no wait
// between: it changes its own key, or one element of a list (a preset, a
// route, a manual device, a favourite), so two stores over one record never
// undo each other, and keys of other parts of the program survive. An element
// of a list that this version cannot read stays as it is stored, and a
// document that is not a JSON object is never overwritten.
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
    using Change = std::function<void(DeviceItem &stored)>;
    // Applies `change` to the record `item` was read from, as stored at the
    // write, with no wait between its read and its write, before the first
    // wait; `item` then takes the stored answer. True when it was written.
    std::function<QCoro::Task<bool>(DeviceItem &item, Change change)> edit;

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

    // Each save answers true when the record holds the change: false for a
    // corrupt document here or in the store, and for a write the store refused.
    SubMap loadOptimisticSubs() const { return _loadSubMap(kOptimisticSubs); }
    QCoro::Task<bool> saveOptimisticSubs(SubMap subs);
    // The routes of `set` replace those of their keys or are added, the
    // routes of the keys `removed` go; the other stored routes stay.
    QCoro::Task<bool> changeOptimisticSubs(SubMap set, QStringList removed = {});
    SubMap loadLastKnownSubs() const { return _loadSubMap(kLastKnownSubs); }
    QCoro::Task<bool> saveLastKnownSubs(SubMap subs);

    // Sorted by name, compared lower-cased.
    QList<DanteRoutePreset> loadPresets() const;
    // Replaces the stored preset of exactly that name, or adds it at the end.
    QCoro::Task<bool> upsertPreset(DanteRoutePreset preset);
    QCoro::Task<bool> deletePreset(QString name);

    QList<DanteDiscoveredDevice> loadManualDevices() const;
    // Keeps the manual devices that have a name.
    QCoro::Task<bool> saveManualDevices(QList<DanteDiscoveredDevice> devices);
    // The manual devices of `set` (those with a name) replace the stored
    // ones of their names or are added, those named in `removed` go.
    QCoro::Task<bool> changeManualDevices(QList<DanteDiscoveredDevice> set, QStringList removed = {});

    DanteProtocolVersion loadProtocolVersion() const;
    QCoro::Task<bool> saveProtocolVersion(DanteProtocolVersion version);

    QSet<QString> loadFavorites() const;
    QCoro::Task<bool> saveFavorites(QSet<QString> names);
    // One name into the stored favourites, or out of them.
    QCoro::Task<bool> setFavorite(QString name, bool favorite);

    QString loadNameFilter() const;
    QCoro::Task<bool> saveNameFilter(QString filter);

private:
    // A change of the document, made on the document as stored.
    using DocumentChange = std::function<void(Json &document)>;
    void _refreshParse();
    Json _parse() const;
    SubMap _loadSubMap(const char *key) const;
    QCoro::Task<bool> _saveSubMap(const char *key, const SubMap &subs);
    QCoro::Task<bool> _saveKey(const char *key, Json value);
    QCoro::Task<bool> _editDocument(DocumentChange change);

    std::shared_ptr<DeviceItem> m_item;
    DanteRecordAccess m_access;
    Json m_document = Json::object();
    bool m_corrupt = false;
};

} // namespace kelzo::dante
