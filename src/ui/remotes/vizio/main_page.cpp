/*
 * Wires a Vizio controller to the shared remote screen and answers its PIN waits. The constructor
 * resolves the route, creates the controller, fills the options and passes both to the scaffold.
 * Shortcuts run through the controller and report failures back to showFailure(), while
 * pinWaitStarted leads to onPinWait(), whose dialog returns the PIN or the cancel. Page,
 * controller and dialog are held through QPointer, since a callback can come after one of them is
 * gone.
 */
#include "ui/remotes/vizio/main_page.h"

#include "core/services/service_provider.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_page_arguments.h"
#include "core/remotes/vizio/device.h"
#include "core/remotes/vizio/family.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/vizio/vizio_pin_dialog.h"
#include "ui/widgets/message_bars.h"


namespace kelzo::vizio {

namespace {

// The brand's near-black would vanish on the dark theme's black: its keys
// are drawn in a light grey instead.
const QColor kAccent(0xFFB0B0B0u);
const QString kTitle = QStringLiteral("Vizio SmartCast Remote");

using Run = std::function<QCoro::Task<>(VizioRemoteController &)>;

// A shortcut whose failure the page words itself ("Guide failed: ...").
RemotePadAction shortcut(QPointer<MainPage> page, QPointer<VizioRemoteController> controller, QString id,
                         QString label, QString icon, QString failurePrefix, Run run)
{
    // The shortcut runs as a coroutine and may fail after the page has closed; the failure is then
    // dropped.
    const std::function<void(const std::exception &)> failed = [page, failurePrefix](const std::exception &error) {
        if (page)
            page->showFailure(failurePrefix, error);
    };
    RemotePadAction action;
    action.id = std::move(id);
    action.label = std::move(label);
    action.icon = std::move(icon);
    action.run = [controller, run, failed]() { return runRemoteShortcut(controller, run, failed); };
    return action;
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vizioRemotePage"));
    // Null when the arguments carry no device or one of another family.
    const auto device = std::dynamic_pointer_cast<Device>(arguments.device);

    const RemotePageRoute route = resolveRemotePageRoute(arguments, device);
    const DeviceItem record = route.record ? *route.record : placeholderRemoteItem(kTitle, QString(kKind));

    const auto shared = remoteRecordAndClient(device, record);
    auto *controller = new VizioRemoteController(shared.record, &services.devices(), shared.client);
    m_controller = controller;
    // Connected before the scaffold gets the controller, so a wait that starts while the screen is
    // being filled is not missed.
    connect(controller, &VizioRemoteController::pinWaitStarted, this, &MainPage::onPinWait);

    RemoteScaffoldOptions options;
    options.title = kTitle;
    options.accentColor = kAccent;
    options.supportsPairing = true;
    options.routeArgs = route.routeArgs;
    options.powerOnHint = QStringLiteral("Reads TV power when reachable; optional Wake-on-LAN if MAC is set.");
    options.powerOffHint = QStringLiteral("Sends SmartCast power-off when the TV reports on");
    options.approvalTimeout = std::chrono::seconds(90);
    options.pairingPrompt = RemotePairingPrompt::pinOnTv;
    options.brandLabel = VizioRemoteController::kBrand;
    // Needs m_controller set above: each shortcut copies that pointer, and a null one would stay
    // null.
    options.extras = extras();

    m_scaffold = RemoteMainScaffold::fill(this, services, controller, std::move(options));
}

MainPage::~MainPage()
{
    // Cut here, while the members still exist. QObject drops the connection only in its own
    // destructor, after m_pinDialog is destroyed, and a signal in between would reach onPinWait()
    // on a half-destroyed page.
    if (m_controller)
        m_controller->disconnect(this);
}

QList<RemotePadAction> MainPage::extras()
{
    QPointer<MainPage> self(this);
    QList<RemotePadAction> list;
    list << shortcut(self, m_controller, QStringLiteral("guide"), QStringLiteral("Guide"), QStringLiteral("live_tv"),
                     QStringLiteral("Guide failed: "),
                     [](VizioRemoteController &controller) { return controller.openGuide(); });
    for (const VizioAppTarget &app : vizioApps()) {
        if (app.name == QLatin1String("watchfree"))
            continue;
        // The id is "app-" plus the name, so two apps of the same name would share an id. The
        // lambda keeps its own copy of the app for later presses.
        list << shortcut(self, m_controller, QStringLiteral("app-") + app.name, app.name, QStringLiteral("apps"),
                         QStringLiteral("Launch failed: "),
                         [app](VizioRemoteController &controller) { return controller.launchApp(app); });
    }
    return list;
}

VizioPinDialog *MainPage::pinDialog() const
{
    return m_pinDialog;
}

// The prefix brings its own colon and space, as in "Guide failed: ", and the error text is
// appended directly.
void MainPage::showFailure(const QString &prefix, const std::exception &error)
{
    if (!isVisible())
        return;
    showNSnackbar(this, prefix + remoteErrorTextForm(error));
}

void MainPage::onPinWait()
{
    // The request may be gone by the time the signal is handled, and a hidden page opens no
    // dialog.
    if (!m_controller || !m_controller->pinRequest() || !isVisible())
        return;
    // A dialog still open answers the new wait as well.
    if (m_pinDialog && m_pinDialog->isVisible())
        return;
    // The callbacks capture the controller, not the page, so they stay valid whichever of the two
    // goes first.
    QPointer<VizioRemoteController> controller = m_controller;
    auto *dialog = new VizioPinDialog(
        [controller](const QString &pin) {
            if (controller)
                controller->submitPin(pin);
        },
        [controller] {
            if (controller && controller->client())
                controller->client()->cancelPin();
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_pinDialog = dialog;
    // open() returns at once, without an event loop of its own; the answer comes through the
    // callbacks.
    dialog->open();
    dialog->field()->setFocus();
}

} // namespace kelzo::vizio
