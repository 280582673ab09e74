#pragma once

// Device records for the store's tests.
#include "core/data/device_item.h"

namespace kelzo::test {

inline DeviceItem deviceRecord(qint64 id, const QString &tag, qint64 listorder, const QString &kvId = QStringLiteral("719"),
                               qint64 modelid = 719)
{
    DeviceItem d;
    d.id = id;
    d.tag = tag;
    d.ipaddr = QStringLiteral("192.168.1.%1").arg(id < 0 ? 200 : id % 250);
    d.username = QStringLiteral("admin");
    d.password = QStringLiteral("s3cret-%1").arg(tag);
    d.modelid = modelid;
    d.kvId = kvId;
    d.kvIdAlt = QString();
    d.displayName = QStringLiteral("KV-") + kvId;
    d.modenamelist = QString();
    d.portnamelist = QString();
    d.savemodelist = QString();
    d.data = QString();
    d.layoutData = QString();
    d.listorder = listorder;
    return d;
}

} // namespace kelzo::test

namespace kelzo::test {

// The ids of a store that has seen deletions: 55 records under the ids 0 to
// 60, six of them left free.
inline QList<qint64> gappedDeviceIds()
{
    QList<qint64> ids;
    for (qint64 id = 0; id <= 60; ++id)
        if (id != 7 && id != 19 && id != 23 && id != 31 && id != 42 && id != 50)
            ids << id;
    return ids;
}

// A record for each of those ids, its list order its place in the list.
inline QList<DeviceItem> gappedDeviceRecords()
{
    QList<DeviceItem> records;
    for (const qint64 id : gappedDeviceIds())
        records << deviceRecord(id, QStringLiteral("Device %1").arg(id), records.size());
    return records;
}

} // namespace kelzo::test
