/*
 * Sends a batch of line commands over a single TCP connection and returns the answers as a list,
 * one record per command. The whole list is checked before the connection opens; then each command
 * goes out only when the reply before it has ended. What arrives runs through one line assembler
 * into the collector of the current command, which drops the noise. A problem met after connecting
 * is kept as text, so that the connection can be closed before BatchError is thrown.
 */
#include "core/devices/kv708/command_batch.h"

#include "core/common/line_assembler.h"
#include "core/common/tcp_turns.h"

#include <QDebug>
#include <QElapsedTimer>
#include <optional>

namespace kelzo::kv708 {

namespace {

void batchLog(const QString &line)
{
    qInfo().noquote() << QStringLiteral("KV708: ") + line;
}

// Tests the prefix only, so it gives the same answer with or without the closing line feed.
bool isLoginCommand(const QString &command)
{
    return command.startsWith(QStringLiteral("login"));
}

// How a command is named in messages: the login line never shows its code.
QString commandName(const QString &command)
{
    return isLoginCommand(command) ? QStringLiteral("login") : command;
}

// The reply "+login", "OK" therefore comes out as just "OK", which is the line the login step
// waits for.
bool isNoise(const QString &line)
{
    return line.isEmpty() || line.startsWith(QLatin1Char('+'));
}

// The reply being collected for one command.
struct Collector
{
    QString command;
    bool login = false;
    QStringList lines;

