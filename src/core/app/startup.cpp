#include "core/app/startup.h"

#include "core/app/app_context.h"
#include "core/app/device_route_guard_state.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/data/shared_load.h"
#include "core/home/home_options.h"
#include "core/app/mcp_app_context_app.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_listen_settings.h"
#include "core/mcp/mcp_server.h"
#include "core/mcp/mcp_starter.h"
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/remote_pad_settings.h"
#include "core/remotes/roku/roku_pad_settings.h"
#include "core/settings/settings_lock.h"
#include "core/streams/stream_engine_registry.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>
#include <memory>

namespace kelzo {

Q_LOGGING_CATEGORY(startupLog, "kelzo.startup", QtInfoMsg)

namespace {
// Started while the libraries load, before main runs.
const QElapsedTimer startupMarkClock = [] {
    QElapsedTimer clock;
    clock.start();
    return clock;
}();
// The first read of the device list, whose end the agent server's step waits for.
QCoro::Task<> readDeviceList(DeviceData &devices, std::shared_ptr<SharedRun<bool>> run)
{
    try {
        run->finish(co_await devices.getAllDevice());
    } catch (...) {
        run->fail(std::current_exception());
        throw;
    }
}
} // namespace

// Straight to standard error, past the log's budget: a burst of other lines
// in the same second must not swallow the marks a measurement waits for.
void startupMark(const QString &what)
{
    if (!startupLog().isDebugEnabled())
        return;
    const QByteArray line =
        QStringLiteral("[startup] %1 at %2 ms\n").arg(what).arg(startupMarkClock.elapsed()).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QCoro::Task<StartupReport> runStartup(AppContext &context, std::function<void()> screensReady)
{
    StartupReport report;
    auto done = [&report](const QString &step) {
        report.completed.append(step);
        startupMark(step);
    };
    [[maybe_unused]] auto skip = [&report](const QString &step) {
        report.skipped.append(step);
        qInfo().noquote() << "Start-up: " + step + " is not part of this build yet - skipped";
    };

    // 1. The toolkit is ready once the application object exists, which the program made first.
    done(QStringLiteral("ui bindings"));

    // 2. A failing video engine never stops start-up.
    try {
        context.streamEngines().init();
        done(QStringLiteral("video engine"));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error initializing video engine: ") + errorText(e);
    }

    // 3. Opening the stores recovers by itself and does not fail.
    co_await context.devices().initDatabase();
    done(QStringLiteral("device store"));
    // The home list's first read of the records starts now: after one turn of
    // the loop, which the read takes first, it goes on on the pool while the
    // next steps run and the window is made, and the list joins it. Without a
    // store there is nothing to read ahead, and the list says so itself.
    std::shared_ptr<SharedRun<bool>> firstRead;
    if (context.devices().hasDevicesBox()) {
        firstRead = std::make_shared<SharedRun<bool>>();
        detach(readDeviceList(context.devices(), firstRead), QStringLiteral("Reading the device list"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }

    // 4. Settings that screens read synchronously later.
    co_await context.settingsLock().load();
    done(QStringLiteral("settings lock"));
    co_await hub::RemoteHub::of(context).settings().load();
    done(QStringLiteral("remote hub settings"));
    co_await RemotePadSettings::of(context).load();
    done(QStringLiteral("remote pad settings"));
    co_await roku::RokuPadSettings::of(context).load();
    done(QStringLiteral("Roku pad settings"));

    // 5.
    co_await context.routeGuard().refresh();
    done(QStringLiteral("device route guard"));

    // 6.
    context.home().singleDeviceModeAtLaunch = co_await context.settings().getBool(QStringLiteral("single_device_mode_enabled"));
    done(QStringLiteral("single-device mode"));
    if (screensReady)
        screensReady();

    // 7. The agent server; any failure leaves the application running without it.
    try {
        const McpListenSettings settings = co_await McpListenSettings::load(context);
        if (settings.enabled) {
            // An agent that connects at once must not be told of an empty
            // list and add its devices again: the endpoint opens once the
            // list is read. A failed read was reported where it ran.
            if (firstRead) {
                try {
                    co_await firstRead->wait();
                } catch (...) {
                }
            }
            std::shared_ptr<McpServer> server = buildMcpKelzoServer(context.agent(), context.mcpDeviceLock(), nullptr);
            const std::optional<int> port = co_await context.mcpStarter().start(server, settings.listenConfig());
            if (!port)
                qInfo().noquote() << QStringLiteral("[mcp] endpoint not started (port %1 busy?) — leaving mcp_enabled "
                                                    "set so the next launch can retry")
                                         .arg(settings.port);
        } else {
            qInfo().noquote() << QStringLiteral("[mcp] mcp_enabled is off — endpoint not started");
        }
        done(QStringLiteral("agent server"));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error starting MCP server: ") + errorText(e);
    }
    co_return report;
}

} // namespace kelzo
