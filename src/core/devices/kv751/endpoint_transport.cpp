/*
 * Sends command bodies and raw bytes to a decoder over UDP and reports how each send went as an
 * outcome. Both real send paths first ask resolveBind for a local address; it keeps the resolver's
 * answers per subnet key, so hosts with the same key share one answer. When echoes are wanted, the
 * send collects replies for the echo window and keeps those that come from the decoder and fit the
 * command. The fake at the end touches no network: it records what was sent and answers from a
 * script.
 */
#include "core/devices/kv751/endpoint_transport.h"

#include "core/common/error_text.h"
#include "core/common/udp_sender.h"
#include "core/devices/ip694/local_ipv4.h"
#include "core/devices/ip694/zuze_codec.h"

#include <QDebug>
#include <QHostAddress>

namespace kelzo::kv751 {

using ip694::ZuzeCodec;

namespace {

// The "?" also serves as the marker for a body without a readable command name; sendZuze compares
// against it, so the two must change together.
QString commandLabel(const Json &body)
{
    if (body.is_object() && body.contains("cmd") && body.at("cmd").is_string())
        return QString::fromStdString(body.at("cmd").get<std::string>());
    return QStringLiteral("?");
}

// The same host, however the address is written.
bool sameHost(const QString &sender, const QString &host)
{
    const QHostAddress a(sender);
    const QHostAddress b(host.trimmed());
    if (!a.isNull() && !b.isNull())
        return a.isEqual(b, QHostAddress::TolerantConversion);
    return sender == host.trimmed();
}

} // namespace

Ip694UdpEndpointTransport::Ip694UdpEndpointTransport(BindResolver resolver, std::chrono::milliseconds echoWindow)
    : m_resolver(std::move(resolver)), m_echoWindow(echoWindow)
{
}

QString Ip694UdpEndpointTransport::bindKeyOf(const QString &host)
{
    return ip694::LocalIpv4::bindPrefixForRemoteHost(host).value_or(QStringLiteral("*"));
}

// The resolver's "none" is cached like an address, which is why the lookup tests contains() and
// not the value. A resolver that throws leaves no entry, so the next send for that subnet asks
// again. The entry is written only after the await, so two overlapping sends to a new subnet can
// both ask.
QCoro::Task<std::optional<QString>> Ip694UdpEndpointTransport::resolveBind(QString host)
{
    const QString key = bindKeyOf(host);
    if (m_bindCache.contains(key))
        co_return m_bindCache.value(key);
    if (!m_resolver)
        co_return std::nullopt;
    // Counted before the await, so lookups that throw are counted as well.
    ++m_resolverCalls;
    try {
        const std::optional<QString> bind = co_await m_resolver(host);
        m_bindCache.insert(key, bind);
        co_return bind;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("Ip694Wire: bind resolve failed: ") + errorText(e);
    }
    co_return std::nullopt;
}

QCoro::Task<Ip694SendOutcome> Ip694UdpEndpointTransport::sendZuze(Json body, QString host, quint16 port, bool listenForEcho)
{
    const QByteArray frame = ZuzeCodec::encode(body);
    const QString label = commandLabel(body);
    const std::optional<QString> bind = co_await resolveBind(host);
    const QString target = QStringLiteral("%1:%2").arg(host).arg(port);
    qInfo().noquote() << QStringLiteral("Ip694Wire → %1 cmd=%2 bind=%3 echoWait=%4")
                             .arg(target, label, bind.value_or(QStringLiteral("any")),
                                  listenForEcho ? QStringLiteral("true") : QStringLiteral("false"));
    Ip694SendOutcome outcome;
    // Set before the send, so a failed outcome still tells which local address was used.
    outcome.bindIp = bind;
    outcome.listenedForEcho = listenForEcho;
    if (listenForEcho) {
        UdpListenOptions options;
        options.host = host;
        options.broadcast = false;
        const QList<UdpReply> replies =
            co_await sendAndListenUDPFrom(port, frame, bind.value_or(QString()), m_echoWindow, options);
        QStringList commands;
        for (const UdpReply &reply : replies) {
            // Only the decoder's own answers count as its echo, and only to
            // this command when the answer names one.
            if (!sameHost(reply.sender, host))
                continue;
            // Replies that do not decode are passed over. A decoded reply without a command name
            // is kept as an echo but left out of the logged names.
            if (const std::optional<Json> echo = ZuzeCodec::tryDecode(reply.data)) {
                const QString cmd = commandLabel(*echo);
                if (cmd != QLatin1String("?") && !ZuzeCodec::echoes(cmd, label))
                    continue;
                outcome.echoes.append(*echo);
                if (cmd != QLatin1String("?") && !cmd.isEmpty())
                    commands << cmd;
            }
        }
        QString line = QStringLiteral("Ip694Wire ← %1 cmd=%2 echoes=%3").arg(target, label).arg(outcome.echoes.size());
        if (!commands.isEmpty())
            line += QStringLiteral(" [") + commands.join(QStringLiteral(", ")) + u']';
        if (outcome.echoes.isEmpty())
            line += QStringLiteral(" (NO ECHO — send may not have reached unit)");
        qInfo().noquote() << line;
        // Silence is not a failure here: ok stays true with zero echoes, and callers learn of it
        // through heardEcho() together with listenedForEcho.
        outcome.ok = true;
        co_return outcome;
    }
    // Without an echo wait, ok means only that sendUDP finished without throwing; it says nothing
    // about arrival at the decoder.
    try {
        co_await sendUDP(port, frame, host, bind.value_or(QString()));
        qInfo().noquote() << QStringLiteral("Ip694Wire ← %1 cmd=%2 sent (no echo wait)").arg(target, label);
        outcome.ok = true;
    } catch (const std::exception &e) {
        outcome.error = errorText(e);
        qInfo().noquote() << QStringLiteral("Ip694Wire ✗ %1 cmd=%2 error=%3").arg(target, label, *outcome.error);
    }
    co_return outcome;
}

// The outcome keeps listenedForEcho false, so WireNotes::note takes at most the network card from
// a raw send and never marks it as unechoed.
QCoro::Task<Ip694SendOutcome> Ip694UdpEndpointTransport::sendRaw(QByteArray bytes, QString host, quint16)
{
    const std::optional<QString> bind = co_await resolveBind(host);
    const QString target = QStringLiteral("%1:%2").arg(host).arg(Ip694Ports::raw);
    qInfo().noquote() << QStringLiteral("Ip694Wire raw → %1 len=%2 bind=%3")
                             .arg(target)
                             .arg(bytes.size())
                             .arg(bind.value_or(QStringLiteral("any")));
    Ip694SendOutcome outcome;
    outcome.bindIp = bind;
    try {
        co_await sendUDP(Ip694Ports::raw, bytes, host, bind.value_or(QString()));
        outcome.ok = true;
    } catch (const std::exception &e) {
        outcome.error = errorText(e);
        qInfo().noquote() << QStringLiteral("Ip694Wire raw ✗ %1 error=%2").arg(target, *outcome.error);
    }
    co_return outcome;
}

QCoro::Task<Ip694SendOutcome> FakeIp694EndpointTransport::sendZuze(Json body, QString host, quint16 port, bool listenForEcho)
{
    sent.append(SentCommand{body, host, port});
    Ip694SendOutcome outcome;
    outcome.ok = true;
    outcome.listenedForEcho = listenForEcho;
    // The exchange empties the script in the same step, even when the caller does not listen, so
    // one script serves exactly one command send. A listening send without a script gets one
    // made-up echo, so that heardEcho() is true by default.
    outcome.echoes = std::exchange(scriptedReplies, {});
    if (listenForEcho && outcome.echoes.isEmpty())
        outcome.echoes.append(Json{{"cmd", "fake-echo"}});
    co_return outcome;
}

QCoro::Task<Ip694SendOutcome> FakeIp694EndpointTransport::sendRaw(QByteArray bytes, QString host, quint16)
{
    // Records the fixed raw port, as the real transport uses it, and leaves scriptedReplies for
    // the next command send.
    rawSends.append(RawSend{bytes, host, Ip694Ports::raw});
    Ip694SendOutcome outcome;
    outcome.ok = true;
    co_return outcome;
}

} // namespace kelzo::kv751
