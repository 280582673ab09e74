#pragma once

// One endpoint channel seen in a scan.
#include <QString>
#include <optional>

namespace kelzo::ip694 {

struct Ip694ScanCandidate
{
    // Canonical form, never empty.
    QString channelId;
    // As the channel reported it, else the address its reply came from.
    std::optional<QString> address;
    std::optional<QString> ethMac;
    std::optional<qint64> deviceType;
    std::optional<QString> name;
    std::optional<QString> model;

    bool isDecoderChannel() const;
    bool isEncoderChannel() const;
    bool operator==(const Ip694ScanCandidate &) const = default;
};

} // namespace kelzo::ip694
