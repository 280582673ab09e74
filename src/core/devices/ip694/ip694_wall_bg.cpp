#include "core/devices/ip694/ip694_wall_bg.h"

#include "core/common/error_text.h"
#include "core/devices/ip694/ip694_nv12.h"
#include "core/devices/ip694/ip694_schd_ack_reader.h"
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/devices/ip694/ip694_wall_bg_frames.h"
#include "platform/kelzo_exception.h"

#include "core/common/signal_latch.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <exception>
#include <memory>

namespace kelzo::ip694 {

namespace {

constexpr qsizetype kFirstWrite = 14460;
constexpr qsizetype kWriteSize = 14000;

void write(QTcpSocket &socket, const QByteArray &bytes)
{
    if (socket.write(bytes) != bytes.size())
        throw KelzoException(socket.errorString());
}

// Waits until the socket connects, writes, fails or closes, or the time runs out.
QCoro::Task<bool> socketEvent(QTcpSocket *socket, std::chrono::milliseconds timeout)
{
    SignalLatch latch;
    bool fired = false;
    const auto release = [&latch, &fired] {
        fired = true;
        latch.release();
    };
    QObject::connect(socket, &QTcpSocket::connected, &latch, release);
    QObject::connect(socket, &QTcpSocket::bytesWritten, &latch, release);
    QObject::connect(socket, &QTcpSocket::errorOccurred, &latch, release);
    QObject::connect(socket, &QTcpSocket::disconnected, &latch, release);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &latch, [&latch] { latch.release(); });
    timer.start(timeout);
    co_await qCoro(&latch, &SignalLatch::released);
    co_return fired;
}

QCoro::Task<void> flush(QTcpSocket *socket)
{
    while (socket->bytesToWrite() > 0) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            throw KelzoException(QStringLiteral("SCHD socket closed before ack"));
        const bool moved = co_await socketEvent(socket, Ip694SchdAckReader::kAckTimeout);
        if (!moved)
            throw KelzoException(QStringLiteral("Write to the decoder timed out"));
    }
}


QCoro::Task<void> connectTo(QTcpSocket *socket, QString host, std::chrono::milliseconds timeout)
{
    socket->connectToHost(host, ports::wallBackground);
    QDeadlineTimer connectBy(timeout);
    while (socket->state() != QAbstractSocket::ConnectedState && socket->state() != QAbstractSocket::UnconnectedState
           && !connectBy.hasExpired()) {
        const std::chrono::milliseconds left(connectBy.remainingTime());
        const bool fired = co_await socketEvent(socket, left);
        if (!fired)
            break;
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        const QString why = socket->error() == QAbstractSocket::UnknownSocketError
                                ? QStringLiteral("Connection to %1:%2 timed out").arg(host).arg(ports::wallBackground)
                                : socket->errorString();
        throw KelzoException(why);
    }
}

QCoro::Task<void> uploadPasses(QTcpSocket *s, Ip694SchdAckReader *r, QByteArray nv12,
                               std::function<void(const QString &)> progress)
{
    for (int pass = 1; pass <= 2; ++pass) {
        progress(QStringLiteral("Uploading background %1/2…").arg(pass));
        write(*s, Ip694WallBgFrames::open());
        co_await flush(s);
        co_await r->waitType(0x81);
        write(*s, Ip694WallBgFrames::announce());
        co_await flush(s);
        co_await r->waitType(0x83);
        write(*s, Ip694WallBgFrames::dataHeader(quint32(nv12.size())));
        write(*s, nv12.left(kFirstWrite));
        for (qsizetype at = kFirstWrite; at < nv12.size(); at += kWriteSize)
            write(*s, nv12.mid(at, kWriteSize));
        write(*s, Ip694WallBgFrames::trailer());
        co_await flush(s);
        co_await r->waitType(0x84);
        write(*s, Ip694WallBgFrames::end());
        co_await flush(s);
        co_await r->waitType(0x82);
        if (pass == 1) {
            progress(QStringLiteral("Committing flash…"));
            co_await QCoro::sleepFor(Ip694WallBg::kCommitPause);
        }
    }
}

} // namespace

QCoro::Task<Ip694WallBgResult> Ip694WallBg::pushNv12(std::optional<QString> bindLocalIp, QString decoderIp,
                                                    QByteArray nv12, std::function<void(const QString &)> onProgress)
{
    decoderIp = decoderIp.trimmed();
    if (decoderIp.isEmpty())
        co_return Ip694WallBgResult{false, QStringLiteral("Decoder IP required")};
    if (nv12.size() != Ip694Nv12::kNv12Bytes)
        co_return Ip694WallBgResult{false, QStringLiteral("NV12 size %1 ≠ %2").arg(nv12.size()).arg(Ip694Nv12::kNv12Bytes)};
    const std::function<void(const QString &)> progress = [onProgress](const QString &text) {
        if (onProgress)
            onProgress(text);
    };

    auto socket = std::make_unique<QTcpSocket>();
    auto reader = std::make_unique<Ip694SchdAckReader>();
    QString failure;
    try {
        progress(QStringLiteral("Connecting to %1:%2…").arg(decoderIp).arg(ports::wallBackground));
        const QString local = bindLocalIp.value_or(QString()).trimmed();
        if (!local.isEmpty() && !socket->bind(QHostAddress(local)))
            throw KelzoException(socket->errorString());
        co_await connectTo(socket.get(), decoderIp, kConnectTimeout);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QTcpSocket *s = socket.get();
        Ip694SchdAckReader *r = reader.get();
        QObject::connect(s, &QTcpSocket::readyRead, r, [s, r] { r->add(s->readAll()); });
        QObject::connect(s, &QTcpSocket::errorOccurred, r, [s, r] {
            if (s->error() != QAbstractSocket::RemoteHostClosedError)
                r->addError(s->errorString());
        });
        QObject::connect(s, &QTcpSocket::disconnected, r, [r] { r->close(); });
        co_await uploadPasses(s, r, nv12, progress);
        progress(QStringLiteral("Background ready"));
    } catch (const std::exception &e) {
        failure = errorText(e);
        if (failure.isEmpty())
            failure = QStringLiteral("Upload failed");
    }
    QObject::disconnect(socket.get(), nullptr, reader.get(), nullptr);
    socket->abort();
    if (!failure.isEmpty())
        co_return Ip694WallBgResult{false, failure};
    co_return Ip694WallBgResult{true, std::nullopt};
}

} // namespace kelzo::ip694
