#pragma once

// Finding the encoder channels of the IP694 line on the LAN: a 3 s scan
// through the chosen network card, kept to encoder channels that report an
// address, one per channel, sorted by address.
#include "core/devices/ip694/ip694_scan_candidate.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace kelzo {
class FamilyServices;
}

namespace kelzo::kv751 {

struct Ip694FoundEncoder {
    // Normalised; always ends "-00-01".
    QString channelId;
    // Trimmed, never empty.
    QString address;
    std::optional<QString> name;
    std::optional<QString> model;

    // The name, else the model, else "TX " and the address's last number.
    QString label() const;
    bool operator==(const Ip694FoundEncoder &) const = default;
};

class Ip694EncoderFind
{
public:
    // Runs a scan and yields its candidates.
    using Scanner = std::function<QCoro::Task<QList<ip694::Ip694ScanCandidate>>()>;

    // The scan of the application's network card choice, listening 3 s.
    static Scanner defaultScanner(const FamilyServices &services);
    static QCoro::Task<QList<Ip694FoundEncoder>> scan(Scanner scanner);
    // Encoder channels with an address, the last of each channel id, by
    // address as plain text.
    static QList<Ip694FoundEncoder> fromCandidates(const QList<ip694::Ip694ScanCandidate> &candidates);
};

} // namespace kelzo::kv751
