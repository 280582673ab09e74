/*
 * Opens the LG remote by turning the page arguments into a device record and a client, building a
 * controller from them and handing it to RemoteMainScaffold, which draws the screen. The page
 * itself only adds the shortcuts. Each of those runs an operation on the controller and reports a
 * failure through showFailure.
 */
#include "ui/remotes/lg/main_page.h"

#include "core/services/service_provider.h"
#include "core/remotes/lg/device.h"
#include "core/remotes/lg/family.h"
#include "core/remotes/lg/lg_app_table.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_page_arguments.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/widgets/message_bars.h"


namespace kelzo::lg {

namespace {

const QColor kAccent(0xFFA50034u);
const QString kTitle = QStringLiteral("LG webOS Remote");

using Operation = std::function<QCoro::Task<>(LgRemoteController &)>;

// A shortcut whose failure becomes the page's message, never the caller's.
RemotePadAction action(QPointer<MainPage> page, QPointer<LgRemoteController> controller, const QString &id,
                       const QString &label, const QString &icon, Operation operation)
{
    // The page is held weakly, so a failure that arrives after the page has closed is dropped.
    const std::function<void(const std::exception &)> failed = [page, label](const std::exception &error) {
        if (page)
            page->showFailure(label, error);
    };
    // The inner lambda copies what it needs, because the shortcut can be run long after this
    // function has returned.
    return RemotePadAction{id, label, icon, [controller, operation, failed]() {
                               return runRemoteShortcut(controller, operation, failed);
                           }};
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lgRemotePage"));
    // A device of another type gives null here, which later leaves the controller without a ready
    // client.
    const auto device = std::dynamic_pointer_cast<Device>(arguments.device);

    const RemotePageRoute route = resolveRemotePageRoute(arguments, device);
    const DeviceItem record = route.record ? *route.record : placeholderRemoteItem(kTitle, QString(kKind));

    // A client that an earlier page already closed for good cannot serve this one.
    std::shared_ptr<LgWebOsClient> client =
        device && device->client() && !device->client()->isDisposed() ? device->client() : nullptr;
    // The controller starts with no parent; the scaffold takes it over as its child in fill and
    // releases it when the screen closes.
    auto *controller = new LgRemoteController(record, std::move(client), &services.devices());
    m_controller = controller;

    RemoteScaffoldOptions options;
    options.title = kTitle;
    options.accentColor = kAccent;
    options.supportsPairing = true;
    options.routeArgs = route.routeArgs;
    options.powerOnHint = QStringLiteral("Reads TV power when reachable; optional Wake-on-LAN if MAC is set.");
    options.powerOffHint = QStringLiteral("Skips if TV already reports off");
    options.approvalTimeout = std::chrono::seconds(90);
    options.brandLabel = QStringLiteral("LG TV");
    options.extras = extrasFor(this, controller);

    m_scaffold = RemoteMainScaffold::fill(this, services, controller, std::move(options));
}

MainPage::~MainPage() = default;

// The order of the list matters to callers: guide, input, then the apps in table order.
QList<RemotePadAction> MainPage::extrasFor(QPointer<MainPage> page, QPointer<LgRemoteController> controller)
{
    QList<RemotePadAction> extras;
    extras << action(page, controller, QStringLiteral("guide"), QStringLiteral("Guide"), QStringLiteral("live_tv"),
                     [](LgRemoteController &c) { return c.openGuide(); });
    extras << action(page, controller, QStringLiteral("input"), QStringLiteral("Input"), QStringLiteral("input"),
                     [](LgRemoteController &c) { return c.showInputPicker(); });
    // The guide app is skipped because the Guide shortcut above already covers it.
    for (const LgApp &app : LgAppTable::apps()) {
        if (app.name == LgAppTable::kGuideApp)
            continue;
        // The lambda outlives the loop, so it captures its own copy of the name. The prefix keeps
        // app ids apart from the fixed ones: an app named "input" becomes "app-input".
        const QString name = app.name;
        extras << action(page, controller, QStringLiteral("app-") + name, name, QStringLiteral("apps"),
                         [name](LgRemoteController &c) { return c.launchApp(name); });
    }
    return extras;
}

void MainPage::showFailure(const QString &label, const std::exception &error)
{
    // A shortcut may fail while the page is hidden behind another one, and its message would then
    // appear out of place.
    if (!isVisible())
        return;
    showNSnackbar(this, label + QStringLiteral(" failed: ") + remoteErrorTextForm(error));
}

} // namespace kelzo::lg
