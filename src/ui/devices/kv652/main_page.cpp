/*
 * Runs the device page: its tabs, the menu's actions, and the logout and login around leaving and
 * returning. buildTabs() runs at the start and again after the wizard, and fills m_tabNames in
 * step with the tabs, so that tabChanging() can turn an index into the name the device remembers.
 * Actions that wait keep their own share of the device, since the page may close in the meantime.
 */
#include "ui/devices/kv652/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv652/device.h"
#include "ui/base/navigator.h"
#include "ui/devices/kv652/operation_page.h"
#include "ui/devices/kv652/port_name_dialog.h"
#include "ui/devices/kv652/routing_page.h"
#include "ui/devices/kv652/routing_wizard_page.h"
#include "ui/devices/kv652/status_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"

#include <functional>
#include <QDebug>
#include <QLabel>
#include <QPointer>

namespace kelzo::kv652 {

namespace {

const QString kPortSetup = QStringLiteral("Input/Output Setup");
const QString kRoutingWizard = QStringLiteral("Routing Wizard");

// Takes the share by value: the coroutine then owns the device until logout ends, even after the
// page is destroyed.
QCoro::Task<> kv652Logout(std::shared_ptr<Device> device)
{
    co_await device->logout();
}

QString kv652Tag(const Device &device)
{
    return device.item.tag.isSet() ? device.item.tag.get() : QString();
}

} // namespace

// The device is looked up once here, and the private constructor hands the same one to the base
// and to m_device.
MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), parent)
{
}

MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : DevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv652MainPage"));
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    m_device->markSummaryDue();
    m_device->init();
    // An overlay bar: the refusal may end after the page closed, on its save.
    connect(m_device.get(), &Device::passwordNotStored, m_device.get(),
            [](const QString &text) { showRSnackbar(text, 10); });
    buildTabs();
}

void MainPage::buildTabs()
{
    Device *d = m_device.get();
    QList<Tab> tabs{{QStringLiteral("PoE Control"), QStringLiteral("video_settings"),
                     [d](QWidget *p) -> QWidget * { return new OperationPage(d, p); }}};
    m_tabNames = {QStringLiteral("poe")};
    if (m_device->routingEnabled()) {
        tabs << Tab{QStringLiteral("Routing"), QStringLiteral("notes"),
                    [d](QWidget *p) -> QWidget * { return new RoutingPage(d, p); }};
        m_tabNames << QStringLiteral("routing");
        tabs << Tab{QStringLiteral("Status"), QStringLiteral("info"),
                    [d](QWidget *p) -> QWidget * { return new StatusPage(d, p); }};
        m_tabNames << QStringLiteral("status");
    }
    // Read before setTabs(), as tabChanging() stores a new name. With routing on, status has index
    // 2 and is selected; poe (0), an unknown name or none (-1) leaves the first tab and an empty
    // shown name.
    const QString last = m_device->lastViewed();
    const qsizetype shown = last.isEmpty() ? -1 : m_tabNames.indexOf(last);
    m_device->setShownTab(shown > 0 ? last : QString());
    setTabs(std::move(tabs));
    if (shown > 0)
        selectTab(int(shown));
}

MainPage::~MainPage()
{
    // A destructor cannot wait, so the logout runs on alone.
    detach(kv652Logout(m_device), QStringLiteral("KV652 logout"));
}

void MainPage::tabChanging(int index)
{
    const QString name = m_tabNames.value(index);
    // The PoE tab reads the switches' PoE summaries again.
    if (name == QLatin1String("poe"))
        m_device->markSummaryDue();
    m_device->setLastViewed(name);
    m_device->setShownTab(name);
}

QCoro::Task<void> MainPage::openPortNames()
{
    // Keeps the device alive while the dialog is open; the page is not touched afterwards. The
    // names are announced however the dialog was closed.
    std::shared_ptr<Device> device = m_device;
    auto *dialog = new PortNameChangeModal652(device.get(), this);
    co_await execAsync(dialog);
    device->announce(DeviceChange::names);
}

QCoro::Task<void> MainPage::openRoutingWizard()
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    // The poll stays off while the wizard is open.
    co_await openHeld(new RoutingWizardPage(device.get()), QStringLiteral("/RoutingWizardPage"));
    if (!self)
        co_return;
    // A finished wizard turns routing on (the Routing and Status tabs appear)
    // and may change the ports: the shown tab is built anew.
    buildTabs();
    selectTab(selectedTab());
}

QCoro::Task<void> MainPage::rebootSwitches()
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    // The action returns nothing, so its result comes back through this local, which lives on
    // while the coroutine waits for the dialog.
    bool rebooted = false;
    const QString question = QStringLiteral("Are you sure you want to reboot?");
    std::function<QCoro::Task<>()> action = [device, &rebooted]() -> QCoro::Task<> {
        const bool done = co_await device->reboot();
        rebooted = done;
    };
    const bool ran = co_await showConfirmationModal(this, question, action);
    if (!ran || !self)
        co_return;
    if (!rebooted) {
        showNSnackbar(this, QStringLiteral("Reboot failed. Check that every switch is on and its password is right, "
                                           "then try again."));
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    const QString message = QStringLiteral("Rebooting ") + kv652Tag(*device);
    // After a successful pop the message goes to the page now on top; without a navigator, or with
    // nothing to pop, it is shown here.
    if (navigator && navigator->pop()) {
        if (QWidget *top = navigator->top())
            showNSnackbar(top, message);
    } else {
        showNSnackbar(this, message);
    }
}

// Logs out, lets the base class do its part, then saves the configurations. If the page closes
// during the logout, the last two are left out. After the base call just the local device is used,
// so the page may be gone by then.
QCoro::Task<void> MainPage::enteredBackground(AppLifecycleState state)
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    co_await device->logout();
    if (!self)
        co_return;
    if (device->portsDifferFromRecord())
        qInfo().noquote() << QStringLiteral("ports changed");
    co_await DevicePage::enteredBackground(state);
    co_await device->saveConfigurations();
}

// Counterpart of enteredBackground(): the logout there makes a new login necessary. It runs
// detached, so the page does not wait for it.
void MainPage::returned()
{
    m_device->markSummaryDue();
    detach(m_device->loginAllSwitches(), QStringLiteral("KV652 login after resume"));
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    return {manualEntry(), portSetupEntry([this] { return openPortNames(); }),
            {kRoutingWizard, QString(), [this] { return openRoutingWizard(); }},
            rebootEntry([this] { return rebootSwitches(); })};
}

} // namespace kelzo::kv652
