#include "ui/remotes/lg/main_page.h"

#include "core/services/service_provider.h"
#include "core/remotes/lg/device.h"
#include "core/remotes/lg/family.h"
#include "core/remotes/lg/lg_app_table.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_page_arguments.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/widgets/message_bars.h"

#include <QVBoxLayout>

namespace kelzo::lg {

namespace {

const QColor kAccent(0xFFA50034u);
const QString kTitle = QStringLiteral("LG webOS Remote");

using Operation = std::function<QCoro::Task<>(LgRemoteController &)>;

// Runs one shortcut; its failure becomes the page's message, never the caller's.
QCoro::Task<> runSafely(QPointer<MainPage> page, QPointer<LgRemoteController> controller, Operation operation,
                        QString label)
{
    if (!controller)
        co_return;
    try {
        QCoro::Task<> running = operation(*controller);
        co_await std::move(running);
    } catch (const std::exception &error) {
        if (page)
            page->showFailure(label, error);
    }
}

RemotePadAction action(QPointer<MainPage> page, QPointer<LgRemoteController> controller, const QString &id,
                       const QString &label, const QString &icon, Operation operation)
{
    return RemotePadAction{id, label, icon, [page, controller, operation, label]() {
                               return runSafely(page, controller, operation, label);
                           }};
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lgRemotePage"));
    const auto device = std::dynamic_pointer_cast<Device>(arguments.device);

    QVariantMap routeArgs;
    if (arguments.deviceItem)
        routeArgs.insert(QStringLiteral("deviceItem"), QVariant::fromValue(*arguments.deviceItem));
    std::optional<DeviceItem> record = resolveRemoteDeviceItem(routeArgs);
    if (!record && device)
        record = resolveRemoteDeviceItem(routeArgs, [device]() -> std::optional<DeviceItem> {
            if (!device->item.ipaddr.isSet())
                return std::nullopt;
            return device->item;
        });
    if (record && !arguments.deviceItem)
        routeArgs.insert(QStringLiteral("deviceItem"), QVariant::fromValue(*record));
    if (!record)
        record = placeholderRemoteItem(kTitle, QString(kKind));
    if (device)
        routeArgs.insert(QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device)));
    if (arguments.embedded)
        routeArgs.insert(QStringLiteral("embedded"), true);

    // A client that an earlier page already closed for good cannot serve this one.
    std::shared_ptr<LgWebOsClient> client =
        device && device->client() && !device->client()->isDisposed() ? device->client() : nullptr;
    auto *controller = new LgRemoteController(*record, std::move(client), &services.devices());
    m_controller = controller;

    RemoteScaffoldOptions options;
    options.title = kTitle;
    options.accentColor = kAccent;
    options.supportsPairing = true;
    options.routeArgs = routeArgs;
    options.powerOnHint = QStringLiteral("Reads TV power when reachable; optional Wake-on-LAN if MAC is set.");
    options.powerOffHint = QStringLiteral("Skips if TV already reports off");
    options.approvalTimeout = std::chrono::seconds(90);
    options.brandLabel = QStringLiteral("LG TV");
    options.extras = extrasFor(this, controller);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new RemoteMainScaffold(services, controller, std::move(options), this);
    layout->addWidget(m_scaffold);
    setFocusProxy(m_scaffold);
}

MainPage::~MainPage() = default;

QList<RemotePadAction> MainPage::extrasFor(QPointer<MainPage> page, QPointer<LgRemoteController> controller)
{
    QList<RemotePadAction> extras;
    extras << action(page, controller, QStringLiteral("guide"), QStringLiteral("Guide"), QStringLiteral("live_tv"),
                     [](LgRemoteController &c) { return c.openGuide(); });
    extras << action(page, controller, QStringLiteral("input"), QStringLiteral("Input"), QStringLiteral("input"),
                     [](LgRemoteController &c) { return c.showInputPicker(); });
    for (const LgApp &app : LgAppTable::apps()) {
        if (app.name == LgAppTable::kGuideApp)
            continue;
        const QString name = app.name;
        extras << action(page, controller, QStringLiteral("app-") + name, name, QStringLiteral("apps"),
                         [name](LgRemoteController &c) { return c.launchApp(name); });
    }
    return extras;
}

void MainPage::showFailure(const QString &label, const std::exception &error)
{
    if (!isVisible())
        return;
    showNSnackbar(this, label + QStringLiteral(" failed: ") + remoteErrorTextForm(error));
}

} // namespace kelzo::lg
