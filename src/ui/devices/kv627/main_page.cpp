/*
 * Ties the running of one installation to a visible page: the constructor restores the stored
 * state, starts the network and the poll, then builds the bar and the tabs, and the destructor
 * closes the reply server. The tabs, the discovery sheet and the settings all work on the one
 * device held here by shared pointer. Its changed signal leads back to updateBar, which decides
 * what the edit switch and the discovery button show. Tasks that wait guard what may go away
 * meanwhile, with a QPointer or a shared pointer of their own.
 */
#include "ui/devices/kv627/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv627/device.h"
#include "core/devices/kv627/family.h"
#include "ui/base/theme.h"
#include "ui/devices/kv627/devices_page.h"
#include "ui/devices/kv627/discovered_units_sheet.h"
#include "ui/devices/kv627/groups_page.h"
#include "ui/devices/kv627/settings_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv627 {

namespace {

// The interface first: the reply server names the address it listens on.
QCoro::Task<> startNetwork(QPointer<Device> device)
{
    // The QPointer becomes null when the device is destroyed, so it is tested on entry and again
    // after the wait, before the second step touches the device.
    if (!device)
        co_return;
    co_await device->initializeIp();
    if (device)
        co_await device->ensureTcpReplyServer();
}

// A missing interval becomes 5 through value_or, and a stored 0 or negative one through the last
// line, so the result is at least 1. A stored 20 stays 20.
int pollingInterval(const Device &device)
{
    const int seconds = device.scanOptions().pollingInterval.value_or(5);
    return seconds > 0 ? seconds : 5;
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), parent)
{
}

MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : DevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv627MainPage"));
    menuFollowsUserLock();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    Device *d = m_device.get();
    d->restoreStoredPorts();
    d->loadSaveModeList(d->item.savemodelist.isSet() ? d->item.savemodelist.get() : QString());
    detach(startNetwork(d), QStringLiteral("KV627: starting the network"));

    d->completeScanOptions();
    // The period follows "polling" as stored; a resumed poll runs at the default.
    const bool polling = d->scanOptions().polling;
    // With polling on and 20 stored the period is 20. With polling off the stored value is passed
    // over, and the poll still starts, at 5.
    m_period_s = polling ? pollingInterval(*d) : 5;
    startPolling(QStringLiteral("kv627"), m_period_s);
    if (!polling)
        d->announce(DeviceChange::status);
    d->resumePollingIfAsked();

    // The groups' edit switch sits between the spinner and the menu.
    m_editButton = new QToolButton(scaffold());
    m_editButton->setObjectName(QStringLiteral("deviceEditing"));
    m_editButton->setAutoRaise(true);
    m_editButton->setToolTip(QStringLiteral("Edit groups"));
    connect(m_editButton, &QToolButton::clicked, this, &MainPage::toggleDeviceEditing);
    bool placed = false;
    // The right row is the layout that holds the menu button; inserting at its index pushes the
    // menu one place along. Without such a row the switch becomes an ordinary action.
    for (QHBoxLayout *row : scaffold()->findChildren<QHBoxLayout *>()) {
        const int at = row->indexOf(menuButton());
        if (at >= 0) {
            row->insertWidget(at, m_editButton);
            placed = true;
            break;
        }
    }
    if (!placed)
        scaffold()->addAction(m_editButton);

    ServiceProvider *ctx = &services;
    // The edit button has to exist by now, because the first builder calls updateBar, which uses
    // m_editButton untested. The Devices tab wraps its page in a column to fit the discovery
    // button below it, while the Groups tab is the page itself; devicesPage and groupsPage each
    // rely on their own form.
    setTabs({{QStringLiteral("Devices"), QStringLiteral("input"),
              [this, ctx, d](QWidget *parent) -> QWidget * {
                  auto *tab = new QWidget(parent);
                  auto *column = new QVBoxLayout(tab);
                  column->setContentsMargins(0, 0, 0, 0);
                  column->addWidget(new DevicesPage(*ctx, d, tab), 1);
                  m_discovered = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Discovered units"), tab);
                  m_discovered->setObjectName(QStringLiteral("discoveredUnits"));
                  m_discovered->setToolTip(QStringLiteral("Add the units found on the network"));
                  setAccent(m_discovered);
                  connect(m_discovered, &QPushButton::clicked, this, &MainPage::openDiscovered);
                  column->addWidget(m_discovered, 0, Qt::AlignHCenter);
                  updateBar();
                  return tab;
              }},
             {QStringLiteral("Groups"), QStringLiteral("lan"),
              [ctx, d](QWidget *parent) -> QWidget * { return new GroupsPage(*ctx, d, parent); }}});
    if (d->lastScreen() == QLatin1String("groups"))
        selectTab(1);
    connect(d, &DeviceObject::changed, this, [this] { updateBar(); });
    updateBar();
}

