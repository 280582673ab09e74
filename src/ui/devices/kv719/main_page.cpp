#include "ui/devices/kv719/main_page.h"


#include "core/app/app_context.h"
#include "core/common/detach.h"
#include "core/common/log.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/framework/refresh_timer.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/stream_cache.h"
#include "platform/app_paths.h"
#include "ui/app/navigator.h"
#include "ui/devices/kv719/accounts_dialogs.h"
#include "ui/devices/kv719/operation_page.h"
#include "ui/devices/kv719/port_actions.h"
#include "ui/devices/kv719/port_name_page.h"
#include "ui/devices/kv719/preset_names_dialog.h"
#include "ui/devices/kv719/status_page.h"
#include "ui/devices/kv719/stream_settings_page.h"
#include "ui/devices/kv719/switch_list_pages.h"
#include "ui/devices/kv719/switch_management_page.h"
#include "ui/widgets/about_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/pending_refresh_indicator.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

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

MainPage::MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent)
    : DevicePage(context, deviceFrom(context, arguments), parent), m_cache(&context.streamCache())
{
    setObjectName(QStringLiteral("kv719MainPage"));
    m_device = std::static_pointer_cast<Device>(deviceObject());
    try {
        m_device->init();
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("KV719: the record could not be read: ") + QString::fromUtf8(error.what()));
    }
    m_device->setRefresh(0);
    startPolling(recordTag(m_device->item));
    kvLog(QStringLiteral("KV719: Starting initial stream health checks"));
    m_cache->startHealthChecks();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);

    connect(m_device.get(), &DeviceObject::refreshChanged, this, [this] { rebuild(); });
    offerTabs();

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

// What depends on the privilege and the switch count is read again at
// every redraw; the tab's own page follows the device by itself.
void MainPage::rebuild()
{
    scaffold()->setTitle(recordTag(m_device->item));
    offerTabs();
}

// Status is offered for a single switch only.
void MainPage::offerTabs()
{
    Device *d = m_device.get();
    StreamCache *cache = m_cache;
    AppContext &ctx = context();
    QList<Tab> tabs{
        {QStringLiteral("Operation"), QStringLiteral("video_settings"), [d, cache](QWidget *parent) -> QWidget * { return new OperationPage(d, cache, parent); }},
        {QStringLiteral("Inputs"), QStringLiteral("input"), [d, cache](QWidget *parent) -> QWidget * { return new InputsPage(d, cache, parent); }},
        {QStringLiteral("Outputs"), QStringLiteral("output"), [d](QWidget *parent) -> QWidget * { return new OutputsPage(d, parent); }},
    };
    if (isSingleSwitch(*m_device))
        tabs.append({QStringLiteral("Status"), QStringLiteral("notes"),
                     [d, &ctx](QWidget *parent) -> QWidget * { return new StatusPage(ctx.paths(), d, parent); }});
    setTabs(std::move(tabs));
}

void MainPage::tabChanging(int index)
{
    Q_UNUSED(index);
    m_device->selectedOutputs.clear();
}

void MainPage::fillMenu(QMenu *menu)
{
    for (KebabMenu entry : menuEntries()) {
        QAction *action = menu->addAction(menuLabel(entry));
        connect(action, &QAction::triggered, this, [this, entry] { detachShown(this, runMenuEntry(entry), menuLabel(entry)); });
    }
}

QList<KebabMenu> MainPage::menuEntries() const
{
    const bool admin = isAdmin(*m_device);
    const bool single = isSingleSwitch(*m_device);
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
        co_await execAsync(new About(context(), window()));
        break;
    case KebabMenu::manual:
        if (device->item.kvId.isSet())
            getPdf(this, device->item.kvId.get());
        break;
    case KebabMenu::portInfo: {
        co_await openHeld(new PortNameChangePage(device.get()), QStringLiteral("/PortNameChangePage"));
        if (self)
            device->setRefresh(0);
        break;
    }
    case KebabMenu::editModeAlias: {
        auto hold = device->holdPolling();
        co_await execAsync(new ModeNameSetupAlertDialog(device.get(), window()));
        hold.release();
        if (self)
            device->bumpRefresh();
        break;
    }
    case KebabMenu::manageUsers:
        co_await execAsync(new ManageUsersAlertDialog(device.get(), window()));
        if (self)
            device->bumpRefresh();
        break;
    case KebabMenu::streamSettings: {
        co_await openHeld(new StreamSettingsPage(device.get()), QStringLiteral("/StreamSettingsPage"));
        if (self)
            device->bumpRefresh();
        break;
    }
    case KebabMenu::filterPorts: {
        auto hold = device->holdPolling();
        co_await execAsync(new FilterDialog(device.get(), device.get(), portFilterLook(), window()));
        hold.release();
        if (self)
            rebuild();
        break;
    }
    case KebabMenu::switchManagement: {
        co_await openHeld(new SwitchManagementPage(device.get()), QStringLiteral("/SwitchManagementPage"));
        if (self)
            device->bumpRefresh();
        break;
    }
    case KebabMenu::reboot:
        co_await rebootDevice();
        break;
    }
}

QCoro::Task<void> MainPage::rebootDevice()
{
    QPointer<MainPage> self(this);
    const int answer = co_await execAsync(new ConfirmationDialog(QStringLiteral("Are you sure you want to reboot?"), window()));
    if (!self || answer != QDialog::Accepted)
        co_return;
    std::shared_ptr<Device> device = m_device;
    const bool rebooting = co_await device->reboot();
    if (!self)
        co_return;
    if (!rebooting) {
        showRSnackbar(QStringLiteral("Reboot failed"), 4);
        co_return;
    }
    const QString tag = recordTag(device->item);
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
    showGreenSnackbar(QStringLiteral("Rebooting ") + tag);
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
        co_await DevicePage::enteredBackground(state);
}

} // namespace kelzo::kv719
