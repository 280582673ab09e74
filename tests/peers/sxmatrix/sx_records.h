/*
 * Fills the map that DeviceItem::fromMap() reads, so that a test has to give only the address,
 * model and login.
 */
#pragma once

// Device records of the binary-status matrices for tests.
#include "core/data/device_item.h"

namespace kelzo::test {

inline DeviceItem sxRecord(const QString &address, const QString &kvId, const QString &user = QStringLiteral("admin"),
                           const QString &password = QStringLiteral("admin"))
{
    // The id is fixed, so two records made here share it; a kvId that is not a number gives
    // modelid 0.
    Json map = {{"id", 33},           {"tag", "Matrix 633"},  {"ipaddr", address},   {"username", user},
                {"password", password}, {"modelid", kvId.toInt()}, {"kvId", kvId},     {"kvIdAlt", ""},
                {"displayName", "KV-" + kvId}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{}"},       {"layoutData", ""},      {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace kelzo::test
