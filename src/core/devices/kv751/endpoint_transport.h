#pragma once

// How a KV-751 reaches its decoder: a command body as one frame over UDP,
// optionally waiting a short window for the decoder's echoes, or raw bytes
// (the reboot and reset frames). The UDP form binds to the network card on
// the decoder's subnet; the recording fake serves the demo device and tests.
#include "core/common/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace kelzo::kv751 {

// The decoder's UDP ports: window placements, closes and sync; stream
// binds; the binary reboot and reset frames.
struct Ip694Ports {
    static constexpr quint16 spec = 13003;
    static constexpr quint16 bind = 13000;
    static constexpr quint16 raw = 1180;
};

struct Ip694SendOutcome {
    bool ok = false;
    std::optional<QString> error;
    QList<Json> echoes;
    std::optional<QString> bindIp;
    bool listenedForEcho = false;

    bool heardEcho() const { return !echoes.isEmpty(); }
};

// What every decoder operation answers; the screens show `message` as it is.
struct Ip694OpsResult {
    bool ok = false;
    QString message;
    // Part of the operation reached the decoder before it failed.
    bool partial = false;
    int batchesSent = 0;
    int phases = 0;

    static Ip694OpsResult success(const QString &message) { return {true, message, false, 0, 0}; }
    static Ip694OpsResult failure(const QString &message) { return {false, message, false, 0, 0}; }
};

class Ip694EndpointTransport
{
public:
    virtual ~Ip694EndpointTransport() = default;
    // Never throws: a failure comes back as an outcome that is not ok.
    virtual QCoro::Task<Ip694SendOutcome> sendZuze(Json body, QString host, quint16 port, bool listenForEcho = false) = 0;
    // Raw frames always go to UDP 1180, whatever port is named.
    virtual QCoro::Task<Ip694SendOutcome> sendRaw(QByteArray bytes, QString host, quint16 port = 1180) = 0;
};

class Ip694UdpEndpointTransport : public Ip694EndpointTransport
{
public:
    // The local address to send from for a decoder, none for the system's
    // choice; may throw (the send then goes unbound).
    using BindResolver = std::function<QCoro::Task<std::optional<QString>>(QString host)>;

    explicit Ip694UdpEndpointTransport(BindResolver resolver, std::chrono::milliseconds echoWindow = std::chrono::milliseconds(280));

    QCoro::Task<Ip694SendOutcome> sendZuze(Json body, QString host, quint16 port, bool listenForEcho = false) override;
    QCoro::Task<Ip694SendOutcome> sendRaw(QByteArray bytes, QString host, quint16 port = 1180) override;
    // The subnet key a host's bind address is kept under: "169.254.", its
    // /24 prefix, or "*".
    static QString bindKeyOf(const QString &host);
    // How often the resolver was asked, for tests.
    int resolverCalls() const { return m_resolverCalls; }

private:
    QCoro::Task<std::optional<QString>> resolveBind(QString host);

    BindResolver m_resolver;
    std::chrono::milliseconds m_echoWindow;
    QHash<QString, std::optional<QString>> m_bindCache;
    int m_resolverCalls = 0;
};

class FakeIp694EndpointTransport : public Ip694EndpointTransport
{
public:
    struct SentCommand {
        Json body;
        QString host;
        quint16 port = 0;
    };
    struct RawSend {
        QByteArray bytes;
        QString host;
        quint16 port = 0;
    };

    QCoro::Task<Ip694SendOutcome> sendZuze(Json body, QString host, quint16 port, bool listenForEcho = false) override;
    QCoro::Task<Ip694SendOutcome> sendRaw(QByteArray bytes, QString host, quint16 port = 1180) override;

    QList<SentCommand> sent;
    QList<RawSend> rawSends;
    // The echoes of the next command send, then empty again.
    QList<Json> scriptedReplies;
};

} // namespace kelzo::kv751
