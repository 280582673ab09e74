#include "core/devices/kv627/telnet_exchange.h"

#include "core/common/tcp_turns.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <QTcpSocket>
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
    case TelnetExchangeResult::End::recognised:
        return QStringLiteral("recognised");
    case TelnetExchangeResult::End::quiet:
        return QStringLiteral("completed by buffer timer");
    case TelnetExchangeResult::End::closed:
        return QStringLiteral("completed by onDone");
    case TelnetExchangeResult::End::timedOut:
        return QStringLiteral("timeout");
    case TelnetExchangeResult::End::streamError:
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
    co_return co_await telnetExchangeOn(std::make_unique<QTcpSocket>(), std::move(ip), port, std::move(bytes),
                                        std::move(options));
}

QCoro::Task<TelnetExchangeResult> telnetExchangeOn(std::unique_ptr<QTcpSocket> socket, QString ip, quint16 port,
                                                   QByteArray bytes, TelnetExchangeOptions options)
{
    const QString where = QStringLiteral("telnet %1 %2:%3").arg(options.label, ip).arg(port);
    TcpTurns turns(std::move(socket));
    if (const std::optional<QString> cause = co_await turns.connectTo(ip, port, options.connectTimeout)) {
        qInfo().noquote() << where + QStringLiteral(" failed (") + *cause + QStringLiteral(")");
        throw KelzoException(QStringLiteral("Failed to send data after 1 attempts: ") + *cause);
    }

    TelnetExchangeResult result;
    std::optional<QString> answer;
    TcpTurns::Rule rule;
    // The console has no first-answer time of its own: the reply time-out covers both.
    rule.firstReply = options.replyTimeout;
    rule.limit = options.replyTimeout;
    rule.latestPlanWins = true;
    rule.onRead = [&](const QByteArray &, const QByteArray &all) -> std::optional<std::chrono::milliseconds> {
        result.received = QString::fromUtf8(QByteArrayView(all).first(wholeCharacters(all)));
        if (options.recognise)
            if ((answer = options.recognise(result.received)))
                return std::chrono::milliseconds(0);
        return options.quiet;
    };
    const TcpTurns::Turn turn = co_await turns.exchange(bytes, rule);
    const QString wholeText = QString::fromUtf8(turn.received);
    switch (turn.end) {
    case TcpTurns::End::ended:
        result.end = answer ? TelnetExchangeResult::End::recognised : TelnetExchangeResult::End::quiet;
        result.text = answer ? *answer : wholeText;
        break;
    case TcpTurns::End::closed:
        result.end = TelnetExchangeResult::End::closed;
        result.text = wholeText;
        break;
    case TcpTurns::End::failed:
        result.end = TelnetExchangeResult::End::streamError;
        result.text = QStringLiteral("Error: ") + turn.error;
        break;
    case TcpTurns::End::silent:
    case TcpTurns::End::outOfTime:
        qInfo().noquote() << where + QStringLiteral(" timeout after %1 ms").arg(options.replyTimeout.count());
        result.end = TelnetExchangeResult::End::timedOut;
        result.text = QStringLiteral("Timeout");
        break;
    }

    const bool endedByUs = result.end == TelnetExchangeResult::End::timedOut || result.end == TelnetExchangeResult::End::quiet;
    if (endedByUs) {
        // Nothing more is wanted from this connection.
        turns.abort();
    } else if (!co_await turns.close()) {
        qInfo().noquote() << where + QStringLiteral(": Error during socket close or timeout: the close did not finish within 1 s");
    }
    qInfo().noquote() << where + QStringLiteral(" ") + telnetEndName(result.end);
    co_return result;
}

} // namespace kelzo::kv627