    // Appends, because one reply may arrive in several reads and each read hands over only its own
    // finished lines.
    void take(const QStringList &fresh)
    {
        for (const QString &line : fresh)
            if (!isNoise(line))
                lines << line;
    }
};

} // namespace

QCoro::Task<Json> tcpList(QStringList commands, QString host, quint16 port, BatchTiming timing,
                          std::unique_ptr<QTcpSocket> socket)
{
    Json result = Json::array();
    for (QString &command : commands) {
        if (!command.endsWith(QLatin1Char('\n')))
            command += QLatin1Char('\n');
        const QStringView body = QStringView(command).chopped(1);
        // Runs over the whole list before connecting, so a bad third command also keeps the first
        // two from being sent. "volume 5\nmute on" is refused and named "volume 5"; a login line
        // with a break in its code is named just "login".
        if (body.contains(QLatin1Char('\n')) || body.contains(QLatin1Char('\r'))) {
            const QString why = QStringLiteral("The command \"%1\" holds a line break, which the unit would take for a "
                                               "second command; nothing was sent. For the login line: edit the "
                                               "device and enter its password again.")
                                    .arg(commandName(body.toString().section(QLatin1Char('\n'), 0, 0)));
            batchLog(QStringLiteral("tcpList error: ") + why);
            throw BatchError(why);
        }
    }

    TcpTurns turns(socket ? std::move(socket) : std::make_unique<QTcpSocket>());
    // The batch clock starts only after this step, so connecting has its own limit and uses up
    // none of batch_ms.
    if (const std::optional<QString> refused =
            co_await turns.connectTo(host, port, std::chrono::milliseconds(timing.connect_ms))) {
        const QString why = QStringLiteral("The presentation system at %1 did not accept a connection on port %2 "
                                           "within %3 s (%4). Check that it is on and that its address is right.")
                                .arg(host)
                                .arg(port)
                                .arg(timing.connect_ms / 1000.0)
                                .arg(*refused);
        batchLog(QStringLiteral("tcpList error: ") + why);
        throw BatchError(why);
    }

    // Lives outside the loop because it holds the unfinished end of a line between reads; a new
    // one per command would lose that piece.
    LineAssembler assembler;
    QElapsedTimer elapsed;
    elapsed.start();
    QString failure;
    for (qsizetype i = 0; i < commands.size() && failure.isEmpty(); ++i) {
        const QString &command = commands.at(i);
        const QString name = commandName(command.chopped(1));
        Collector current;
        current.command = command.chopped(1);
        current.login = isLoginCommand(command);
        // What is left of the batch's time also caps this command. With the default 20000 ms and
        // 18500 ms gone, 1500 ms remain, so the first reply gets 1500 ms instead of 3000.
        const qint64 left_ms = timing.batch_ms - elapsed.elapsed();
        if (left_ms <= 0) {
            failure = QStringLiteral("The presentation system at %1 took longer than %2 s for the commands; \"%3\" "
                                     "was not sent. Try again; if it keeps happening, restart the unit.")
                          .arg(host)
                          .arg(timing.batch_ms / 1000)
                          .arg(name);
            break;
        }
        if (!turns.isConnected()) {
            failure = QStringLiteral("The presentation system at %1 closed the connection before \"%2\" was sent. "
                                     "Try again; if it keeps happening, restart the unit.")
                          .arg(host, name);
            break;
        }
        TcpTurns::Rule rule;
        rule.firstReply = std::chrono::milliseconds(std::min<qint64>(timing.firstReply_ms, left_ms));
        rule.limit = std::chrono::milliseconds(left_ms);
        // The reply ends at the earliest end any of its reads planned.
        rule.latestPlanWins = false;
        rule.dropEarlier = true;
        // Each read plans an end for the reply and the earliest one stands. If "+login" arrives
        // first it plans 500 ms; an "OK" 50 ms later plans 100 ms, so the login ends at about 150
        // ms. For other commands the first read fixes the end, and later reads cannot push it
        // back. The references stay valid because the exchange is awaited within this same pass of
        // the loop.
        rule.onRead = [&](const QByteArray &chunk, const QByteArray &) -> std::optional<std::chrono::milliseconds> {
            current.take(assembler.feed(chunk));
            if (current.login && current.lines.contains(QStringLiteral("OK")))
                return std::chrono::milliseconds(timing.loginSettle_ms);
            // Only a line that is exactly "OK" goes; a reply line that merely contains it is kept.
            if (!current.login)
                current.lines.removeAll(QStringLiteral("OK"));
            return std::chrono::milliseconds(timing.replyQuiet_ms);
        };
        const TcpTurns::Turn turn = co_await turns.exchange(command.toUtf8(), rule);

        const bool last = i == commands.size() - 1;
        switch (turn.end) {
        case TcpTurns::End::ended:
            break;
        // A close after data on the last command is a normal end: the reply is complete and no
        // failure is set.
        case TcpTurns::End::closed:
            if (!turn.sawData())
                failure = QStringLiteral("The presentation system at %1 closed the connection without answering "
                                         "\"%2\". Check its login code (the device's password), then try again.")
                              .arg(host, name);
            else if (!last)
                failure = QStringLiteral("The presentation system at %1 closed the connection after \"%2\"; the "
                                         "commands after it were not sent. Try again.")
                              .arg(host, name);
            break;
        case TcpTurns::End::silent:
            failure = QStringLiteral("The presentation system at %1 did not answer \"%2\" within %3 s. Check that "
                                     "it is on and reachable, then try again.")
                          .arg(host, name)
                          .arg(timing.firstReply_ms / 1000.0);
            break;
        case TcpTurns::End::outOfTime:
            // What came before the batch's time ran out is the reply.
            if (!turn.sawData())
                failure = QStringLiteral("The presentation system at %1 took longer than %2 s for the commands. Try "
                                         "again; if it keeps happening, restart the unit.")
                              .arg(host)
                              .arg(timing.batch_ms / 1000);
            break;
        case TcpTurns::End::failed:
            batchLog(QStringLiteral("Socket error: ") + turn.error);
            failure = QStringLiteral("The connection to the presentation system at %1 failed during \"%2\": %3. "
                                     "Try again.")
                          .arg(host, name, turn.error);
            break;
        }
        // The breaks above leave only the switch; this one leaves the loop, before a failed
        // command can add a record.
        if (!failure.isEmpty())
            break;
        if (last || turn.end == TcpTurns::End::closed) {
            // Nothing more will come: an unfinished last line still counts.
            if (const std::optional<QString> tail = assembler.finish())
                current.take({*tail});
            // Needed a second time because the tail just taken may itself be an "OK" that came
            // without its line feed.
            if (!current.login)
                current.lines.removeAll(QStringLiteral("OK"));
        }
        // The key has no line feed, so "volume ?" gives the same key whether or not the caller
        // ended it with one.
        result.push_back(Json{{current.command.toStdString(), current.lines}});
    }
    // Reached on success and on failure alike, which is why the loop records its failures instead
    // of throwing them.
    co_await turns.close();
    if (!failure.isEmpty()) {
        batchLog(QStringLiteral("tcpList error: ") + failure);
        throw BatchError(failure);
    }
    co_return result;
}

} // namespace kelzo::kv708
