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
