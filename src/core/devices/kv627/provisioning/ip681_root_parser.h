#pragma once

// Reads the address, netmask and MAC off the HTTP root page that a
// factory-default IP681 unit serves: one input field per octet, the MAC in a span.
#include "core/devices/kv627/provisioning/ip681_records.h"

#include <QString>
#include <optional>

namespace kelzo::kv627 {

class Ip681RootParser
{
public:
    // None unless the MAC and exactly four octets of each are found.
    static std::optional<Ip681RootPageSettings> parse(const QString &html);
};

} // namespace kelzo::kv627
