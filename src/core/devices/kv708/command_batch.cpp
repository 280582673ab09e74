#include "core/devices/kv708/command_batch.h"

#include "core/common/line_assembler.h"
#include "core/common/signal_latch.h"
#include "core/common/tcp_sender.h"
#include "core/data/device_item.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <optional>

namespace kelzo::kv708 {

namespace {

void batchLog(const QString &line)
{
    qInfo().noquote() << QStringLiteral("KV708: ") + line;
}

bool isLoginCommand(const QString &command)
{
    return command.startsWith(QStringLiteral("login"));
}

// How a command is named in messages: the login line never shows its code.
QString commandName(const QString &command)
{
    return isLoginCommand(command) ? QStringLiteral("login") : command;
}

bool isNoise(const QString &line)
{
    return line.isEmpty() || line.startsWith(QLatin1Char('+'));
}

enum class ReplyEnd { Open, Complete, Silent, Closed, Failed, OutOfTime };

// The reply being collected for one command.
struct Collector
{
    QString command;
    bool login = false;
    bool sawData = false;
    QStringList lines;
    ReplyEnd end = ReplyEnd::Open;
    SignalLatch done;

    void finish(ReplyEnd how)
    {
        if (end != ReplyEnd::Open)
            return;
        end = how;
        done.release();
    }
    void take(const QStringList &fresh)
    {
        for (const QString &line : fresh)
            if (!isNoise(line))
                lines << line;
    }
};

} // namespace

QCoro::Task<Json> tcpList(QStringList commands, QString host, quint16 port, BatchTiming timing)
{
    Json result = Json::array();
    if (host == kDemoAddress)
        co_return result;
    for (QString &command : commands) {
        if (!command.endsWith(QLatin1Char('\n')))
            command += QLatin1Char('\n');
        const QStringView body = QStringView(command).chopped(1);
        if (body.contains(QLatin1Char('\n')) || body.contains(QLatin1Char('\r'))) {
            const QString why = QStringLiteral("The command \"%1\" holds a line break, which the unit would take for a "
                                               "second command; nothing was sent. For the login line: edit the "
                                               "device and enter its password again.")
                                    .arg(commandName(body.toString().section(QLatin1Char('\n'), 0, 0)));
            batchLog(QStringLiteral("tcpList error: ") + why);
            throw BatchError(why);
        }
    }

    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!co_await qCoro(socket).waitForConnected(std::chrono::milliseconds(timing.connect_ms))) {
        const QString why = QStringLiteral("The presentation system at %1 did not accept a connection on port %2 "
                                           "within %3 s (%4). Check that it is on and that its address is right.")
                                .arg(host)
                                .arg(port)
                                .arg(timing.connect_ms / 1000.0)
                                .arg(socket.errorString());
        batchLog(QStringLiteral("tcpList error: ") + why);
        socket.abort();
        throw BatchError(why);
    }

    LineAssembler assembler;
    std::unique_ptr<Collector> current;
    QString socketError;
    QTimer endTimer;
    endTimer.setSingleShot(true);
    QTimer silenceTimer;
    silenceTimer.setSingleShot(true);
    QElapsedTimer elapsed;
    elapsed.start();

