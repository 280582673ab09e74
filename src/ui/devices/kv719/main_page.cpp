/*
 * Runs the matrix page from opening to logout. The constructor obtains the device, starts polling
 * and stream health checks, and offers the tabs; a change of the device updates the title and,
 * when needed, the tabs. Menu entries open pages and dialogs as coroutines, which may outlive the
 * page and so hold their own reference to the device. Going to the background stops the streams
 * and logs out, returning restarts the streams, and the destructor logs out once more without
 * waiting.
 */
#include "ui/devices/kv719/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/family.h"
#include "core/devices/kv719/stream_cache.h"
#include "ui/devices/kinds/vlan_switch/port_cards_page.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"
#include "ui/devices/kv719/operation_tab.h"
#include "ui/devices/kv719/stream_looks.h"
#include "ui/devices/kv719/stream_settings_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>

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
    // The parameter is taken by value, so the coroutine frame owns a reference to the device; a
    // C++ reference would dangle once the page is destroyed.
    co_await device->logout();
}

// The device the route hands over, or a new one, with the record of the route.
std::shared_ptr<Device> deviceFrom(ServiceProvider &services, const DevicePageArguments &arguments)
{
    std::shared_ptr<Device> device = pageDevice<Device>(services, arguments);
    device->store = &services.devices();
    // A record that cannot be read is logged and the device is returned all the same, so the page
    // still opens.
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

// Delegates so that the device is obtained once and then passed to both the base class and the
// member.
MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, deviceFrom(services, arguments), parent)
{
}

// The base class is initialized before the members, so it copies the pointer before the move
// empties the parameter. From there on the body has to use m_device.
MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(services, device, parent), m_device(std::move(device)), m_cache(&streamCache(services))
{
    setObjectName(QStringLiteral("kv719MainPage"));
    startPolling(recordTag(m_device->item));
    kvLog(QStringLiteral("KV719: Starting initial stream health checks"));
    m_cache->startHealthChecks();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    // offerTabs() reads m_single to decide on the Status tab, so it is set first.
    m_single = m_device->singleSwitch();
    offerTabs();
    scaffold()->setTitle(recordTag(m_device->item));
    // Switches come and go in Switch Management: the Status tab with them.
    connect(m_device.get(), &DeviceObject::changed, this, [this] {
        scaffold()->setTitle(recordTag(m_device->item));
        // The tabs are offered again only when the answer flips. Going from one switch to two
        // drops the Status tab; adding a third changes nothing here. As both values are booleans
        // that differ, negating m_single gives the new one.
        if (m_device->singleSwitch() != m_single) {
            m_single = !m_single;
            offerTabs();
        }
    });
}

MainPage::~MainPage()
{
    // A destructor cannot await, so the logout is detached and works on a copy of the shared
    // pointer.
    detach(logoutInBackground(m_device), QStringLiteral("Logging out of the switches"));
}

// Builds the complete set of looks on every call, since the set is moved into offerMatrixTabs()
// and cannot be kept for the next one.
void MainPage::offerTabs()
{
    Looks looks;
    looks.operation = operationLook(m_device.get(), m_cache);
    looks.operationTab = [](MatrixDevice *device, const MatrixOperationLook &look, QWidget *parent) -> QWidget * {
        return new OperationTab(device, look, parent);
    };
    looks.inputs = inputsLook(m_device.get(), m_cache);
    looks.outputs = outputsLook();
    // Without a role in front: the KV-719 lists a port by its name.
    looks.status.rowTitle = [](const MatrixPort &port) { return port.name; };
    looks.statusTab = m_single;
    offerMatrixTabs(std::move(looks));
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    // The role and the number of switches decide the list. Without admin rights it holds about,
    // manual, Stream Settings and the port filter. An admin of two switches also gets port setup,
    // Switch Management and reboot; preset names and Manage Users need a single switch as well.
    const bool admin = m_device->isAdmin();
    const bool single = m_device->singleSwitch();
    // What a page opened from the menu edited is shown on the tabs once it closes.
    const auto thenRefresh = [this](QCoro::Task<void> (MainPage::*open)()) {
        return [this, open]() -> QCoro::Task<void> {
            // Captures live in the lambda object, not in the coroutine frame, so what is needed
            // after the wait is copied into locals first. If the page has gone by then, nothing is
            // refreshed.
            QPointer<MainPage> self(this);
            std::shared_ptr<Device> device = m_device;
            co_await (this->*open)();
            if (self)
                device->showSettings();
        };
    };
    QList<MenuEntry> entries{aboutEntry(), manualEntry()};
    if (admin)
        entries << portSetupEntry(thenRefresh(&MainPage::openPortCards));
    if (admin && single)
        entries << MenuEntry{QStringLiteral("Edit Preset Names"), QString(), thenRefresh(&MainPage::openPresetNames)}
                << MenuEntry{QStringLiteral("Manage Users"), QString(), thenRefresh(&MainPage::openAccounts)};
    entries << MenuEntry{QStringLiteral("Stream Settings"), QString(), thenRefresh(&MainPage::openStreamSettings)}
            << filterPortsEntry([this]() -> QCoro::Task<void> {
                   // This FilterDialog is the shared one from the matrix widgets, which takes a
                   // look, not the dialog of this folder. The local reference keeps the device
                   // alive for it.
                   std::shared_ptr<Device> device = m_device;
                   // The hold is a local of the coroutine, so it lasts until the dialog has
                   // closed.
                   auto hold = device->holdPolling();
                   co_await execAsync(new FilterDialog(device.get(), device.get(), portFilterLook(), window()));
               });
    if (admin)
        entries << MenuEntry{QStringLiteral("Switch Management"), QString(), thenRefresh(&MainPage::openSwitchManagement)}
                << rebootEntry([this] { return rebootAfterConfirmation(); });
    return entries;
}

QCoro::Task<void> MainPage::openPortCards()
{
    co_await openHeld(new vlanswitch::PortCardsPage(m_device.get()), QStringLiteral("/PortNameChangePage"));
}

QCoro::Task<void> MainPage::openPresetNames()
{
    co_await openPresetAliases(QStringLiteral("Edit Preset Names"), PresetAliasesDialog::Form::aliases);
}

QCoro::Task<void> MainPage::openStreamSettings()
{
    co_await openHeld(new StreamSettingsPage(m_device.get()), QStringLiteral("/StreamSettingsPage"));
}

QCoro::Task<void> MainPage::openSwitchManagement()
{
    co_await openHeld(new vlanswitch::SwitchManagementPage(m_device.get(), switchManagementLook()),
                      QStringLiteral("/SwitchManagementPage"));
}

// The counterpart of enteredBackground(): the streams stopped there are restarted before the
// health checks begin again.
void MainPage::returned()
{
    kvLog(QStringLiteral("KV719: Restarting streams after app resume"));
    m_cache->restartAllStreams();
    m_cache->startHealthChecks();
    kvLog(QStringLiteral("KV719: App resumed - streams will be recreated as needed"));
}

QCoro::Task<void> MainPage::enteredBackground(AppLifecycleState state)
{
    // The page may be destroyed while the logout is awaited. The device is therefore held locally,
    // and the base class is called only if the page still exists.
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    kvLog(QStringLiteral("KV719: Stopping streams to save resources"));
    // Comes before the first wait, so the streams are told to stop at once, however long the
    // switches take to answer the logout.
    m_cache->stopAllStreams();
    co_await device->logout();
    if (self)
        co_await MatrixDevicePage::enteredBackground(state);
}

} // namespace kelzo::kv719
