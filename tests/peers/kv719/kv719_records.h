/*
 * Fills a fixed map and hands it to DeviceItem::fromMap; the caller chooses only the address, the
 * kvId and the credentials.
 */
#pragma once

// Device records of KV-719 matrices for tests.
#include "core/data/device_item.h"

namespace kelzo::test {

inline DeviceItem kv719Record(const QString &address, const QString &kvId = QStringLiteral("719"),
                              const QString &user = QStringLiteral("admin"),
                              const QString &password = QStringLiteral("admin"))
{
    // The id is 7 in every record and modelid stays 719 whatever kvId is passed, so two records
    // differ only in the arguments.
    Json map = {{"id", 7},           {"tag", "Matrix"},     {"ipaddr", address},  {"username", user},
                {"password", password}, {"modelid", 719},   {"kvId", kvId},       {"kvIdAlt", ""},
                {"displayName", "KV-719"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{}"},      {"layoutData", ""},    {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace kelzo::test
