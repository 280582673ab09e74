#pragma once

// The encoder and decoder address pools of a job, each an inclusive range.
#include "core/common/json.h"

#include <QString>
#include <array>
#include <optional>

namespace kelzo::provisioning {

struct IpPoolConfig {
    QString encoderStart = QStringLiteral("192.168.80.10");
    QString encoderEnd = QStringLiteral("192.168.80.200");
    QString decoderStart = QStringLiteral("192.168.81.10");
    QString decoderEnd = QStringLiteral("192.168.81.200");

    Json toJson() const;
    // No object: the pools above; a missing key takes its value from them too.
    static IpPoolConfig fromJson(const Json *map);
    static IpPoolConfig of(const std::array<QString, 4> &pools);
    IpPoolConfig copyWith(std::optional<QString> encoderStart, std::optional<QString> encoderEnd,
                          std::optional<QString> decoderStart, std::optional<QString> decoderEnd) const;
    // The first problem as a message, or none. Every unit gets mask
    // 255.255.255.0, so a pool must stay inside one /24 and leave out its .0
    // and .255.
    std::optional<QString> validate() const;

    static std::array<int, 4> _parseIp(const QString &text);

    bool operator==(const IpPoolConfig &) const = default;
};

} // namespace kelzo::provisioning
