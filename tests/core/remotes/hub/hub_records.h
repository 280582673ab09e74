/*
 * Builds device records in memory, inserts them through the context's device store and reads them
 * back by id. A hub names its members by id and a record gets its id when it is stored, so a test
 * stores the members first, then builds the hub's data from their ids. A failed insert or lookup
 * throws, which ends the test at that step.
 */
#pragma once

// Device records for the remote hub tests, stored in a sandbox's device store.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "support/wait_task.h"

#include <QtTest>

namespace kelzo::test {

inline DeviceItem hubRecord(const QString &kvId, const QString &tag, const QString &ip, const QString &data = QString(),
                            const QString &layoutData = QString())
{
    DeviceItem d;
    d.id = -1;
    d.tag = tag;
    d.ipaddr = ip;
    d.username = QString();
    d.password = QString();
    d.modelid = 0;
    d.kvId = kvId;
    d.kvIdAlt = QString();
    d.displayName = tag;
    d.modenamelist = QString();
    d.portnamelist = QString();
    d.savemodelist = QString();
    d.data = data;
    d.layoutData = layoutData;
    d.listorder = 0;
    return d;
}

// Stores the record and gives its new id.
inline qint64 storeRecord(AppContext &context, DeviceItem record)
{
    // The id is read from this function's own copy after the insert, so the caller's record keeps
    // its -1.
    if (!waitTask(context.devices().insertDevice(record)))
        throw std::runtime_error("record not stored");
    return record.id.get();
}

inline DeviceItem storedRecord(AppContext &context, qint64 id)
{
    const auto found = hub::RemoteHubStore::findById(id, context.devices().allDevices);
    if (!found)
        throw std::runtime_error("record missing");
    return *found;
}

inline QString hubData(const QList<qint64> &members, std::optional<qint64> defaultId, const Json &groups = Json())
{
    Json data = Json::object();
    Json ids = Json::array();
    for (const qint64 id : members)
        ids.push_back(id);
    data["memberIds"] = ids;
    // Without a default the key is left out, not written as null: no members and no default give
    // {"memberIds":[]}.
    if (defaultId)
        data["defaultMemberId"] = *defaultId;
    if (!groups.is_null())
        data["groups"] = groups;
    return toJsonText(data);
}

} // namespace kelzo::test
