#pragma once

// One SSDP search on the LAN: M-SEARCH requests to 239.255.255.250:1900 for a
// list of targets, the unicast answers read for a fixed time, at most one
// accepted reply per answering host.
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace kelzo::discovery {

struct SsdpReply
{
    // The host and port of the LOCATION URL (the caller's default port when it states none).
    QString host;
    int port = 0;
    QString location;
    std::optional<QString> server;
    std::optional<QString> usn;
    std::optional<QString> st;

    bool operator==(const SsdpReply &) const = default;
};

class RemoteSsdpClient
{
public:
    static inline const QString kGroup = QStringLiteral("239.255.255.250");
    static constexpr quint16 kPort = 1900;
    static constexpr int kMx = 2;
    static constexpr int kHopLimit = 2;

    using Accept = std::function<bool(const SsdpReply &)>;

    std::chrono::milliseconds repeatGap{250};
    std::chrono::milliseconds targetGap{150};
    std::chrono::milliseconds listenAfterLast{3000};

    // Sends each target's request twice, listens until `listenAfterLast`
    // after the last one and returns the accepted replies sorted by host.
    // A reply counts only when its LOCATION names the host it came from.
    // The socket binds the wildcard address; with a valid `sendInterface`
    // the requests leave through that card. Throws KelzoException when the
    // socket cannot be opened or a request cannot be sent.
    QCoro::Task<QList<SsdpReply>> search(Accept accept, int defaultPort, QStringList searchTargets,
                                         QNetworkInterface sendInterface = {}) const;

    static QByteArray buildRequest(const QString &searchTarget);
    static std::optional<SsdpReply> parseReply(const QString &text, int defaultPort);
    // The value of the first line that starts with the name and a colon, the
    // name matched in any letter case after leading blanks.
    static std::optional<QString> headerValue(const QString &text, const QString &name);
};

} // namespace kelzo::discovery
