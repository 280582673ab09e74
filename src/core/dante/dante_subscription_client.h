#pragma once

// Talks ARC to Dante devices over one UDP socket: channel count, RX status,
// make and clear of one RX channel's subscription. Exchanges take turns in a
// queue inside the client, and a reply counts only when it comes from the
// device's ARC port and carries the request's sequence number and command.
#include "core/dante/dante_arc_frames.h"
#include "core/dante/dante_version.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QUdpSocket;

namespace kelzo {
class DemoEndpoint;
class SignalLatch;
}

namespace kelzo::dante {

// How long the client listens after each command. Replies are gathered for
// the whole window: a device may answer in several datagrams.
struct DanteArcWindows
{
    std::chrono::milliseconds count{600};
    std::chrono::milliseconds command{700};
};

class DanteSubscriptionClient : public QObject
{
    Q_OBJECT
public:
    explicit DanteSubscriptionClient(DanteArcWindows windows = {}, QObject *parent = nullptr);
    ~DanteSubscriptionClient() override;

    // Asked before each exchange: where it gives a demo, the command goes to
    // the demo's devices in this process and nothing is sent.
    using DemoSource = std::function<DemoEndpoint *()>;
    void setDemo(DemoSource demo) { m_demo = std::move(demo); }

    // The framing tried first; it changes when only the other one is answered.
    DanteArcFraming framing() const { return m_framing; }
    bool isClosed() const { return m_closed; }

    QCoro::Task<DanteArcExchangeResult> queryChannelCount(QHostAddress address);
    // The channel count, then the status pages: the page holding `rxChannelId`
    // when one is given, else the pages the count calls for (at most 4).
    QCoro::Task<DanteArcExchangeResult> queryRxStatus(QHostAddress address,
                                                      std::optional<int> rxChannelId = std::nullopt);
    QCoro::Task<DanteArcExchangeResult> makeSubscription(int rxChannelId, QHostAddress address, QString txChannel,
                                                         QString txDevice, DanteProtocolVersion version);
    QCoro::Task<DanteArcExchangeResult> clearSubscription(int rxChannelId, QHostAddress address,
                                                          DanteProtocolVersion version);
    QCoro::Task<std::optional<DanteArcFraming>> probeFraming(QHostAddress address);
    // Refuses every later exchange; exchanges waiting for their turn fail.
    void close();

    QCoro::Task<DanteArcExchangeResult> exchange(QHostAddress address, QByteArray request, DanteArcFraming framing,
                                                 std::chrono::milliseconds window);
    QCoro::Task<DanteArcExchangeResult> exchangeWithFallback(QHostAddress address,
                                                             std::function<QByteArray(DanteArcFraming)> build,
                                                             std::chrono::milliseconds window);

    // Frame builders; each takes the next sequence number.
    QByteArray wrapCommand(quint16 command, const QByteArray &body, DanteArcFraming framing);
    QByteArray buildQueryChannelCount(DanteArcFraming framing);
    QByteArray buildQueryRxChannels(DanteArcFraming framing, quint8 page);
    // Throws for an empty or non-ASCII name before taking a sequence number.
    QByteArray buildMakeSubscription(DanteArcFraming framing, int rxChannelId, const QString &txChannel,
                                     const QString &txDevice, DanteProtocolVersion version);
    QByteArray buildClearSubscription(DanteArcFraming framing, int rxChannelId, DanteProtocolVersion version);

private:
    struct Expected
    {
        QHostAddress address;
        quint16 sequence = 0;
        quint16 command = 0;
    };

    void throwIfClosed() const;
    QCoro::Task<> takeTurn();
    void endTurn();
    void openSocket();
    void dropSocket();
    void readDatagrams();
    QCoro::Task<DanteArcExchangeResult> exchangeTurn(QHostAddress address, QByteArray request,
                                                     DanteArcFraming framing, std::chrono::milliseconds window);

    DanteArcWindows m_windows;
    DemoSource m_demo;
    DanteArcFraming m_framing = DanteArcFraming::wrap2830;
    quint16 m_sequence = 1;
    bool m_closed = false;
    QUdpSocket *m_socket = nullptr;
    std::optional<Expected> m_expected;
    QList<QByteArray> m_replies;
    bool m_busy = false;
    QList<QPointer<SignalLatch>> m_waiting;
};

} // namespace kelzo::dante
