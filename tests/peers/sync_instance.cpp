/*
 * Input from stdin is cut into lines, and each parsed command goes to serve(), which awaits run()
 * and prints the answer. All commands share one AppContext, so "seed" fills the store that "push"
 * sends and that a peer's sync or layout changes. "start" has to come before a peer can reach this
 * process, and its answer carries the host, port and token that the peer's own commands need.
 * Failures travel as exceptions up to serve(), which turns them into an error answer.
 */
#include "peers/sync_instance.h"
#include "platform/platform_services.h"
#include "support/wait_task.h"

#include "core/data/device_data.h"
#include "core/sync/sync_merge.h"
#include "core/sync/sync_discovery.h"
#include "core/sync/sync_receive_server.h"
#include "core/sync/sync_sender.h"
#include "platform/app_paths.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace kelzo::test {

namespace {

using namespace kelzo::sync;

// The flush is needed because stdout is fully buffered when it is a pipe; without it the test
// would wait for an answer still held in the buffer.
void reply(Json answer)
{
    const QByteArray line = kSyncInstanceReply + toJsonBytes(answer) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// The payload is taken by value so that it lives in the coroutine across the await; the store is a
// reference and must outlive it. A single failed device is enough to report the whole sync as not
// applied.
QCoro::Task<SyncReceiveOutcome> applyReceived(DeviceData &store, SyncRequestPayload payload)
{
    const SyncApplyResult result = co_await applySyncedDevices(store, payload.devices, payload.operation);
    co_return SyncReceiveOutcome{false, !result.cancelled && result.failed == 0, result.toUserMessage()};
}

// Stores the pushed layout on the device the sender names.
QCoro::Task<Json> applyLayout(DeviceData &store, Json body)
{
    // A body without an id looks for -1 and so normally ends in the "no device" exception.
    const qint64 id = body.value("peer_device_id", qint64(-1));
    // The loop walks a copy, so a change to allDevices during the awaited update cannot invalidate
    // it.
    const QList<DeviceItem> devices = store.allDevices;
    for (DeviceItem d : devices) {
        if (d.id.get() != id)
            continue;
        d.layoutData = QString::fromUtf8(toJsonBytes(body.value("layout", Json::object())));
        if (!co_await store.updateDevice(d))
            throw KelzoException(QStringLiteral("layout not stored"));
        // receivedKeys counts only top-level keys: a body of peer_device_id and layout gives 2.
        co_return Json{{"matchedBy", "peerDeviceId"}, {"deviceId", id}, {"receivedKeys", body.size()}};
    }
    throw KelzoException(QStringLiteral("no device %1").arg(id));
}

Json storedDevices(const DeviceData &store)
{
    Json list = Json::array();
    for (const DeviceItem &d : store.allDevices)
        list.push_back(d.toMap());
    return list;
}

// Each branch returns its own fields without "ok", which serve() adds, and reports failure by
// throwing. The command is taken by value because it has to survive the awaits.
QCoro::Task<Json> run(AppContext &context, Json command)
{
    const QString cmd = jsonText(command, "cmd");
    if (cmd == QLatin1String("seed")) {
        QList<DeviceItem> items;
        for (const Json &map : command["devices"])
            items.append(DeviceItem::fromMap(map));
        co_await context.devices().insertDevices(items);
        co_return Json{{"devices", storedDevices(context.devices())}};
    }
    if (cmd == QLatin1String("start")) {
        SyncReceiveServer &receiver = context.syncReceiver();
        DeviceData &store = context.devices();
        // The lambdas are plain functions that call a coroutine and pass the store on as an
        // argument, so a running coroutine does not depend on the lambda's captures staying alive.
        const SyncHandler onSync = [&store](SyncRequestPayload payload) { return applyReceived(store, std::move(payload)); };
        const PortableLayoutHandler onLayout = [&store](Json body) { return applyLayout(store, std::move(body)); };
        // The receiver starts before the discovery responder, so a peer that discovers this
        // instance finds the port already open.
        if (!receiver.start(kReceivePort, onSync, onLayout, QStringLiteral("ui")))
            throw KelzoException(QStringLiteral("receive server did not start"));
        const QString host = resolveLocalSyncNetworkInfo(context.platform()).primaryIpv4.value_or(QString());
        if (!context.syncDiscovery().start(host, kReceivePort))
            throw KelzoException(QStringLiteral("discovery responder did not start"));
        co_return Json{{"host", host}, {"port", int(kReceivePort)}, {"token", receiver.token().value_or(QString())}};
    }
    if (cmd == QLatin1String("scan")) {
        const QList<SyncRecipient> found = co_await scanForRecipients(std::chrono::milliseconds(1500), 5);
        Json list = Json::array();
        for (const SyncRecipient &r : found)
            list.push_back(r.toString());
        co_return Json{{"recipients", list}};
    }
    if (cmd == QLatin1String("push")) {
        QList<Json> devices;
        for (const Json &d : storedDevices(context.devices()))
            devices.append(d);
        SyncSendOptions options;
        options.syncToken = jsonText(command, "token");
        options.senderName = QStringLiteral("instance");
        const SyncReceiveOutcome outcome = co_await sendConfigTo(
            context.http(), jsonText(command, "host"), command.value("port", 0), devices, SyncPayloadFormat::modern,
            syncOperationFromWire(jsonText(command, "operation")), options);
        // "ok" only says that the push ran to its end; whether the peer took the devices is in
        // "applied".
        co_return Json{{"applied", outcome.applied}, {"message", outcome.message}};
    }
    if (cmd == QLatin1String("layout")) {
        // The peer's answer is passed on as it is, and serve() writes "ok" into it, so it has to
        // be a JSON object.
        co_return co_await postPortableLayoutToPeer(context.http(), command["body"], jsonText(command, "host"), command.value("port", 0),
                                                   jsonText(command, "token"));
    }
    if (cmd == QLatin1String("dump")) {
        // Awaited before the list is built, because storedDevices() only copies what allDevices
        // holds at that moment.
        co_await context.devices().getAllDevice();
        co_return Json{{"devices", storedDevices(context.devices())}};
    }
    throw KelzoException(QStringLiteral("unknown command ") + cmd);
}

// The caller drops the task, so exceptions have to be caught here. At its first suspension control
// returns to the input loop, which may start the next command; answers can therefore come in
// another order than the commands.
QCoro::Task<> serve(AppContext &context, Json command)
{
    try {
        Json answer = co_await run(context, std::move(command));
        answer["ok"] = true;
        reply(std::move(answer));
    } catch (const std::exception &e) {
        reply(Json{{"ok", false}, {"error", e.what()}});
    }
}

} // namespace

int runSyncInstance(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Sandbox sandbox(QString::fromLocal8Bit(argv[2]));
    AppContext &context = sandbox.context();
    // The store is ready before the notifier exists, so no command can meet an uninitialised
    // database.
    kelzo::test::waitTask(context.devices().initDatabase());

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input stops the process too, so it ends when the test closes the pipe. The
        // notifier is disabled because a descriptor at its end stays readable and would keep
        // firing.
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        // One read may bring several lines or only part of one; the unfinished rest stays in
        // pending until its newline arrives.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            Json command;
            try {
                command = parseJson(line);
            } catch (const std::exception &e) {
                // A line that is not JSON gets an error answer, and the loop goes on with the next
                // one.
                reply(Json{{"ok", false}, {"error", e.what()}});
                continue;
            }
            // "quit" gets no answer, and lines after it in the buffer are not run.
            if (jsonText(command, "cmd") == QLatin1String("quit")) {
                QCoreApplication::quit();
                return;
            }
            serve(context, std::move(command));
        }
    });
    const int code = app.exec();
    // Both services stop while the sandbox still exists, since their handlers hold references to
    // its store.
    context.syncDiscovery().stop();
    context.syncReceiver().stop(QStringLiteral("ui"));
    return code;
}

} // namespace kelzo::test
