/*
 * Builds test data as JSON: a device record turned into a DeviceItem, and a switch list returned
 * as text. Neither helper keeps state.
 */
#pragma once

// Device records of KV-735/736 matrices for tests.
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QStringList>

namespace kelzo::test {

// A record at `address` holding the stored lists as given.
inline DeviceItem fabricRecord(const QString &address, const QString &kvId = QStringLiteral("735"),
                               const QString &savemodelist = QString(), const QString &portnamelist = QString())
{
    // The two lists go in as plain text and are not parsed here. The id is 35 in each record, so
    // records built side by side share it. A kvId that is not a number gives modelid 0.
    Json map = {{"id", 35},
                {"tag", "Fabric"},
                {"ipaddr", address},
                {"username", ""},
                {"password", ""},
                {"modelid", kvId.toInt()},
                {"kvId", kvId},
                {"kvIdAlt", ""},
                {"displayName", "KV-" + kvId.toStdString()},
                {"modenamelist", ""},
                {"portnamelist", portnamelist},
                {"savemodelist", savemodelist},
                {"data", "{}"},
                {"layoutData", ""},
                {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

// Stored settings listing one KV-NQVR24P switch per address, ids from 1.
inline QString fabricSwitchSettings(const QStringList &addresses)
{
    // Starting from an array keeps an empty address list an empty array, with switchCount 0. Two
    // addresses give Switch1 and Switch2 and switchCount 2.
    Json list = Json::array();
    for (int i = 0; i < addresses.size(); ++i)
        list.push_back({{"switchId", i + 1},
                        {"ipaddr", addresses.at(i)},
                        {"alias", "Switch" + std::to_string(i + 1)},
                        {"model", "KV-NQVR24P"},
                        {"kvId", "736"},
                        {"portCount", 28}});
    return toJsonText(Json{{"options", {{"switchCount", list.size()}, {"switches", list}}}});
}

} // namespace kelzo::test
