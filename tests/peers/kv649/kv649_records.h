/*
 * Builds the device record of a KV-649 from an address and a login, with fixed values for the
 * other fields; the function is inline so that several test sources can include it.
 */
#pragma once

#include "core/data/device_item.h"

namespace kelzo::test {

inline DeviceItem kv649Record(const QString &address, const QString &user, const QString &password)
{
    Json map = {{"id", 49},          {"tag", "Matrix 649"},  {"ipaddr", address},   {"username", user},
                {"password", password}, {"modelid", 649},    {"kvId", "649"},       {"kvIdAlt", ""},
                {"displayName", "KV-649"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{}"},      {"layoutData", ""},      {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace kelzo::test
