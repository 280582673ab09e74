/*
 * Builds a complete matrix record in memory, so a test needs to give only the address and, where
 * it matters, the variant and login.
 */
#pragma once

// Device records of KV-612/613 matrices for tests.
#include "core/data/device_item.h"

namespace kelzo::test {

inline DeviceItem kv612Record(const QString &address, const QString &kvId = QStringLiteral("612"),
                              const QString &user = QStringLiteral("admin"),
                              const QString &password = QStringLiteral("admin"))
{
    // modelid and displayName stay the same whatever kvId is passed; a "613" record differs in
    // kvId alone.
    Json map = {{"id", 12},           {"tag", "Matrix"},       {"ipaddr", address},   {"username", user},
                {"password", password}, {"modelid", 612},      {"kvId", kvId},        {"kvIdAlt", ""},
                {"displayName", "KV-612"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{}"},       {"layoutData", ""},      {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace kelzo::test
