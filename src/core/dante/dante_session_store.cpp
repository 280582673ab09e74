/*
 * Keeps the Dante part of a device record's session data: a JSON object with one member for each
 * kind of setting. The load methods read from the parsed copy in m_document, which is filled once
 * by the constructor and renewed by edits. The save and change methods wrap their work in a
 * DocumentChange and hand it to _editDocument, which applies it to the document currently in the
 * record and then takes the result over as the new copy. Methods named save replace a whole
 * member, while the change, upsert, delete and set methods merge into the stored list and keep
 * elements they cannot read. Text that is not a JSON object blocks edits.
 */
#include "core/dante/dante_session_store.h"

#include "core/data/device_data.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <algorithm>

namespace kelzo::dante {

namespace {

QString sessionDataOf(const DeviceItem &item)
{
    // Unset data reads as empty text, which sessionDocumentOf turns into an empty object, so a new
    // record is not mistaken for a corrupt one.
    return item.data.isSet() ? item.data.get() : QString();
}

qint64 sessionIdOf(const DeviceItem &item)
{
    // An unset id becomes -1 and so takes the path in _editDocument that changes memory only.
    return item.id.isSet() ? item.id.get() : -1;
}

// The document a text holds: empty text gives an empty object; none when the
// text is not a JSON object.
std::optional<Json> sessionDocumentOf(const QString &text)
{
    if (text.isEmpty())
        return Json::object();
    // A syntax error and valid JSON of another kind both end in nullopt. Callers need that to be
    // distinct from an empty object: they may write over the latter but not over the former.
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
    // A copy is returned, so callers can change it freely and must put it back into the document
    // themselves. A missing member and one that is not an array both read as an empty list.
    return it != document.end() && it->is_array() ? *it : Json::array();
}

DanteSessionStore::SubMap subMapIn(const Json &document, const char *key)
{
    DanteSessionStore::SubMap subs;
    for (const Json &element : sessionArrayAt(document, key)) {
        if (!element.is_object())
            continue;
        try {
            const DanteSubscription sub = DanteSubscription::fromJson(element);
            // Of two elements with the same key the later one wins, since insert replaces.
            if (!sub.rxDevice.isEmpty() && sub.rxChannelId > 0)
                subs.insert(sub.key(), sub);
        } catch (const std::exception &) {
            // A member of the wrong type: skipped like any unusable entry.
        }
    }
    return subs;
}

Json subArrayOf(const DanteSessionStore::SubMap &subs)
{
    Json array = Json::array();
    for (const DanteSubscription &sub : subs)
        array.push_back(sub.toJson());
    return array;
}

// Sorted by name, compared lower-cased.
QList<DanteRoutePreset> presetsIn(const Json &document)
{
    QList<DanteRoutePreset> presets;
    for (const Json &element : sessionArrayAt(document, DanteSessionStore::kRoutePresets)) {
        if (!element.is_object())
            continue;
        try {
            // A wrong type anywhere in a preset throws here; the catch inside the loop limits the
            // loss to that one preset.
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

QList<DanteDiscoveredDevice> manualDevicesIn(const Json &document)
{
    QList<DanteDiscoveredDevice> devices;
    for (const Json &element : sessionArrayAt(document, DanteSessionStore::kManualDevices)) {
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

Json manualArrayOf(const QList<DanteDiscoveredDevice> &devices)
{
    Json array = Json::array();
    for (const DanteDiscoveredDevice &device : devices)
        if (device.manual && !device.name.isEmpty())
            array.push_back(device.toManualJson());
    return array;
}

QSet<QString> favoritesIn(const Json &document)
{
    QSet<QString> names;
    for (const Json &element : sessionArrayAt(document, DanteSessionStore::kFavorites))
        if (element.is_string())
            names.insert(element.get<QString>());
    return names;
}

// The name of an element of a list, when this version can read it.
std::optional<QString> subKeyOf(const Json &element)
{
    // subKeyOf, presetNameOf and manualNameOf apply the same tests as the matching load functions.
    // An element that loading would skip has no name here, and so cannot be picked for replacement
    // or removal.
    if (!element.is_object())
        return std::nullopt;
    try {
        const DanteSubscription sub = DanteSubscription::fromJson(element);
        if (!sub.rxDevice.isEmpty() && sub.rxChannelId > 0)
            return sub.key();
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

std::optional<QString> presetNameOf(const Json &element)
{
    if (!element.is_object())
        return std::nullopt;
    try {
        const DanteRoutePreset preset = DanteRoutePreset::fromJson(element);
        if (!preset.name.isEmpty())
            return preset.name;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

std::optional<QString> manualNameOf(const Json &element)
{
    if (!element.is_object())
        return std::nullopt;
    try {
        const DanteDiscoveredDevice device = DanteDiscoveredDevice::fromManualJson(element);
        if (!device.name.isEmpty())
            return device.name;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// The stored list with the elements of the names `replaced` taken out, each
// other element as it is stored: also one this version cannot read, which a
// later version may.
Json storedListWithout(const Json &document, const char *key,
                       const std::function<std::optional<QString>(const Json &)> &nameOf, const QStringList &replaced)
{
    Json kept = Json::array();
    for (const Json &element : sessionArrayAt(document, key)) {
        const std::optional<QString> name = nameOf(element);
        // With A, an unreadable element and B stored, and A replaced, the result is the unreadable
        // element followed by B.
        if (!name || !replaced.contains(*name))
            kept.push_back(element);
    }
    return kept;
}

Json favoriteArrayOf(const QSet<QString> &names)
{
    // QSet has no fixed order; sorting makes the same set of names give the same text each time.
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    Json array = Json::array();
    for (const QString &name : sorted)
        array.push_back(name);
    return array;
}

} // namespace

DanteRecordAccess DanteRecordAccess::of(DeviceData &store)
{
    DanteRecordAccess access;
    // The store is captured by reference, so it must outlive each copy of this access object.
    access.edit = [&store](DeviceItem &item, Change change) { return store.editDevice(item, std::move(change)); };
    return access;
}

DanteSessionStore::DanteSessionStore(std::shared_ptr<DeviceItem> item, DanteRecordAccess access)
    : m_item(std::move(item)), m_access(std::move(access))
{
    // This reads through m_item at once, so the item passed in must not be null.
    _refreshParse();
}

void DanteSessionStore::_refreshParse()
{
    // Both members are reset first, so that a failed parse leaves an empty document with the flag
    // set and never old content.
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

QCoro::Task<bool> DanteSessionStore::_editDocument(DocumentChange change)
{
    // Refused before anything is touched, so the unreadable text stays in the record. The flag is
    // cleared by _refreshParse alone.
    if (m_corrupt)
        co_return false;
    // The change is made on the document the record holds at the write, so
    // what another store saved since this one last read it is kept.
    struct Edit {
        // Tells an edit that ran but found unreadable text, with reached set and no document, from
        // one the store did not run at all.
        bool reached = false;
        std::optional<Json> document;
    };
    // The callback handed to the store and this coroutine share the result, so it lives as long as
    // either still needs it.
    auto edit = std::make_shared<Edit>();
    DanteRecordAccess::Change onRecord = [change, edit](DeviceItem &record) {
        edit->reached = true;
        // Parsed from the record given to the callback, not from m_document, which may be older.
        std::optional<Json> document = sessionDocumentOf(sessionDataOf(record));
        if (!document) {
            qDebug() << "Dante session: the stored document is not a JSON object; left as it is";
            return;
        }
        change(*document);
        record.data = toJsonText(*document);
        edit->document = std::move(document);
    };
    // A record the store does not keep (negative id) changes in memory only.
    if (sessionIdOf(*m_item) < 0 || !m_access.edit) {
        // With no store involved the callback is run directly, and the result says whether the
        // document could be changed.
        onRecord(*m_item);
        if (edit->document)
            m_document = *edit->document;
        co_return edit->document.has_value();
    }
    // The store gets a reference to the record; this local pointer keeps the record alive until
    // the write is done, even if the session store is gone by then.
    const std::shared_ptr<DeviceItem> item = m_item;
    QCoro::Task<bool> writing = m_access.edit(*item, std::move(onRecord));
    // The edit ran before the store's first wait.
    if (edit->document) {
        // Loads see the change from here on, before the write has finished. A write that fails
        // later makes the result false but does not take the change back.
        m_document = *edit->document;
    } else if (!edit->reached && writing.isReady()) {
        // The store could not take the edit at all (it runs without its file,
        // or the record is gone): the change stays in memory, as the page
        // made it.
        Json document = m_document;
        // The change works on a copy of the document in memory, as there was no record to read.
        // The record object then gets the same text, so both agree.
        change(document);
        m_document = document;
        m_item->data = toJsonText(document);
    }
    // After this wait just local values are used, none of the members.
    const bool written = co_await std::move(writing);
    // A change that was kept in memory because the store did not take it gives false, since
    // edit->document was never filled.
    co_return written && edit->document.has_value();
}

QCoro::Task<bool> DanteSessionStore::_saveKey(const char *key, Json value)
{
    // The key is copied into a string that the change can own, so it does not depend on the
    // caller's pointer.
    const std::string name = key;
    // Named: a temporary in the awaited call is destroyed twice by GCC 12.
    const DocumentChange change = [name, value = std::move(value)](Json &document) { document[name] = value; };
    co_return co_await _editDocument(change);
}

DanteSessionStore::SubMap DanteSessionStore::_loadSubMap(const char *key) const
{
    return subMapIn(_parse(), key);
}

QCoro::Task<bool> DanteSessionStore::_saveSubMap(const char *key, const SubMap &subs)
{
    Json array = subArrayOf(subs);
    co_return co_await _saveKey(key, std::move(array));
}

QCoro::Task<bool> DanteSessionStore::saveOptimisticSubs(SubMap subs)
{
    co_return co_await _saveSubMap(kOptimisticSubs, subs);
}

QCoro::Task<bool> DanteSessionStore::changeOptimisticSubs(SubMap set, QStringList removed)
{
    const DocumentChange change = [set = std::move(set), removed = std::move(removed)](Json &document) {
        // Routes to be set are taken out along with the removed ones and then appended, so they
        // move to the end and are not doubled. With A and B stored, A removed and B set, just the
        // new B remains. A key named in both lists ends up set.
        Json routes = storedListWithout(document, kOptimisticSubs, subKeyOf, removed + set.keys());
        for (const DanteSubscription &sub : set)
            routes.push_back(sub.toJson());
        document[kOptimisticSubs] = std::move(routes);
    };
    co_return co_await _editDocument(change);
}

QCoro::Task<bool> DanteSessionStore::saveLastKnownSubs(SubMap subs)
{
    co_return co_await _saveSubMap(kLastKnownSubs, subs);
}

QList<DanteRoutePreset> DanteSessionStore::loadPresets() const
{
    return presetsIn(_parse());
}

QCoro::Task<bool> DanteSessionStore::upsertPreset(DanteRoutePreset preset)
{
    const DocumentChange change = [preset = std::move(preset)](Json &document) {
        Json presets = sessionArrayAt(document, kRoutePresets);
        bool replaced = false;
        for (Json &element : presets) {
            // An unreadable element has no name and never matches. The first match is replaced in
            // place: P, Q with a new P gives P, Q again in that order. Any further element of that
            // name is left alone.
            if (!replaced && presetNameOf(element) == preset.name) {
                element = preset.toJson();
                replaced = true;
            }
        }
        if (!replaced)
            presets.push_back(preset.toJson());
        document[kRoutePresets] = std::move(presets);
    };
    co_return co_await _editDocument(change);
}

QCoro::Task<bool> DanteSessionStore::deletePreset(QString name)
{
    const DocumentChange change = [name = std::move(name)](Json &document) {
        // Unlike upsertPreset, this acts on each readable element with the name, so duplicates go
        // together.
        document[kRoutePresets] = storedListWithout(document, kRoutePresets, presetNameOf, {name});
    };
    co_return co_await _editDocument(change);
}

QList<DanteDiscoveredDevice> DanteSessionStore::loadManualDevices() const
{
    return manualDevicesIn(_parse());
}

QCoro::Task<bool> DanteSessionStore::saveManualDevices(QList<DanteDiscoveredDevice> devices)
{
    // The stored list is replaced as a whole, including elements that could not be read;
    // changeManualDevices is the one that keeps those.
    Json array = manualArrayOf(devices);
    co_return co_await _saveKey(kManualDevices, std::move(array));
}

QCoro::Task<bool> DanteSessionStore::changeManualDevices(QList<DanteDiscoveredDevice> set, QStringList removed)
{
    const DocumentChange change = [set = std::move(set), removed = std::move(removed)](Json &document) {
        // The change is a const callable, so its captured set cannot be altered. This local list
        // shrinks as devices find their place, and what is left at the end is new.
        QList<DanteDiscoveredDevice> added;
        for (const DanteDiscoveredDevice &device : set)
            if (device.manual && !device.name.isEmpty())
                added.append(device);
        QStringList replaced = removed;
        for (const DanteDiscoveredDevice &device : std::as_const(added))
            replaced.append(device.name);
        Json devices = Json::array();
        // A stored device keeps its place when it is replaced.
        for (const Json &element : sessionArrayAt(document, kManualDevices)) {
            const std::optional<QString> name = manualNameOf(element);
            // Elements without a readable name, and devices that are neither set nor removed, are
            // copied over untouched.
            if (!name || !replaced.contains(*name)) {
                devices.push_back(element);
                continue;
            }
            const auto same = std::find_if(added.begin(), added.end(),
                                           [&](const DanteDiscoveredDevice &d) { return d.name == *name; });
            // A name that is both set and removed is not replaced in place: the stored device is
            // dropped and the new one appended at the end. With A and B stored, that turns A, B
            // into B, A.
            if (same != added.end() && !removed.contains(*name)) {
                devices.push_back(same->toManualJson());
                // Taken out so that it is not appended again below. A second stored device of the
                // same name then finds no partner and is dropped.
                added.erase(same);
            }
        }
        for (const DanteDiscoveredDevice &device : std::as_const(added))
            devices.push_back(device.toManualJson());
        document[kManualDevices] = std::move(devices);
    };
    co_return co_await _editDocument(change);
}

DanteProtocolVersion DanteSessionStore::loadProtocolVersion() const
{
    // The version is stored as its label, so the labels are part of the stored format and must
    // stay readable by fromLabel.
    return DanteProtocolVersionX::fromLabel(jsonText(_parse(), kProtocolVersion));
}

QCoro::Task<bool> DanteSessionStore::saveProtocolVersion(DanteProtocolVersion version)
{
    co_return co_await _saveKey(kProtocolVersion, Json(DanteProtocolVersionX::label(version)));
}

QSet<QString> DanteSessionStore::loadFavorites() const
{
    return favoritesIn(_parse());
}

QCoro::Task<bool> DanteSessionStore::saveFavorites(QSet<QString> names)
{
    // Writes exactly the given names; a name that another store added in the meantime is lost,
    // which setFavorite avoids by merging.
    Json array = favoriteArrayOf(names);
    co_return co_await _saveKey(kFavorites, std::move(array));
}

QCoro::Task<bool> DanteSessionStore::setFavorite(QString name, bool favorite)
{
    const DocumentChange change = [name = std::move(name), favorite](Json &document) {
        Json names = Json::array();
        bool present = false;
        for (const Json &element : sessionArrayAt(document, kFavorites)) {
            const bool same = element.is_string() && element.get<QString>() == name;
            present = present || same;
            // Clearing a favorite drops each element equal to the name. Setting one keeps the list
            // as it is, including elements that are not strings.
            if (!same || favorite)
                names.push_back(element);
        }
        // Added just when absent, so setting the same favorite twice leaves one entry.
        if (favorite && !present)
            names.push_back(name);
        document[kFavorites] = std::move(names);
    };
    co_return co_await _editDocument(change);
}

QString DanteSessionStore::loadNameFilter() const
{
    return jsonText(_parse(), kNameFilter);
}

QCoro::Task<bool> DanteSessionStore::saveNameFilter(QString filter)
{
    co_return co_await _saveKey(kNameFilter, Json(filter));
}

} // namespace kelzo::dante
