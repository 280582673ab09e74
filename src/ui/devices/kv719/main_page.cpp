#include "ui/devices/kv719/main_page.h"

#include "core/app/app_context.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/stream_cache.h"
#include "ui/devices/kinds/vlan_switch/port_cards_page.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"
#include "ui/devices/kv719/stream_looks.h"
#include "ui/devices/kv719/stream_settings_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace kelzo::kv719 {

namespace {

QString recordTag(const DeviceItem &item)
{
    return item.tag.isSet() ? item.tag.get() : QString();
}

// The close of a page must not wait for the switches: the logout runs on
// with its own reference to the device.
QCoro::Task<void> logoutInBackground(std::shared_ptr<Device> device)
{
    co_await device->logout();
}

// The device the route hands over, or a new one, with the record of the route.
std::shared_ptr<Device> deviceFrom(AppContext &context, const DevicePageArguments &arguments)
{
    std::shared_ptr<Device> device = std::dynamic_pointer_cast<Device>(arguments.device);
    if (!device)
        device = std::make_shared<Device>(context);
    device->store = &context.devices();
    if (arguments.deviceItem)
        device->item = *arguments.deviceItem;
    try {
        device->init();
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("KV719: the record could not be read: ") + errorText(error));
    }
    return device;
}

} // namespace

FilterDialogLook portFilterLook()
{
    FilterDialogLook look;
    look.title = QStringLiteral("Filter Ports");
    look.closeText = QStringLiteral("Done");
    look.screenWidth = 0.7;
    look.screenHeight = 0.6;
    return look;
}

vlanswitch::SwitchManagementLook switchManagementLook()
{
    vlanswitch::SwitchManagementLook look;
    look.removable = false;
    look.checksWhileTyping = false;
    look.lowestId = 1;
    look.standInAddress = kDemoAddress;
    return look;
}

MainPage::MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(context, deviceFrom(context, arguments), parent)
{
}

MainPage::MainPage(AppContext &context, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(context, device, parent), m_device(std::move(device)), m_cache(&context.streamCache())
{
    setObjectName(QStringLiteral("kv719MainPage"));
    m_device->setRefresh(0);
    startPolling(recordTag(m_device->item));
    kvLog(QStringLiteral("KV719: Starting initial stream health checks"));
    m_cache->startHealthChecks();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    m_single = m_device->singleSwitch();
    offerTabs();
    // Switches come and go in Switch Management: the Status tab with them.
    connect(m_device.get(), &DeviceObject::refreshChanged, this, [this] {
        scaffold()->setTitle(recordTag(m_device->item));
        if (m_device->singleSwitch() != m_single) {
            m_single = !m_single;
            offerTabs();
        }
    });
    QPointer<MainPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_device->bumpRefresh();
    });
}

MainPage::~MainPage()
{
    detach(logoutInBackground(m_device), QStringLiteral("Logging out of the switches"));
}

void MainPage::offerTabs()
{
    Looks looks;
    looks.operation = operationLook(m_device.get(), m_cache);
    looks.inputs = inputsLook(m_device.get(), m_cache);
    looks.outputs = outputsLook();
    // Without a role in front: the KV-719 lists a port by its name.
    looks.status.rowTitle = [](const MatrixPort &port) { return port.name; };
    looks.statusTab = m_single;
    offerMatrixTabs(std::move(looks));
}

void MainPage::fillMenu(QMenu *menu)
{
    for (KebabMenu entry : menuEntries()) {
        QAction *action = menu->addAction(menuLabel(entry));
        connect(action, &QAction::triggered, this,
                [this, entry] { detachShown(this, runMenuEntry(entry), menuLabel(entry)); });
    }
}

QList<KebabMenu> MainPage::menuEntries() const
{
    const bool admin = m_device->isAdmin();
    const bool single = m_device->singleSwitch();
    QList<KebabMenu> entries{KebabMenu::about, KebabMenu::manual};
    if (admin)
        entries << KebabMenu::portInfo;
    if (admin && single)
        entries << KebabMenu::editModeAlias << KebabMenu::manageUsers;
    entries << KebabMenu::streamSettings << KebabMenu::filterPorts;
    if (admin)
        entries << KebabMenu::switchManagement << KebabMenu::reboot;
    return entries;
}

QString MainPage::menuLabel(KebabMenu entry)
{
    switch (entry) {
    case KebabMenu::about: return QStringLiteral("About");
    case KebabMenu::manual: return QStringLiteral("Product Manual");
    case KebabMenu::portInfo: return QStringLiteral("Input/Output Setup");
    case KebabMenu::editModeAlias: return QStringLiteral("Edit Preset Names");
    case KebabMenu::manageUsers: return QStringLiteral("Manage Users");
    case KebabMenu::streamSettings: return QStringLiteral("Stream Settings");
    case KebabMenu::filterPorts: return QStringLiteral("Filter Ports");
    case KebabMenu::switchManagement: return QStringLiteral("Switch Management");
    case KebabMenu::reboot: return QStringLiteral("Reboot");
    }
    return QString();
}

QCoro::Task<void> MainPage::runMenuEntry(KebabMenu entry)
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    switch (entry) {
    case KebabMenu::about:
        co_await openAbout();
        break;
    case KebabMenu::manual:
        openManual();
        break;
    case KebabMenu::portInfo:
        co_await openHeld(new vlanswitch::PortCardsPage(device.get()), QStringLiteral("/PortNameChangePage"));
        if (self)
            device->setRefresh(0);
        break;
    case KebabMenu::editModeAlias:
        co_await openPresetAliases(QStringLiteral("Edit Preset Names"));
        if (self)
            device->bumpRefresh();
        break;
    case KebabMenu::manageUsers:
        co_await openAccounts();
        if (self)
            device->bumpRefresh();
        break;
    case KebabMenu::streamSettings:
        co_await openHeld(new StreamSettingsPage(device.get()), QStringLiteral("/StreamSettingsPage"));
        if (self)
            device->bumpRefresh();
        break;
    case KebabMenu::filterPorts: {
        auto hold = device->holdPolling();
        co_await execAsync(new FilterDialog(device.get(), device.get(), portFilterLook(), window()));
        break;
    }
    case KebabMenu::switchManagement:
        co_await openHeld(new vlanswitch::SwitchManagementPage(device.get(), switchManagementLook()),
                          QStringLiteral("/SwitchManagementPage"));
        if (self)
            device->bumpRefresh();
        break;
    case KebabMenu::reboot:
        co_await rebootAfterConfirmation();
        break;
    }
}

void MainPage::returned()
{
    kvLog(QStringLiteral("KV719: Restarting streams after app resume"));
    m_cache->restartAllStreams();
    m_cache->startHealthChecks();
    kvLog(QStringLiteral("KV719: App resumed - streams will be recreated as needed"));
}

QCoro::Task<void> MainPage::enteredBackground(AppLifecycleState state)
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    kvLog(QStringLiteral("KV719: Stopping streams to save resources"));
    m_cache->stopAllStreams();
    co_await device->logout();
    if (self)
        co_await MatrixDevicePage::enteredBackground(state);
}

} // namespace kelzo::kv719
