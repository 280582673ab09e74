#pragma once

// What the IP681 console and the factory root page tell about a unit.
#include <QString>
#include <optional>

namespace kelzo::kv627 {

struct Ip681NetworkSettings
{
    QString ip;
    QString netmask;
    QString mac; // normalised
    bool operator==(const Ip681NetworkSettings &) const = default;
};

struct Ip681StaticPeek
{
    QString ip;
    QString netmask;
    QString gateway;
    bool operator==(const Ip681StaticPeek &) const = default;
};

struct Ip681FactoryProbeResult
{
    bool encoderReachable = false;
    bool decoderReachable = false;
    std::optional<Ip681NetworkSettings> encoder;
    std::optional<Ip681NetworkSettings> decoder;
};

struct Ip681RootPageSettings
{
    QString ip;
    QString netmask;
    QString mac;
    bool operator==(const Ip681RootPageSettings &) const = default;
};

} // namespace kelzo::kv627
