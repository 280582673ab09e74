/*
 * Prepares the device object, builds the tabs from its port groups and runs the first read, after
 * which polling may start. Changes announced by the device lead back to syncTabs, so the tabs
 * follow the groups. The reads and several menu actions are coroutines that hold the device by
 * shared pointer, because the page can be destroyed while they wait. The tab last viewed is kept
 * in the device's options: it is written when the page goes to the background or is destroyed, and
 * read again when a page is built.
 */
#include "ui/devices/kv746/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/framework/user_lock.h"
#include "core/devices/framework/refresh_timer.h"
#include "core/devices/kv746/device.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/kv746/command_set_dialog.h"
#include "ui/devices/kv746/group_page.h"
#include "ui/devices/kv746/group_pages.h"
#include "ui/devices/kv746/input_volume_dialog.h"
#include "ui/devices/kv746/routing_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>

namespace kelzo::kv746 {

namespace {

// Runs before the delegated constructor, which reads the last viewed page and the groups straight
// away and so needs a device that is already restored.
std::shared_ptr<Device> audioMatrixFor(ServiceProvider &services, const DevicePageArguments &arguments)
{
    auto device = pageDevice<Device>(services, arguments, {.ownDevice = true, .placeholder = std::nullopt});
    device->restoreFromRecord();
    device->initSettings();
    return device;
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, audioMatrixFor(services, arguments), parent)
{
}

// The base class gets its copy of the pointer before the member takes it by move; bases are
// initialised first, so the order is fixed.
MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv746MainPage"));
    menuFollowsUserLock();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    const int stored = m_device->options().lastViewedPage;
    syncTabs();
    // The stored tab may be gone because groups were removed. With Matrix and two groups there are
    // three tabs, so a stored 3 falls back to 0, the Matrix page. syncTabs has to run first, or
    // there would be no labels to count.
    selectTab(stored >= 0 && stored < tabLabels().size() ? stored : 0);
    connect(m_device.get(), &DeviceObject::changed, this, [this] { syncTabs(); });
    detachShown(this, firstPull(), QStringLiteral("Reading the audio matrix"));
}

MainPage::~MainPage()
{
    // Done while the tabs still exist and before the device is disposed.
    storePageIndex();
    m_device->dispose();
}

// Null while a group page is the current tab.
RoutingPage *MainPage::routingPage() const
{
    return qobject_cast<RoutingPage *>(currentTab());
}

void MainPage::storePageIndex()
{
    m_device->setLastViewedPage(selectedTab());
}

void MainPage::syncTabs()
{
    const QList<PortGroup> groups = m_device->groups();
    QList<Tab> tabs;
    // The page makers capture these copies instead of the page: each holds a share in the device,
    // but only a plain pointer to the services, which must outlive it.
    std::shared_ptr<Device> device = m_device;
    ServiceProvider *app = &services();
    tabs.append({QStringLiteral("Matrix"), QStringLiteral("grid_on"),
                 [app, device](QWidget *parent) -> QWidget * { return new RoutingPage(*app, device, parent); }});
    // Matrix takes tab 0, so the group at position 2 is tab 3; the line after setTabs subtracts 1
    // for the same reason.
    for (qsizetype position = 0; position < groups.size(); ++position)
        tabs.append({groups.at(position).label(), QStringLiteral("layers"),
                     [app, device, position](QWidget *parent) { return makeGroupPage(*app, device, int(position), parent); }});
    setTabs(tabs);
    // A group page that stayed shown while the groups changed may sit at another place now.
    if (auto *group = qobject_cast<GroupPage *>(currentTab()))
        group->setPosition(selectedTab() - 1);
}

// A failed read is logged, not passed on: the ports are completed and the change announced either
// way, so the page has something to show. Only a successful read with auto refresh on starts the
// polling.
QCoro::Task<> MainPage::firstPull()
{
    // Guards the members: the steps on the device still run if the page is gone, while the flag
    // and the polling need a living page.
    QPointer<MainPage> self(this);
    const std::shared_ptr<Device> device = m_device;
    bool pulled = true;
    try {
        co_await device->getAllSettings();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("Initial data pull failed: ") + errorText(error);
        pulled = false;
    }
    device->completePorts();
    device->announce(DeviceChange::status);
    if (!self)
        co_return;
    m_firstPullDone = true;
    if (pulled && device->options().autoRefresh)
        startPolling(QStringLiteral("main"));
}

// Uses only the local device pointer once it has started waiting, so it needs no check that the
// page still exists. The hold lasts until the coroutine ends, on failure too.
QCoro::Task<> MainPage::pullNow()
{
    const std::shared_ptr<Device> device = m_device;
    auto hold = device->holdPolling();
    try {
        co_await device->getAllSettings();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("Manual refresh error: ") + errorText(error);
    }
    device->completePorts();
    device->announce(DeviceChange::status);
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    const std::shared_ptr<Device> device = m_device;
    // A modal dialog over the held poll.
    const auto held = [device](std::function<QDialog *()> make) {
        // The hold is taken and the dialog made when the entry is chosen, not when the menu is
        // built.
        return [device, make]() -> QCoro::Task<void> {
            auto hold = device->holdPolling();
            co_await execAsync(make());
        };
    };
    QList<MenuEntry> entries{
        manualEntry(),
        portSetupEntry([this, device]() -> QCoro::Task<void> {
            // Comes before the dialog is made, so the dialog opens on the ports as showPorts
            // leaves them.
            device->showPorts();
            // The names the dialog keeps tell the pages themselves.
            co_await execAsync(new PortNamesDialog(device.get(), QStringLiteral("Input/Output Setup"), window()));
        }),
        {QStringLiteral("Input Volume"), QStringLiteral("inputVolModal"),
         held([this, device] { return new InputVolModal(device, window()); })},
        {QStringLiteral("Command Set"), QStringLiteral("cmdSetModal"), held([this, device] { return new CmdSetModal(device, window()); })},
        {QStringLiteral("Show Matrix Details"), QStringLiteral("showInputMatrixModifiers"),
         [this, device]() -> QCoro::Task<void> {
             // Reads the option when the entry is chosen, so it flips the current state and not
             // the one the menu was built with.
             device->setShowMatrixDetails(!device->options().showMatrixDetails);
             co_return;
         },
         QString(), m_device->options().showMatrixDetails},
        {QStringLiteral("Filter"), QStringLiteral("filter"), [this, device]() -> QCoro::Task<void> {
             auto hold = device->holdPolling();
             co_await execAsync(new FilterDialog(device.get(), device.get(), FilterDialogLook(), window()));
             device->showPorts();
         }}};
    // The entry is left out when there is no group editor; the maker's result is tested as well,
    // and a null page opens nothing.
    if (hasGroupEditPage())
        entries << MenuEntry{QStringLiteral("Group"), QStringLiteral("groupEdit"), [this, device]() -> QCoro::Task<void> {
                                 if (QWidget *page = makeGroupEditPage(services(), device)) {
                                     co_await openHeld(page, QStringLiteral("groupEdit"));
                                 }
                             }};
    entries << MenuEntry{QStringLiteral("Auto Refresh"), QStringLiteral("autoRefresh"),
                         [this, device]() -> QCoro::Task<void> {
                             const bool on = !device->options().autoRefresh;
                             // The option is stored before polling is started or cancelled, so it
                             // already holds the new value when either happens.
                             device->setAutoRefresh(on);
                             if (on)
                                 startPolling(QStringLiteral("main"));
                             else
                                 cancelRefreshTimer(device.get());
                             device->announce(DeviceChange::status);
                             co_return;
                         },
                         QString(), m_device->options().autoRefresh}
            << MenuEntry{QStringLiteral("Refresh Now"), QStringLiteral("refreshManual"), [this] { return pullNow(); }};
    // The actions are named by their lock keys.
    for (MenuEntry &entry : entries)
        entry.name = entry.lockKey;
    return entries;
}

QCoro::Task<void> MainPage::enteredBackground(AppLifecycleState state)
{
    Q_UNUSED(state);
    // Written into the device first, so that the state persisted next includes the current tab.
    storePageIndex();
    co_await persistDeviceState(services(), deviceObject());
}

void MainPage::returned()
{
    // A copy, so both tests below see the options as they were on return, whatever the read
    // started in between changes.
    const AudioOptions options = m_device->options();
    if (!options.autoRefreshListed)
        return;
    // Reads once even with auto refresh off; in that case the refresh timer is cancelled
    // afterwards.
    detachShown(this, pullNow(), QStringLiteral("Reading the audio matrix"));
    // Polling comes back only with auto refresh on.
    if (!options.autoRefresh)
        cancelRefreshTimer(m_device.get());
}

} // namespace kelzo::kv746
