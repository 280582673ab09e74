// One headless instance of the application core with its agent endpoint on,
// for tests that need the endpoint in another process (the SDK client) or in
// another network namespace (two instances syncing).
//
//   kelzo_mcp_instance <root folder> <port> <user> <password> <bind JSON> [<devices JSON file>]
//
// The settings store and device store live under <root folder>; the devices
// of the file are stored first (a record without an id gets a new one). Runs
// the start-up sequence and then serves until terminated. Prints "ready <port>"
// once the endpoint listens; a failure is printed and ends the process.
#include "core/app/app_context.h"
#include "core/app/startup.h"
#include "core/common/error_text.h"
#include "core/common/log.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/data/device_item.h"
#include "core/mcp/mcp_listen_settings.h"
#include "core/mcp/mcp_starter.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <cstdio>

using namespace kelzo;

namespace {

QCoro::Task<int> prepareAndStart(AppContext &context, QStringList args)
{
    co_await context.devices().initDatabase();
    co_await context.settings().setBool(McpListenSettings::kEnabledKey, true);
    co_await context.settings().setInt(McpListenSettings::kPortKey, args[1].toInt());
    co_await context.settings().set(McpListenSettings::kBindKey, args[4]);
    co_await McpListenSettings::saveCredentials(context, args[2], args[3]);
    if (args.size() > 5) {
        QFile file(args[5]);
        if (!file.open(QIODevice::ReadOnly))
            co_return 2;
        const Json devices = parseJson(file.readAll());
        if (!devices.is_array())
            throw KelzoException(QStringLiteral("the devices file is not a list"));
        for (size_t i = 0; i < devices.size(); ++i) {
            Json map = devices[i];
            if (map.is_object() && !map.contains("id"))
                map["id"] = -1;
            DeviceItem item;
            try {
                item = DeviceItem::fromMap(map);
            } catch (const std::exception &e) {
                throw KelzoException(QStringLiteral("device %1 of the file cannot be read: %2").arg(i).arg(errorText(e)));
            }
            if (!co_await context.devices().insertDevice(item))
                co_return 3;
        }
    }
    co_await runStartup(context);
    const std::optional<int> port = context.mcpStarter().listeningPort();
    if (!port)
        co_return 4;
    std::printf("ready %d\n", *port);
    std::fflush(stdout);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: kelzo_mcp_instance <root> <port> <user> <password> <bind JSON> [<devices JSON>]\n");
        return 1;
    }
    installLogHandler();
    AppContext context(AppContextOptions{args[0], QStringLiteral(KELZO_SOURCE_DATA)});
    int failure = 0;
    // A failure that nobody waits for would leave the process serving nothing.
    auto run = [&]() -> QCoro::Task<> {
        int code = 0;
        try {
            code = co_await prepareAndStart(context, args);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "kelzo_mcp_instance: %s\n", qPrintable(errorText(e)));
            code = 5;
        }
        if (code != 0) {
            failure = code;
            // Queued: a failure met before the loop runs must still end it.
            QMetaObject::invokeMethod(&app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
        }
    };
    QCoro::Task<> running = run();
    const int code = app.exec();
    return failure ? failure : code;
}
