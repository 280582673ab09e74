#pragma once

// Device records of KV-758 matrices for tests.
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QStringList>

namespace kelzo::test {

// A record at the first address whose stored state lists one switch per
// address (ids from 1, the first without a port count); none for a record
// that starts without a switch list.
inline DeviceItem kv758Record(const QStringList &switchAddresses, const QString &password = QStringLiteral("admin"),
                              const QString &recordAddress = QString())
{
    Json portnamelist = "";
    if (!switchAddresses.isEmpty()) {
        Json list = Json::array();
        for (int i = 0; i < switchAddresses.size(); ++i) {
            Json entry = {{"switchId", i + 1}, {"ipaddr", switchAddresses.at(i)}, {"alias", ""}, {"model", "KV-758"}};
            if (i > 0)
                entry["portCount"] = 48;
            list.push_back(entry);
        }
        portnamelist = Json{{"options", {{"switches", list}, {"switchCount", list.size()}}}}.dump();
    }
    const QString address = recordAddress.isEmpty() ? switchAddresses.value(0) : recordAddress;
    Json map = {{"id", 58},           {"tag", "Matrix"},       {"ipaddr", address},      {"username", "admin"},
                {"password", password}, {"modelid", 758},     {"kvId", "758"},          {"kvIdAlt", ""},
                {"displayName", "KV-758"}, {"modenamelist", ""}, {"portnamelist", portnamelist}, {"savemodelist", ""},
                {"data", "{}"},       {"layoutData", ""},      {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace kelzo::test
