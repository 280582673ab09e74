#pragma once

// Device records of KV-759 matrices for tests.
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QStringList>

namespace kelzo::test {

// A record at the first address whose stored state lists one switch per
// address (ids from 1, the first without a port count).
inline DeviceItem kv759Record(const QStringList &switchAddresses, const QString &password = QStringLiteral("admin"))
{
    Json list = Json::array();
    for (int i = 0; i < switchAddresses.size(); ++i) {
        Json entry = {{"switchId", i + 1}, {"ipaddr", switchAddresses.at(i)}, {"alias", ""}, {"model", "KV-759"}};
        if (i > 0)
            entry["portCount"] = 24;
        list.push_back(entry);
    }
    const Json portnamelist = Json{{"options", {{"switches", list}, {"switchCount", list.size()}}}};
    Json map = {{"id", 59},           {"tag", "Matrix"},       {"ipaddr", switchAddresses.value(0)}, {"username", "admin"},
                {"password", password}, {"modelid", 759},     {"kvId", "759"},          {"kvIdAlt", ""},
                {"displayName", "KV-759"}, {"modenamelist", ""}, {"portnamelist", portnamelist.dump()}, {"savemodelist", ""},
                {"data", "{}"},       {"layoutData", ""},      {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace kelzo::test