    QObject context;
    QObject::connect(&endTimer, &QTimer::timeout, &context, [&] {
        if (current)
            current->finish(ReplyEnd::Complete);
    });
    QObject::connect(&silenceTimer, &QTimer::timeout, &context, [&] {
        if (current)
            current->finish(current->sawData ? ReplyEnd::Complete : ReplyEnd::Silent);
    });
    // The reply ends at the earliest end any of its reads scheduled.
    const auto scheduleEnd = [&](int ms) {
        if (!endTimer.isActive() || endTimer.remainingTime() > ms)
            endTimer.start(ms);
    };
    const auto onData = [&] {
        const QByteArray chunk = socket.readAll();
        if (chunk.isEmpty() || !current || current->end != ReplyEnd::Open)
            return;
        current->sawData = true;
        silenceTimer.stop();
        current->take(assembler.feed(chunk));
        if (current->login && current->lines.contains(QStringLiteral("OK"))) {
            scheduleEnd(timing.loginSettle_ms);
        } else {
            if (!current->login)
                current->lines.removeAll(QStringLiteral("OK"));
            scheduleEnd(timing.replyQuiet_ms);
        }
    };
    QObject::connect(&socket, &QTcpSocket::readyRead, &context, onData);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &context, [&](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            if (current)
                current->finish(ReplyEnd::Closed);
            return;
        }
        socketError = socket.errorString();
        batchLog(QStringLiteral("Socket error: ") + socketError);
        if (current)
            current->finish(ReplyEnd::Failed);
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &context, [&] {
        if (current)
            current->finish(ReplyEnd::Closed);
    });

    QString failure;
    for (qsizetype i = 0; i < commands.size() && failure.isEmpty(); ++i) {
        const QString &command = commands.at(i);
        const QString name = commandName(command.chopped(1));
        current = std::make_unique<Collector>();
        current->command = command.chopped(1);
        current->login = isLoginCommand(command);
        const qint64 left_ms = timing.batch_ms - elapsed.elapsed();
        if (left_ms <= 0) {
            failure = QStringLiteral("The presentation system at %1 took longer than %2 s for the commands; \"%3\" "
                                     "was not sent. Try again; if it keeps happening, restart the unit.")
                          .arg(host)
                          .arg(timing.batch_ms / 1000)
                          .arg(name);
            break;
        }
        if (socket.state() != QAbstractSocket::ConnectedState) {
            failure = QStringLiteral("The presentation system at %1 closed the connection before \"%2\" was sent. "
                                     "Try again; if it keeps happening, restart the unit.")
                          .arg(host, name);
            break;
        }
        socket.write(command.toUtf8());
        silenceTimer.start(int(std::min<qint64>(timing.firstReply_ms, left_ms)));
        QTimer batchEnd;
        batchEnd.setSingleShot(true);
        QObject::connect(&batchEnd, &QTimer::timeout, &context, [&] {
            if (current)
                current->finish(current->sawData ? ReplyEnd::Complete : ReplyEnd::OutOfTime);
        });
        batchEnd.start(int(left_ms));
        if (socket.bytesAvailable() > 0)
            onData();
        if (current->end == ReplyEnd::Open)
            co_await qCoro(&current->done, &SignalLatch::released);
        batchEnd.stop();
        endTimer.stop();
        silenceTimer.stop();

        const bool last = i == commands.size() - 1;
        switch (current->end) {
        case ReplyEnd::Complete:
            break;
        case ReplyEnd::Closed:
            if (!current->sawData)
                failure = QStringLiteral("The presentation system at %1 closed the connection without answering "
                                         "\"%2\". Check its login code (the device's password), then try again.")
                              .arg(host, name);
            else if (!last)
                failure = QStringLiteral("The presentation system at %1 closed the connection after \"%2\"; the "
                                         "commands after it were not sent. Try again.")
                              .arg(host, name);
            break;
        case ReplyEnd::Silent:
            failure = QStringLiteral("The presentation system at %1 did not answer \"%2\" within %3 s. Check that "
                                     "it is on and reachable, then try again.")
                          .arg(host, name)
                          .arg(timing.firstReply_ms / 1000.0);
            break;
        case ReplyEnd::OutOfTime:
            failure = QStringLiteral("The presentation system at %1 took longer than %2 s for the commands. Try "
                                     "again; if it keeps happening, restart the unit.")
                          .arg(host)
                          .arg(timing.batch_ms / 1000);
            break;
        case ReplyEnd::Failed:
            failure = QStringLiteral("The connection to the presentation system at %1 failed during \"%2\": %3. "
                                     "Try again.")
                          .arg(host, name, socketError);
            break;
        case ReplyEnd::Open:
            break;
        }
        if (!failure.isEmpty())
            break;
        if (last || current->end == ReplyEnd::Closed) {
            // Nothing more will come: an unfinished last line still counts.
            if (const std::optional<QString> tail = assembler.finish())
                current->take({*tail});
            if (!current->login)
                current->lines.removeAll(QStringLiteral("OK"));
        }
        result.push_back(Json{{current->command.toStdString(), current->lines}});
    }
    current.reset();
    QObject::disconnect(&socket, nullptr, &context, nullptr);
    co_await closeSocket(&socket);
    if (!failure.isEmpty()) {
        batchLog(QStringLiteral("tcpList error: ") + failure);
        throw BatchError(failure);
    }
    co_return result;
}

} // namespace kelzo::kv708
