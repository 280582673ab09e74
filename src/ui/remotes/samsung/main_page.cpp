#include "ui/remotes/samsung/main_page.h"

#include "core/services/service_provider.h"
#include "core/remotes/remote_page_arguments.h"
#include "core/remotes/samsung/device.h"
#include "core/remotes/samsung/family.h"
#include "ui/remotes/remote_main_scaffold.h"

#include <QVBoxLayout>

namespace kelzo::samsung {

namespace {
const QColor kAccent(0xFF1428A0u);
const QString kTitle = QStringLiteral("Samsung TV Remote");
} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("samsungRemotePage"));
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

    // With the device object's client the controller works on the device's
    // record, so what the client pins and what the controller stores land in one record.
    std::shared_ptr<DeviceItem> shared;
    std::shared_ptr<SamsungTizenClient> client;
    if (device && device->client() && device->record()) {
        shared = device->record();
        *shared = *record;
        // A client an earlier page disposed of is not used again.
        if (!device->client()->isDisposed())
            client = device->client();
    } else {
        shared = std::make_shared<DeviceItem>(*record);
    }
    auto *controller = new SamsungRemoteController(shared, &services.devices(), client);
    m_controller = controller;

    RemoteScaffoldOptions options;
    options.title = kTitle;
    options.accentColor = kAccent;
    options.supportsPairing = true;
    options.routeArgs = routeArgs;
    options.powerOnHint =
        QStringLiteral("Skips if already on (tracked from the last command). Network standby required to wake.");
    options.powerOffHint = QStringLiteral("Power off skips if already off");
    options.approvalTimeout = std::chrono::seconds(60);
    options.brandLabel = SamsungRemoteController::kBrand;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new RemoteMainScaffold(services, controller, std::move(options), this);
    layout->addWidget(m_scaffold);
    setFocusProxy(m_scaffold);
}

MainPage::~MainPage() = default;

} // namespace kelzo::samsung
