/*
 * Joins the Apple TV controller to the shared remote screen. The constructor makes the controller
 * from the device record and gives the scaffold a builder for the drawn pad. When the controller
 * asks for a PIN, a dialog opens and its answer goes back through submitPin(); when the request
 * ends, the dialog closes without one.
 */
#include "ui/remotes/appletv/main_page.h"

#include "core/services/service_provider.h"
#include "core/remotes/appletv/device.h"
#include "core/remotes/appletv/family.h"
#include "core/remotes/remote_page_arguments.h"
#include "platform/dns_sd.h"
#include "platform/platform_services.h"
#include "ui/remotes/appletv/apple_tv_graphic_pad.h"
#include "ui/remotes/appletv/apple_tv_pin_dialog.h"
#include "ui/remotes/remote_main_scaffold.h"


namespace kelzo::appletv {

namespace {

const QColor kAccent(0xFF8E8E93u);
const QString kLayoutValue = QStringLiteral("layout-appletv");

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("appleTvRemotePage"));
    // Null when the page was given no device or one of another family; the controller then gets no
    // client.
    const auto device = std::dynamic_pointer_cast<Device>(arguments.device);

    const RemotePageRoute route = resolveRemotePageRoute(arguments, device);
    const DeviceItem record = route.record ? *route.record : placeholderRemoteItem(title(), QString(kKind));

    auto *controller = new AppleTvRemoteController(
        record, AppleTvRemoteServices{&services.devices(), services.platform().get<DnsSdBrowser>()},
        device ? device->client() : nullptr);
    m_controller = controller;
    // Connected before the scaffold receives the controller, so a request raised while the screen
    // is being filled is not missed.
    connect(controller, &AppleTvRemoteController::pinRequestedChanged, this, &MainPage::onPinRequest);

    RemoteScaffoldOptions options;
    options.title = title();
    options.accentColor = kAccent;
    options.supportsPairing = true;
    options.routeArgs = route.routeArgs;
    options.powerOnHint = QStringLiteral("Wake requires the Apple TV to be reachable on the network.");
    options.powerOffHint = QStringLiteral("Sleep");
    // The scaffold waits as long as the controller's own PIN timeout, turned from milliseconds
    // into whole seconds.
    options.approvalTimeout = std::chrono::seconds(AppleTvRemoteController::kPinTimeout_ms / 1000);
    options.brandLabel = QStringLiteral("Apple TV");
    // The scaffold keeps the builder and may call it again, so it holds the page weakly and builds
    // nothing once the page is gone.
    QPointer<MainPage> self(this);
    options.padBuilder = [self](QWidget *parent, const RemotePadBuildArgs &args) -> QWidget * {
        return self ? self->buildPad(parent, args) : nullptr;
    };
    options.layoutMenuItems = []() -> QList<RemoteMenuEntry> {
        return {{QStringLiteral("Apple TV remote"), kLayoutValue, true}};
    };
    // There is a single layout, so choosing it changes nothing.
    options.onLayoutMenu = [](const QString &) {};

    m_scaffold = RemoteMainScaffold::fill(this, m_services, controller, std::move(options));
}

MainPage::~MainPage()
{
    // Cut off first, so that a PIN signal raised during teardown cannot reach a page that is
    // partly destroyed.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    // Closing without an answer keeps the page's end from being reported as a cancelled PIN.
    if (m_pinDialog)
        m_pinDialog->closeUnanswered();
}

AppleTvPinDialog *MainPage::pinDialog() const
{
    return m_pinDialog;
}

QWidget *MainPage::buildPad(QWidget *parent, const RemotePadBuildArgs &args)
{
    AppleTvGraphicPadOptions pad;
    pad.onSend = args.onSend;
    pad.enabled = args.enabled;
    pad.powerOnHint = args.powerOnHint;
    pad.powerOffHint = args.powerOffHint;
    return new AppleTvGraphicPad(std::move(pad), parent);
}

void MainPage::onPinRequest(bool requested)
{
    if (!requested) {
        // The request ended elsewhere: answered, timed out, a new attempt or disposal.
        if (m_pinDialog)
            m_pinDialog->closeUnanswered();
        return;
    }
    // A repeated request keeps the open dialog and what has been typed into it.
    if (m_pinDialog)
        return;
    // The dialog's callback holds the controller weakly, because the answer may come after the
    // controller has gone.
    QPointer<AppleTvRemoteController> controller = m_controller;
    auto *dialog = new AppleTvPinDialog(
        [controller](const QString &pin) {
            if (controller)
                controller->submitPin(pin);
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_pinDialog = dialog;
    // Deletion on close is deferred, so the pointer is cleared at once; otherwise a request
    // arriving in between would find the old dialog and open none. The comparison keeps a late
    // signal from clearing a newer dialog.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (m_pinDialog == dialog)
            m_pinDialog = nullptr;
    });
    // Returns at once and leaves the result to the callback, so the controller's signal is not
    // held up.
    dialog->open();
    dialog->field()->setFocus(Qt::OtherFocusReason);
}

} // namespace kelzo::appletv
