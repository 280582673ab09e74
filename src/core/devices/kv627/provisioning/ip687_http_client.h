#pragma once

// Reads and sets an IP687 unit's LAN settings over its web pages and
// restarts it, each request sent from the card on the unit's subnet.
#include "core/devices/kv627/provisioning/ip687_lanset_parser.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace kelzo {
class NetworkInfo;
}

namespace kelzo::kv627 {

struct Ip687LanApplyResult
{
    bool ok = false;
    QString host; // where the post went (the unit's current address)
    QString ip;   // the new address sent
    QString mac;
    QString mask;
    std::optional<int> status; // none when no reply came
    QString body; // the reply's first 120 characters, or the error's text

    QString formBody() const;
    QString postUrl() const;
};

class Ip687HttpClient
{
public:
    static constexpr std::chrono::milliseconds kPostTimeout{10000};
    static constexpr qsizetype kBodyKept = 120;
    static inline const QString kMask = QStringLiteral("255.255.255.0");

    // The network service lists the cards; it outlives the client's requests.
    Ip687HttpClient(const NetworkInfo *network, std::chrono::milliseconds getTimeout);

    // These never throw: a failure is none, false or a result that is not ok.
    QCoro::Task<std::optional<Ip687LanSettings>> readLanSettings(QString address);
    QCoro::Task<Ip687LanApplyResult> applyLanSettings(QString currentAddress, QString mac, QString newAddress);
    QCoro::Task<bool> restart(QString address);

private:
    const NetworkInfo *m_network;
    std::chrono::milliseconds m_getTimeout;
};

} // namespace kelzo::kv627
