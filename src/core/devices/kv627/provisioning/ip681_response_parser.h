#pragma once

// Reads the IP681 console's replies. A unit echoes each command before its
// answer, so judgements that look for a word drop the echo first.
#include "core/devices/kv627/provisioning/ip681_records.h"

#include <QString>
#include <optional>

namespace kelzo::kv627 {

class Ip681ResponseParser
{
public:
    static std::optional<QString> parseIp(const QString &reply);
    static std::optional<QString> parseNetmask(const QString &reply);
    static std::optional<QString> parseGateway(const QString &reply);
    // A line that holds only the MAC, as the unit wrote it.
    static std::optional<QString> parseMac(const QString &reply);
    // Needs the echoed "get_group_id" before the number.
    static std::optional<int> parseGroupId(const QString &reply);
    // None unless address, netmask and gateway (from the first) and MAC (from the second) are all there.
    static std::optional<Ip681NetworkSettings> parseNetworkSettings(const QString &staticReply, const QString &macReply);
    static QString normalizeMac(const QString &mac);
    // The first three octets and ".1"; "192.168.1.1" unless the address has four parts.
    static QString defaultGatewayFor(const QString &address);
    static QString formatSetStaticIpCommand(const QString &gateway, const QString &address);
    // The reply without the first line that repeats `command`.
    static QString withoutEcho(const QString &reply, const QString &command);
    static bool isOkResponse(const std::optional<QString> &reply);
    static bool isRebootAcknowledged(const std::optional<QString> &reply);
};

} // namespace kelzo::kv627
