/*
 * Parses a record's lock data, completes it for the forms and answers questions about it. The
 * functions work on copies, so nothing here changes the record. Each level is checked to be an
 * object before it is read, so malformed lock data reads as not locked instead of throwing.
 */
#include "core/add_edit/lock_map.h"

#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"

namespace kelzo {

namespace {

// Returns a reference into the parent, so writes through it land in the caller's map. A missing
// key is created, and a value of another type is replaced by an empty object.
Json &objectAt(Json &parent, const std::string &key)
{
    Json &child = parent[key];
    if (!child.is_object())
        child = Json::object();
    return child;
}

} // namespace

Json recordLockMap(const DeviceItem &record)
{
    const QString data = record.data.isSet() ? record.data.get() : QString();
    if (data.isEmpty())
        return Json();
    // Text that fails to parse and valid JSON that is no object, such as [1,2], both end as null,
    // which callers tell apart from an object with is_object().
    try {
        Json decoded = jsonDecode(data);
        if (decoded.is_object())
            return decoded;
    } catch (const std::exception &) {
        // Counted as a record without lock data.
    }
    return Json();
}

Json prepareLockMap(AppContext &context, const DeviceItem &record, LockMapCompletion completion)
{
    Json map = recordLockMap(record);
    if (completion == LockMapCompletion::asStored)
        return map.is_object() ? map : Json::object();
    // Defaults enter at the highest level that is missing or malformed, and what is stored beside
    // that level stays. For example, {"installer":{"userLock":true}} keeps its userLock and gains
    // only lockedFunctions.
    const Json &defaults = defaultUserLockMap()["installer"];
    if (!map.is_object()) {
        map = defaultUserLockMap();
    } else if (!map.contains("installer") || !map["installer"].is_object()) {
        map["installer"] = defaults;
    } else if (!map["installer"].contains("lockedFunctions") || !map["installer"]["lockedFunctions"].is_object()) {
        map["installer"]["lockedFunctions"] = defaults["lockedFunctions"];
    } else {
        Json &locked = map["installer"]["lockedFunctions"];
        for (auto group = defaults["lockedFunctions"].begin(); group != defaults["lockedFunctions"].end(); ++group) {
            if (!locked.contains(group.key()) || !locked[group.key()].is_object()) {
                locked[group.key()] = group.value();
                continue;
            }
            // Stored entries win over defaults; only a missing or null entry is filled. An entry
            // is taken whole, so a stored object without "enabled" is left as it is.
            for (auto entry = group.value().begin(); entry != group.value().end(); ++entry)
                if (!locked[group.key()].contains(entry.key()) || locked[group.key()][entry.key()].is_null())
                    locked[group.key()][entry.key()] = entry.value();
        }
    }
    // The kind's own functions come second and again fill only gaps, so they override neither
    // stored entries nor the defaults just added.
    const Json lockable = fetchDeviceSpecificUserLockableMap(context, record);
    if (lockable.empty())
        return map;
    Json &locked = objectAt(objectAt(map, "installer"), "lockedFunctions");
    for (auto group = lockable.begin(); group != lockable.end(); ++group) {
        if (!group.value().is_object())
            continue;
        Json &target = objectAt(locked, group.key());
        for (auto entry = group.value().begin(); entry != group.value().end(); ++entry)
            if (!target.contains(entry.key()) || target[entry.key()].is_null())
                target[entry.key()] = entry.value();
    }
    return map;
}

bool lockMapLockOn(const Json &lockMap)
{
    // Only the JSON boolean true turns the lock on; 1 or "true" does not.
    return lockMap.is_object() && lockMap.contains("installer") && lockMap["installer"].is_object()
           && lockMap["installer"].value("userLock", Json()) == Json(true);
}

bool lockMapLocks(const Json &lockMap, const QString &functionKey)
{
    if (!lockMapLockOn(lockMap))
        return false;
    const Json functions = lockMap["installer"].value("lockedFunctions", Json());
    if (!functions.is_object() || !functions.contains("deviceProperties") || !functions["deviceProperties"].is_object())
        return false;
    const Json entry = functions["deviceProperties"].value(functionKey.toStdString(), Json());
    return entry.is_object() && entry.value("enabled", Json()) == Json(true);
}

FormLock formLockOf(const Json &lockMap)
{
    FormLock lock;
    // The locked properties are collected even while the lock is off, and FormLock::locks()
    // combines the two. With userLock false and "ipaddr" enabled, the set holds "ipaddr" but
    // locks("ipaddr") is false.
    lock.on = lockMapLockOn(lockMap);
    const Json functions = lockMap.is_object() && lockMap.contains("installer") && lockMap["installer"].is_object()
                               ? lockMap["installer"].value("lockedFunctions", Json())
                               : Json();
    if (!functions.is_object() || !functions.contains("deviceProperties") || !functions["deviceProperties"].is_object())
        return lock;
    for (auto entry = functions["deviceProperties"].begin(); entry != functions["deviceProperties"].end(); ++entry)
        if (entry.value().is_object() && entry.value().value("enabled", Json()) == Json(true))
            lock.lockedProperties.insert(QString::fromStdString(entry.key()));
    return lock;
}


} // namespace kelzo
