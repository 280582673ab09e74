#pragma once

// Stored maps of plain device records for tests of the device list and sync.
#include "core/data/device_item.h"

namespace kelzo::test {

// A KV-719 record with the given identity, list order and data text.
inline Json deviceRecordMap(qint64 id, const QString &tag, const QString &ip, qint64 listorder, const QString &data)
{
    DeviceItem d;
    d.id = id;
    d.tag = tag;
    d.ipaddr = ip;
    d.username = QStringLiteral("admin");
    d.password = QStringLiteral("pw");
    d.modelid = 719;
    d.kvId = QStringLiteral("719");
    d.kvIdAlt = QString();
    d.displayName = QStringLiteral("KV-719");
    d.modenamelist = QString();
    d.portnamelist = QString();
    d.savemodelist = QString();
    d.data = data;
    d.layoutData = QString();
    d.listorder = listorder;
    return d.toMap();
}

} // namespace kelzo::test