MainPage::~MainPage()
{
    // Members outlive the destructor's body, so the device is still held here.
    m_device->closeTcpReplyServer();
}

int MainPage::pollPeriod() const
{
    return m_period_s;
}

DevicesPage *MainPage::devicesPage() const
{
    return currentTab() ? currentTab()->findChild<DevicesPage *>() : nullptr;
}

GroupsPage *MainPage::groupsPage() const
{
    return qobject_cast<GroupsPage *>(currentTab());
}

// Also runs from the tab builder, before m_discovered has been shown once. That pointer is null
// until the Devices tab is built and after it is left, hence the test. Three units found and
// portAdd allowed give "Discovered units (3)"; none found hides the button.
void MainPage::updateBar()
{
    const bool groups = selectedTab() == 1;
    const bool mayEditGroups = checkUserLock(services(), m_device->item, QStringLiteral("portGroupsEdit"));
    m_editButton->setVisible(groups && mayEditGroups);
    m_editButton->setIcon(materialIcon(QStringLiteral("edit_note"), m_device->deviceEditing ? colorScheme().primary : QColor(Qt::white)));
    if (m_discovered && selectedTab() == 0) {
        const qsizetype found = m_device->discovered().size();
        const bool offer = found > 0 && checkUserLock(services(), m_device->item, QStringLiteral("portAdd"));
        m_discovered->setVisible(offer);
        m_discovered->setText(QStringLiteral("Discovered units (%1)").arg(found));
    }
}

// The picks are dropped when switching on as well as off, and before the announcement, so
// listeners meet the new mode and an empty selection together.
void MainPage::toggleDeviceEditing()
{
    m_device->deviceEditing = !m_device->deviceEditing;
    m_device->selectedReceivers.clear();
    showNSnackbar(this, QStringLiteral("Device Editing: ") + (m_device->deviceEditing ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
    m_device->announce(DeviceChange::selection);
}

// Forgetting the button on leaving the Devices tab keeps updateBar from using it; the tab's
// builder sets it again. The word stored for index 1 is the one the constructor compares with to
// reopen Groups.
void MainPage::tabChanging(int index)
{
    if (index != 0)
        m_discovered = nullptr;
    m_device->setLastScreen(index == 1 ? QStringLiteral("groups") : QStringLiteral("devices"));
}

void MainPage::returned()
{
    m_device->resumePollingIfAsked();
}

void MainPage::openDiscovered()
{
    auto *sheet = new DiscoveredUnitsSheet(m_device.get(), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    // Wraps one of the device's read methods as a menu action. The coroutine takes its own shared
    // pointer before it waits, so the device lasts through the read and the announcement even if
    // the page has gone.
    const auto thenRefresh = [this](QCoro::Task<void> (Device::*read)()) {
        return [this, read]() -> QCoro::Task<void> {
            std::shared_ptr<Device> device = m_device;
            co_await (device.get()->*read)();
            device->announce(DeviceChange::status);
        };
    };
    return {manualEntry(m_device->item.kvId.isSet() ? QString() : QString(k627)),
            {QStringLiteral("Refresh Group IDs"), QString(), thenRefresh(&Device::getAllDeviceGroupIds)},
            {QStringLiteral("Refresh Device Names"), QString(), thenRefresh(&Device::getAllDeviceNames)},
            {QStringLiteral("Settings"), QStringLiteral("debugFeatures"), [this] { return openSettings(); }}};
}

// The local shared pointer keeps the device for the whole task, but nothing keeps the page, so
// self is tested after a wait before any member is used. The announcement needs only the device
// and can precede that test. After construction, m_period_s changes only here.
QCoro::Task<void> MainPage::openSettings()
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    co_await openHeld(new SettingsPage(services(), device.get()), QStringLiteral("/kv627Settings"));
    co_await device->updateSaveModeList();
    if (!self)
        co_return;
    if (device->scanOptions().polling) {
        co_await device->getAllSettings();
        device->announce(DeviceChange::status);
        if (!self)
            co_return;
        m_period_s = pollingInterval(*device);
        startPolling(QStringLiteral("kv627"), m_period_s);
        co_return;
    }
    // Polling is off: the installation is only looked at for discovery, at the default pace.
    m_period_s = 5;
    startPolling(QStringLiteral("kv627"), m_period_s);
    device->announce(DeviceChange::status);
}

} // namespace kelzo::kv627
