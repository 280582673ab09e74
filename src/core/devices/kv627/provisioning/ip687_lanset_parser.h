#pragma once

// Reads the address, netmask and MAC off an IP687 unit's LAN settings page.
#include <QString>
#include <optional>

namespace kelzo::kv627 {

struct Ip687LanSettings
{
    QString ip;
    QString mask;
    QString mac; // normalised
    bool operator==(const Ip687LanSettings &) const = default;
};

class Ip687LansetParser
{
public:
    // None unless all three fields are on the page.
    static std::optional<Ip687LanSettings> parse(const QString &page);
    // Lower case; six ":"-separated parts are padded to two digits each.
    static QString normalizeMac(const QString &mac);
};

} // namespace kelzo::kv627
