#pragma once

// Finding TCL sets on the LAN: a UDP broadcast on port 6537 that the sets
// answer with their names and MAC address, and a probe of a control port.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::tcl {

struct TclDiscoveredTv
{
    QString address;
    std::optional<QString> name;
    std::optional<QString> mac;
};

class TclLanDiscovery
{
public:
    static constexpr quint16 kPort = 6537;
    static constexpr int kListen_ms = 3000;
    static constexpr int kProbeTimeout_ms = 2000;

    // Broadcasts one request and collects the answers for 3 s, one per
    // address in the order they first answered.
    QCoro::Task<QList<TclDiscoveredTv>> discover();
    // Eight unpadded lower-case hexadecimal parts of (microseconds + i).
    static QString makeRequestId();
    static QByteArray buildDiscoverPacket(const QString &requestId);
    static std::optional<TclDiscoveredTv> parseReply(const QByteArray &bytes, const QString &senderAddress);
    static QCoro::Task<bool> probeControlPort(QString host, quint16 port);
};

} // namespace kelzo::tcl
