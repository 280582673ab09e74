/*
 * Receives on three UDP sockets bound to one random loopback address. Datagrams on 13003 and 13000
 * go through readPending(), which decodes and logs them and lets answer() reply as echo says at
 * that moment; those on 1180 are logged as raw bytes and get no reply. A fourth socket on the next
 * address exists only to send echoes from the wrong place. Log times count from the successful
 * listen().
 */
#include "peers/kv751/fake_ip694_decoder.h"

#include "core/devices/ip694/zuze_codec.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTimer>

namespace kelzo::test {

using ip694::ZuzeCodec;

QString FakeIp694Decoder::Command::cmd() const
{
    return body.contains("cmd") ? QString::fromStdString(body.at("cmd").get<std::string>()) : QString();
}

int FakeIp694Decoder::Command::cmdId() const
{
    return body.contains("cmd id") ? body.at("cmd id").get<int>() : 0;
}

// Flattens the windows of all channels into one list. Windows without a handle are skipped, and a
// command without channels gives an empty list.
QList<qint64> FakeIp694Decoder::Command::handles() const
{
    QList<qint64> out;
    if (!body.contains("video channels"))
        return out;
    for (const Json &channel : body.at("video channels"))
        for (const Json &window : channel.value("wnds", Json::array()))
            if (window.contains("handle"))
                out << window.at("handle").get<qint64>();
    return out;
}

FakeIp694Decoder::FakeIp694Decoder() = default;
FakeIp694Decoder::~FakeIp694Decoder() = default;

bool FakeIp694Decoder::listen()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Upper bounds are exclusive, so the last byte is at most 249 and host + 1 below stays
        // within the same third byte.
        const quint32 host = (127u << 24) | (QRandomGenerator::global()->bounded(64u, 250u) << 16)
                             | (QRandomGenerator::global()->bounded(1u, 250u) << 8)
                             | QRandomGenerator::global()->bounded(2u, 250u);
        const QHostAddress address(host);
        auto spec = std::make_unique<QUdpSocket>();
        auto bind = std::make_unique<QUdpSocket>();
        auto raw = std::make_unique<QUdpSocket>();
        auto elsewhere = std::make_unique<QUdpSocket>();
        // All four must bind before any becomes a member. A failed attempt drops its sockets on
        // continue, which frees their ports for the next try.
        if (!spec->bind(address, 13003) || !bind->bind(address, 13000) || !raw->bind(address, 1180)
            || !elsewhere->bind(QHostAddress(host + 1), 0))
            continue;
        m_address = address;
        m_spec = std::move(spec);
        m_bind = std::move(bind);
        m_raw = std::move(raw);
        m_elsewhere = std::move(elsewhere);
        m_clock.start();
        connect(m_spec.get(), &QUdpSocket::readyRead, this, [this] { readPending(m_spec.get(), 13003); });
        connect(m_bind.get(), &QUdpSocket::readyRead, this, [this] { readPending(m_bind.get(), 13000); });
        connect(m_raw.get(), &QUdpSocket::readyRead, this, [this] {
            while (m_raw->hasPendingDatagrams())
                raws << Raw{m_raw->receiveDatagram().data(), m_clock.elapsed()};
        });
        return true;
    }
    return false;
}

void FakeIp694Decoder::readPending(QUdpSocket *socket, quint16 port)
{
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        const std::optional<Json> body = ZuzeCodec::tryDecode(datagram.data());
        // Datagrams that do not decode are neither logged nor echoed.
        if (!body)
            continue;
        Command command{port, *body, m_clock.elapsed()};
        // Logged before the reply goes out, so a test that has seen the echo finds the command in
        // the log.
        commands << command;
        answer(socket, datagram.senderAddress(), quint16(datagram.senderPort()), command.cmd());
    }
}

void FakeIp694Decoder::answer(QUdpSocket *socket, const QHostAddress &to, quint16 toPort, const QString &cmd)
{
    const QByteArray frame = ZuzeCodec::encode(Json{{"cmd", cmd}, {"result", 0}});
    switch (echo) {
    case Echo::Never:
        return;
    case Echo::Immediately:
        socket->writeDatagram(frame, to, toPort);
        return;
    case Echo::WithStatus:
        socket->writeDatagram(ZuzeCodec::encode(Json{{"cmd", cmd + QStringLiteral(" ok")}, {"result", 0}}), to, toPort);
        return;
    case Echo::FromElsewhere:
        m_elsewhere->writeDatagram(frame, to, toPort);
        return;
    case Echo::Late:
        // Everything is captured by value because the datagram is gone when the timer fires.
        // Passing this as context cancels the echo if the decoder is destroyed first.
        QTimer::singleShot(lateEchoMs, this, [socket, frame, to, toPort] { socket->writeDatagram(frame, to, toPort); });
        return;
    }
}

QStringList FakeIp694Decoder::summary() const
{
    QStringList out;
    // A command with id 5 and two window handles reads "5:2"; one without an id shows 0.
    for (const Command &c : commands)
        out << QStringLiteral("%1:%2").arg(c.cmdId()).arg(c.handles().size());
    return out;
}

} // namespace kelzo::test
