#include "core/devices/kv627/telnet_exchange.h"

#include "core/common/signal_latch.h"
#include "core/common/tcp_sender.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace kelzo::kv627 {

namespace {

// How many bytes hold whole characters: a character the last read cut short
// waits for the next one. Everything is decoded again on each read, since a
// decoder carried across reads loses the byte after one that is not UTF-8.
qsizetype wholeCharacters(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const uchar byte = uchar(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? size - back : size;
    }
    return size;
}

} // namespace

QString telnetEndName(TelnetExchangeResult::End end)
{
    switch (end) {
    case TelnetExchangeResult::End::Recognised:
        return QStringLiteral("recognised");
    case TelnetExchangeResult::End::Quiet:
        return QStringLiteral("completed by buffer timer");
    case TelnetExchangeResult::End::Closed:
        return QStringLiteral("completed by onDone");
    case TelnetExchangeResult::End::TimedOut:
        return QStringLiteral("timeout");
    case TelnetExchangeResult::End::StreamError:
        return QStringLiteral("stream error");
    }
    return {};
}

QByteArray telnetLine(const QString &text)
{
    QByteArray bytes("\r\n");
    bytes.reserve(text.size() + 4);
    for (const QChar c : text)
        bytes += char(c.unicode() & 0xFF);
    bytes += "\r\n";
    return bytes;
}

QCoro::Task<TelnetExchangeResult> telnetExchange(QString ip, quint16 port, QByteArray bytes, TelnetExchangeOptions options)
{
    const QString where = QStringLiteral("telnet %1 %2:%3").arg(options.label, ip).arg(port);
    const auto failed = [&](const QString &cause) {
        qInfo().noquote() << where + QStringLiteral(" failed (") + cause + QStringLiteral(")");
        return KelzoException(QStringLiteral("Failed to send data after 1 attempts: ") + cause);
    };

    QTcpSocket socket;
    socket.connectToHost(ip, port);
    if (!co_await qCoro(socket).waitForConnected(options.connectTimeout)) {
        const QString cause = socket.state() == QAbstractSocket::UnconnectedState ? socket.errorString()
                                                                                  : QStringLiteral("no connection within %1 ms").arg(options.connectTimeout.count());
        socket.abort();
        throw failed(cause);
    }
    if (socket.write(bytes) != bytes.size()) {
        const QString cause = socket.errorString();
        socket.abort();
        throw failed(cause);
    }
    socket.flush();

    SignalLatch done;
    TelnetExchangeResult result;
    QByteArray receivedBytes;
    QTimer quietTimer;
    quietTimer.setSingleShot(true);
    QTimer replyTimer;
    replyTimer.setSingleShot(true);
    const auto finish = [&](TelnetExchangeResult::End end, QString text) {
        if (done.isReleased())
            return;
        result.end = end;
        result.text = std::move(text);
        done.release();
    };
    const auto wholeText = [&] { return QString::fromUtf8(receivedBytes); };

    const auto onData = [&] {
        const QByteArray chunk = socket.readAll();
        if (chunk.isEmpty() || done.isReleased())
            return;
        receivedBytes += chunk;
        result.received = QString::fromUtf8(QByteArrayView(receivedBytes).first(wholeCharacters(receivedBytes)));
        if (options.recognise) {
            if (std::optional<QString> answer = options.recognise(result.received)) {
                finish(TelnetExchangeResult::End::Recognised, *answer);
                return;
            }
        }
        quietTimer.start(options.quiet);
    };
    QObject::connect(&socket, &QTcpSocket::readyRead, &done, onData);
    QObject::connect(&socket, &QTcpSocket::disconnected, &done, [&] {
        quietTimer.stop();
        onData();
        finish(TelnetExchangeResult::End::Closed, wholeText());
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &done, [&](QAbstractSocket::SocketError error) {
        quietTimer.stop();
        if (error == QAbstractSocket::RemoteHostClosedError) {
            onData();
            finish(TelnetExchangeResult::End::Closed, wholeText());
            return;
        }
        finish(TelnetExchangeResult::End::StreamError, QStringLiteral("Error: ") + socket.errorString());
    });
    QObject::connect(&quietTimer, &QTimer::timeout, &done, [&] { finish(TelnetExchangeResult::End::Quiet, wholeText()); });
    QObject::connect(&replyTimer, &QTimer::timeout, &done, [&] {
        qInfo().noquote() << where + QStringLiteral(" timeout after %1 ms").arg(options.replyTimeout.count());
        finish(TelnetExchangeResult::End::TimedOut, QStringLiteral("Timeout"));
    });
    replyTimer.start(options.replyTimeout);
    if (socket.bytesAvailable() > 0)
        onData();
    if (!done.isReleased())
        co_await qCoro(&done, &SignalLatch::released);
    quietTimer.stop();
    replyTimer.stop();
    QObject::disconnect(&socket, nullptr, &done, nullptr);

    const bool endedByUs = result.end == TelnetExchangeResult::End::TimedOut || result.end == TelnetExchangeResult::End::Quiet;
    if (endedByUs) {
        // Nothing more is wanted from this connection.
        socket.abort();
    } else if (!co_await closeSocket(&socket)) {
        qInfo().noquote() << where + QStringLiteral(": Error during socket close or timeout: the close did not finish within 1 s");
    }
    qInfo().noquote() << where + QStringLiteral(" ") + telnetEndName(result.end);
    co_return result;
}

} // namespace kelzo::kv627
