/*
 * Builds the Samsung TV remote page in its constructor: the opening arguments become a record, the
 * record and a client become a controller, and the shared remote screen is filled around that
 * controller. The page handles no keys itself. It holds the controller through a QPointer, so its
 * getter gives null once the controller is destroyed.
 */
#include "ui/remotes/samsung/main_page.h"

#include "core/services/service_provider.h"
#include "core/remotes/remote_page_arguments.h"
#include "core/remotes/samsung/device.h"
#include "core/remotes/samsung/family.h"
#include "ui/remotes/remote_main_scaffold.h"


namespace kelzo::samsung {

namespace {
const QColor kAccent(0xFF1428A0u);
const QString kTitle = QStringLiteral("Samsung TV Remote");
} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("samsungRemotePage"));
    // Null when the page was opened without a device object, or with one of another family.
    const auto device = std::dynamic_pointer_cast<Device>(arguments.device);

    const RemotePageRoute route = resolveRemotePageRoute(arguments, device);
    // Without a found record, a placeholder named after the page title stands in, so a controller
    // is built either way.
    const DeviceItem record = route.record ? *route.record : placeholderRemoteItem(kTitle, QString(kKind));

    const auto shared = remoteRecordAndClient(device, record);
    auto *controller = new SamsungRemoteController(shared.record, &services.devices(), shared.client);
    m_controller = controller;

    RemoteScaffoldOptions options;
    options.title = kTitle;
    options.accentColor = kAccent;
    options.supportsPairing = true;
    options.routeArgs = route.routeArgs;
    options.powerOnHint =
        QStringLiteral("Skips if already on (tracked from the last command). Network standby required to wake.");
    options.powerOffHint = QStringLiteral("Power off skips if already off");
    options.approvalTimeout = std::chrono::seconds(60);
    options.brandLabel = SamsungRemoteController::kBrand;

    m_scaffold = RemoteMainScaffold::fill(this, services, controller, std::move(options));
}

MainPage::~MainPage() = default;

} // namespace kelzo::samsung
