#include "core/data/device_item.h"

#include "core/common/value_helpers.h"

#include <QHash>
#include <cstring>
#include <set>
#include <vector>

namespace kelzo {

namespace {

const Json *firstOf(const Json &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        auto it = map.find(key);
        if (it != map.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

[[noreturn]] void wrongType(const char *key, const char *expected)
{
    throw KelzoException(QStringLiteral("Device record key '%1' is not %2").arg(QLatin1String(key), QLatin1String(expected)));
}

[[noreturn]] void missing(const char *key)
{
    throw KelzoException(QStringLiteral("Device record key '%1' is missing").arg(QLatin1String(key)));
}

qint64 readInt(const Json &map, std::initializer_list<const char *> keys, std::optional<qint64> fallback)
{
    const Json *v = firstOf(map, keys);
    if (!v) {
        if (fallback)
            return *fallback;
        missing(*keys.begin());
    }
    if (!v->is_number_integer())
        wrongType(*keys.begin(), "an integer");
    return v->get<qint64>();
}

std::optional<QString> readTextOpt(const Json &map, std::initializer_list<const char *> keys)
{
    const Json *v = firstOf(map, keys);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(*keys.begin(), "a text");
    return QString::fromStdString(v->get<std::string>());
}

QString readText(const Json &map, std::initializer_list<const char *> keys, std::optional<QString> fallback)
{
    if (auto text = readTextOpt(map, keys))
        return *text;
    if (fallback)
        return *fallback;
    missing(*keys.begin());
}

} // namespace

const QStringList &deviceItemKeys()
{
    static const QStringList keys = {
        QStringLiteral("id"), QStringLiteral("tag"), QStringLiteral("ipaddr"), QStringLiteral("username"),
        QStringLiteral("password"), QStringLiteral("modelid"), QStringLiteral("kvId"), QStringLiteral("kvIdAlt"),
        QStringLiteral("displayName"), QStringLiteral("modenamelist"), QStringLiteral("portnamelist"),
        QStringLiteral("savemodelist"), QStringLiteral("data"), QStringLiteral("layoutData"), QStringLiteral("listorder"),
    };
    return keys;
}

Json DeviceItem::toMap() const
{
    Json m = Json::object();
    m["id"] = id.get();
    m["tag"] = tag.get();
    m["ipaddr"] = ipaddr.get();
    m["username"] = username.value_or(QString());
    m["password"] = password.value_or(QString());
    m["modelid"] = modelid.get();
    m["kvId"] = kvId.get();
    m["kvIdAlt"] = kvIdAlt.get();
    m["displayName"] = displayName.get();
    m["modenamelist"] = modenamelist.get();
    m["portnamelist"] = portnamelist.get();
    m["savemodelist"] = savemodelist.get();
    m["data"] = data.get();
    m["layoutData"] = layoutData.get();
    m["listorder"] = listorder.get();
    return m;
}

DeviceItem &DeviceItem::toItem(const Json &map)
{
    if (!map.is_object())
        throw KelzoException(QStringLiteral("Device record is not a map"));
    const QString empty;
    id = readInt(map, {"id"}, std::nullopt);
    tag = readText(map, {"tag"}, std::nullopt);
    ipaddr = readText(map, {"ipaddr"}, std::nullopt);
    username = readText(map, {"username"}, empty);
    password = readText(map, {"password"}, empty);
    modelid = readInt(map, {"modelid", "modelId"}, std::nullopt);
    kvId = readText(map, {"kvid", "kvId"}, empty);
    kvIdAlt = readText(map, {"kvidalt", "kvIdAlt"}, empty);
    displayName = readText(map, {"displayname", "displayName"}, empty);
    modenamelist = readText(map, {"modenamelist"}, empty);
    portnamelist = readText(map, {"portnamelist"}, empty);
    savemodelist = readText(map, {"savemodelist"}, empty);
    data = readText(map, {"data"}, empty);
    layoutData = readText(map, {"layoutData"}, empty);
    listorder = readInt(map, {"listorder"}, 0);
    return *this;
}

DeviceItem DeviceItem::staticToItem(const Json &map)
{
    if (!map.is_object())
        throw KelzoException(QStringLiteral("Device record is not a map"));
    const QString empty;
    DeviceItem item;
    item.id = readInt(map, {"id"}, -1);
    item.tag = readText(map, {"tag"}, std::nullopt);
    item.ipaddr = readText(map, {"ipaddr"}, std::nullopt);
    item.username = readTextOpt(map, {"username"});
    item.password = readTextOpt(map, {"password"});
    item.modelid = readInt(map, {"modelid"}, std::nullopt);
    item.kvId = readText(map, {"kvid"}, std::nullopt);
    item.kvIdAlt = readText(map, {"kvidalt"}, std::nullopt);
    item.displayName = readText(map, {"displayName"}, std::nullopt);
    item.modenamelist = readText(map, {"modenamelist"}, empty);
    item.portnamelist = readText(map, {"portnamelist"}, empty);
    item.savemodelist = readText(map, {"savemodelist"}, empty);
    item.data = readText(map, {"data"}, empty);
    item.layoutData = readText(map, {"layoutData"}, empty);
    item.listorder = readInt(map, {"listorder"}, 0);
    return item;
}

Json DeviceItem::mapWith(const Json &changes) const
{
    Json map = toMap();
    if (!changes.is_object())
        return map;
    // A value under one name of a field takes the place of the other names'.
    static const std::initializer_list<std::initializer_list<const char *>> kNamesOfOneField = {
        {"modelid", "modelId"}, {"kvid", "kvId"}, {"kvidalt", "kvIdAlt"}, {"displayname", "displayName"}};
    for (const auto &names : kNamesOfOneField) {
        if (firstOf(changes, names))
            for (const char *name : names)
                map.erase(name);
    }
    for (auto it = changes.begin(); it != changes.end(); ++it)
        if (!it->is_null())
            map[it.key()] = *it;
    return map;
}

namespace {
template <typename Field>
void takeIfChanged(Field &mine, const Field &changed, const Field &base)
{
    if (!(changed == base))
        mine = changed;
}
} // namespace

namespace {
// A text that holds a JSON object, as that object; an empty text is an empty object.
std::optional<Json> objectIn(const QString &text)
{
    if (text.isEmpty())
        return Json::object();
    return decodedObject(text);
}

// The objects of the map fields whose keys belong together, by their place
// in the field's object ("*" stands for any key): a writer that changed any
// of them stores them as it wrote them, so two writers never leave a blend
// that neither of them made. With `keys` it is those members of the object
// at `path` that go together; without, that object is one value.
struct WholeValue {
    const char *field;
    std::initializer_list<const char *> path;
    std::initializer_list<const char *> keys;
};

const std::initializer_list<WholeValue> &wholeValues()
{
    static const std::initializer_list<WholeValue> values = {
        {"data", {"desired"}, {}},                     // a KV-751 scene: its template, panes and routing
        {"data", {"lastApplied"}, {}},                 // the scene a KV-751 decoder was last sent
        {"data", {"layoutSlotsByTemplate", "*"}, {}},  // the routing a KV-751 layout last had
        {"data", {"vlmCurrentState"}, {}},             // a decoder page's state: its layout of panes and streams
        {"data", {"adbKey"}, {}},                      // a key pair
        {"data", {}, {"adbKeyApproved", "adbKey"}},    // the set's approval of that key pair
        {"data", {}, {"atvPaired", "atvCertPem", "atvKeyPem"}},  // a certificate, its key and their pairing
        {"modenamelist", {"*", "data"}, {}},           // what a preset saved: a whole copy of the settings
    };
    return values;
}

// The objects of the map fields that hold a switch's address and its login
// (AddressAndLogin): a KV-652's switches keep theirs in its settings.
struct SwitchAccessValue {
    const char *field;
    std::initializer_list<const char *> path;
    const char *address;
    std::initializer_list<const char *> login;
};

const std::initializer_list<SwitchAccessValue> &switchAccessValues()
{
    static const std::initializer_list<SwitchAccessValue> values = {
        {"modenamelist", {"*", "settings"}, "switchIp", {"username", "password"}},
        {"savemodelist", {"*", "settings"}, "switchIp", {"username", "password"}},
    };
    return values;
}

bool pathIs(const std::vector<std::string> &path, std::initializer_list<const char *> pattern)
{
    if (path.size() != pattern.size())
        return false;
    auto it = pattern.begin();
    for (const std::string &key : path) {
        if (std::strcmp(*it, "*") != 0 && key != *it)
            return false;
        ++it;
    }
    return true;
}

// The place of an object's members among the whole values of a field.
struct MergePlace {
    const char *field;
    std::vector<std::string> path;

    bool isWhole() const
    {
        for (const WholeValue &value : wholeValues())
            if (value.keys.size() == 0 && std::strcmp(value.field, field) == 0 && pathIs(path, value.path))
                return true;
        return false;
    }
    // The groups of members that go together in the object at this place.
    std::vector<std::initializer_list<const char *>> groups() const
    {
        std::vector<std::initializer_list<const char *>> found;
        for (const WholeValue &value : wholeValues())
            if (value.keys.size() > 0 && std::strcmp(value.field, field) == 0 && pathIs(path, value.path))
                found.push_back(value.keys);
        return found;
    }
    std::vector<const SwitchAccessValue *> switchAccess() const
    {
        std::vector<const SwitchAccessValue *> found;
        for (const SwitchAccessValue &value : switchAccessValues())
            if (std::strcmp(value.field, field) == 0 && pathIs(path, value.path))
                found.push_back(&value);
        return found;
    }
    MergePlace at(const std::string &key) const
    {
        MergePlace inner{field, path};
        inner.path.push_back(key);
        return inner;
    }
};

bool sameMember(const Json &a, const Json &b, const char *key)
{
    const auto x = a.find(key);
    const auto y = b.find(key);
    if (x == a.end() || y == b.end())
        return (x == a.end()) == (y == b.end());
    return *x == *y;
}

// `now` as a writer wrote it over its read `was`, applied to `stored`: the
// keys it changed at any depth of nested objects take its value, every other
// key keeps the stored one; a key that two writers each added holding an
// object merges key by key too. An array is one value, and so is each whole
// value of the place: what one writer changed there stands as it wrote it.
// The writer's keys keep the writer's order; keys another writer added since
// the read follow them.
Json mergedObject(const Json &stored, const Json &now, const Json &was, const MergePlace &place)
{
    // A group of members that go together, changed by the writer, is taken
    // from the writer whole, members it removed included.
    std::set<std::string> takenWhole;
    const auto changedIn = [&was](const Json &object, std::initializer_list<const char *> keys) {
        bool changed = false;
        for (const char *key : keys)
            changed = changed || !sameMember(object, was, key);
        return changed;
    };
    for (const auto &group : place.groups())
        if (changedIn(now, group))
            for (const char *key : group)
                takenWhole.insert(key);
    // The writer's change to what the store holds now is none: it takes no
    // other writer's address or login with it.
    const auto writerChanged = [&changedIn, &now, &stored](std::initializer_list<const char *> keys) {
        bool asStored = true;
        for (const char *key : keys)
            asStored = asStored && sameMember(now, stored, key);
        return changedIn(now, keys) && !asStored;
    };
    for (const SwitchAccessValue *access : place.switchAccess()) {
        const std::initializer_list<const char *> address{access->address};
        const AddressAndLogin taken =
            addressAndLoginTaken({writerChanged(address), writerChanged(access->login)},
                                 {changedIn(stored, address), changedIn(stored, access->login)});
        if (taken.address)
            takenWhole.insert(access->address);
        if (taken.login)
            for (const char *key : access->login)
                takenWhole.insert(key);
    }
    Json result = Json::object();
    for (auto it = now.begin(); it != now.end(); ++it) {
        const auto before = was.find(it.key());
        const auto kept = stored.find(it.key());
        if (takenWhole.count(it.key())) {
            result[it.key()] = *it;
        } else if (before != was.end() && *before == *it) {
            if (kept != stored.end())
                result[it.key()] = *kept;
        } else if (kept != stored.end() && it->is_object() && kept->is_object() && !place.at(it.key()).isWhole()) {
            // Keys the read did not hold under it count as added by both.
            static const Json none = Json::object();
            const Json &base = before != was.end() && before->is_object() ? *before : none;
            result[it.key()] = mergedObject(*kept, *it, base, place.at(it.key()));
        } else {
            result[it.key()] = *it;
        }
    }
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (!was.contains(it.key()) && !now.contains(it.key()) && !takenWhole.count(it.key()))
            result[it.key()] = *it;
    return result;
}

// The fields that hold the keys of several writers (a page's port names, a
// peer's, a remote's pairing in `data`): when the three texts are objects,
// the change is applied key by key, so another writer's keys stay.
void takeObjectChanges(const char *field, RequiredField<QString> &mine, const RequiredField<QString> &changed,
                       const RequiredField<QString> &base)
{
    if (!mine.isSet() || !changed.isSet() || !base.isSet())
        takeIfChanged(mine, changed, base);
    else
        mine = mergedRecordText(field, mine.get(), changed.get(), base.get());
}
} // namespace

bool mergesKeyByKey(const std::string &field)
{
    static const std::set<std::string> kMaps{"portnamelist", "modenamelist", "savemodelist", "data"};
    return kMaps.count(field) > 0;
}

AddressAndLogin addressAndLoginTaken(AddressAndLogin writerChanged, AddressAndLogin storedChanged)
{
    if (!writerChanged.address && !writerChanged.login)
        return {};
    const bool together =
        (writerChanged.address && writerChanged.login) || (storedChanged.address && storedChanged.login);
    if (together)
        return {true, true};
    return writerChanged;
}

QString mergedRecordText(const std::string &field, const QString &stored, const QString &written, const QString &read)
{
    if (written == read)
        return stored;
    if (stored == read)
        return written;
    const std::optional<Json> was = objectIn(read);
    const std::optional<Json> now = objectIn(written);
    const std::optional<Json> current = objectIn(stored);
    if (!was || !now || !current)
        return written;
    const Json result = mergedObject(*current, *now, *was, MergePlace{field.c_str(), {}});
    return result.empty() && written.isEmpty() ? QString() : jsonEncode(result);
}

void DeviceItem::takeChangesOf(const DeviceItem &changed, const DeviceItem &base)
{
    takeIfChanged(tag, changed.tag, base.tag);
    // A login is one value: a writer that changed its user or its password
    // stores both as it holds them. With the address it is one value too
    // when the two were changed together.
    const auto loginChanged = [&base](const DeviceItem &record) {
        return !(record.username == base.username) || !(record.password == base.password);
    };
    // A writer's change to what is stored now is none: it takes no other
    // writer's address or login with it.
    const AddressAndLogin taken = addressAndLoginTaken(
        {!(changed.ipaddr == base.ipaddr) && !(changed.ipaddr == ipaddr),
         loginChanged(changed) && !(changed.username == username && changed.password == password)},
        {!(ipaddr == base.ipaddr), loginChanged(*this)});
    if (taken.address)
        ipaddr = changed.ipaddr;
    if (taken.login) {
        username = changed.username;
        password = changed.password;
    }
    takeIfChanged(modelid, changed.modelid, base.modelid);
    takeIfChanged(kvId, changed.kvId, base.kvId);
    takeIfChanged(kvIdAlt, changed.kvIdAlt, base.kvIdAlt);
    takeIfChanged(displayName, changed.displayName, base.displayName);
    // The fields mergesKeyByKey names.
    takeObjectChanges("modenamelist", modenamelist, changed.modenamelist, base.modenamelist);
    takeObjectChanges("portnamelist", portnamelist, changed.portnamelist, base.portnamelist);
    takeObjectChanges("savemodelist", savemodelist, changed.savemodelist, base.savemodelist);
    takeObjectChanges("data", data, changed.data, base.data);
    takeIfChanged(layoutData, changed.layoutData, base.layoutData);
    takeIfChanged(listorder, changed.listorder, base.listorder);
}

void DeviceItem::rebaseOnto(const DeviceItem &stored)
{
    DeviceItem merged = stored;
    if (storeRead)
        merged.takeChangesOf(*this, storeRead->record);
    else
        merged = *this;
    merged.id = stored.id;
    merged.storeRead = stored.storeRead;
    merged.demoSample = demoSample;
    *this = std::move(merged);
}

bool DeviceItem::operator==(const DeviceItem &o) const
{
    return id == o.id && tag == o.tag && ipaddr == o.ipaddr && username == o.username && password == o.password
        && modelid == o.modelid && kvId == o.kvId && kvIdAlt == o.kvIdAlt && displayName == o.displayName
        && modenamelist == o.modenamelist && portnamelist == o.portnamelist && savemodelist == o.savemodelist
        && data == o.data && layoutData == o.layoutData && listorder == o.listorder;
}

size_t qHash(const DeviceItem &item, size_t seed)
{
    QtPrivate::QHashCombine combine;
    auto text = [](const RequiredField<QString> &f) { return f.isSet() ? f.get() : QString(); };
    auto number = [](const RequiredField<qint64> &f) { return f.isSet() ? f.get() : qint64(0); };
    seed = combine(seed, number(item.id));
    seed = combine(seed, text(item.tag));
    seed = combine(seed, text(item.ipaddr));
    seed = combine(seed, item.username.value_or(QString()));
    seed = combine(seed, item.password.value_or(QString()));
    seed = combine(seed, number(item.modelid));
    seed = combine(seed, text(item.kvId));
    seed = combine(seed, text(item.kvIdAlt));
    seed = combine(seed, text(item.displayName));
    seed = combine(seed, text(item.modenamelist));
    seed = combine(seed, text(item.portnamelist));
    seed = combine(seed, text(item.savemodelist));
    seed = combine(seed, text(item.data));
    seed = combine(seed, text(item.layoutData));
    seed = combine(seed, number(item.listorder));
    return seed;
}

} // namespace kelzo
