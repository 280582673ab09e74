/*
 * Runs one controller's page: it restores the stored state, starts polling, puts the reach banner
 * over the routing page and launches an early pull beside the poll. Menu entries act on the shared
 * device directly or through a dialog. The device is logged out both when the page is destroyed
 * and when the program goes to the background.
 */
#include "ui/devices/kv670/main_page.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/kv670/device.h"
#include "ui/devices/framework/reach_banner.h"
#include "ui/devices/kinds/avip_controller/routing_page.h"
#include "ui/devices/kv670/routing_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QBoxLayout>
#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPointer>

namespace kelzo::kv670 {

namespace {

// The first pull runs beside the poll; a failure leaves the page to the poll.
QCoro::Task<void> firstPull(std::shared_ptr<Device> device)
{
    // `device` is a by-value parameter, so the coroutine keeps the device alive even if the page
    // closes during the pull.
    try {
        co_await device->pullNow();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("Initial data pull failed: ") + errorText(error);
    }
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), parent)
{
}

MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : DevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv670MainPage"));
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    menuFollowsUserLock();
    // Comes before initSettings() and the polling, so both find the restored state in place.
    m_device->restoreFromRecord();
    // The demo shows its installation at once, not after a poll.
    m_device->initSettings();
    startPolling(QStringLiteral("main"), kPollSeconds);
    m_banner = new ReachBanner(nullptr, body());
    body()->layout()->addWidget(m_banner);
    const auto followReach = [this] { m_banner->showReach(m_device->reach(), m_device->reachProblem()); };
    connect(m_device.get(), &Device::reachChanged, m_banner, followReach);
    // reachChanged reports later changes only, so the banner is set once by hand for the present
    // state.
    followReach();
    connect(m_device.get(), &Device::notSent, this, [this](const QString &advice) { showAdvice(this, advice); });
    m_routing = new RoutingPage(services, m_device, body());
    body()->layout()->addWidget(m_routing);
    // Started last, when the banner and the notSent handler are connected, so signals raised by
    // the pull find their receivers.
    detach(firstPull(m_device), QStringLiteral("KV670: first pull"));
}

MainPage::~MainPage()
{
    // Leaving the page ends the controller's session; the next login opens it again.
    m_device->keepDemoState();
    m_device->logout();
}

QCoro::Task<void> MainPage::enteredBackground(AppLifecycleState state)
{
    // Logs out before the first co_await, so the call is made even if the base's work suspends for
    // long.
    m_device->logout();
    co_await DevicePage::enteredBackground(state);
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    // The entries capture this shared pointer, so the device outlives the page for as long as an
    // entry exists.
    std::shared_ptr<Device> device = m_device;
    const avip::ControllerState state = device->controllerState();
    // Turns a plain call into the task-returning function an entry needs. Nothing is awaited
    // inside, so the change is complete when the task returns.
    const auto now = [](std::function<void()> change) -> std::function<QCoro::Task<void>()> {
        return [change]() -> QCoro::Task<void> {
            change();
            co_return;
        };
    };
    // The preview entry reads the flag again when it is chosen and inverts that, so a menu left
    // open does not act on an old value. `state.audioRouting` is read while the list is built.
    return {manualEntry(),
            {QStringLiteral("Show Ungrouped"), QStringLiteral("showUngrouped"), now([device] { device->toggleShowUngrouped(); })},
            {QStringLiteral("Show Previews"), QStringLiteral("showPreviews"),
             now([device] { device->setOption(avip::Option::previews, !device->controllerState().previews); })},
            {QStringLiteral("Sync Controller"), QString(),
             [this, device]() -> QCoro::Task<void> {
                 // Passed on as a function, so the refresh does not begin before the modal calls
                 // it.
                 std::function<QCoro::Task<>()> sync = [device]() { return device->forceRefreshFromController(); };
                 co_await showConfirmationModal(this,
                                                QStringLiteral("This will synchronize current settings from the controller. "
                                                               "Are you sure you want to continue?"),
                                                std::move(sync));
             }},
            {QStringLiteral("Filter"), QString(), [this] { return openFilter(); }},
            {QStringLiteral("Audio Routing"), QString(), now([device] { device->toggleAudioRouting(); }), QString(),
             state.audioRouting}};
}

QCoro::Task<void> MainPage::openFilter()
{
    // The local copy keeps the device alive through the wait for the dialog, even if the page
    // closes meanwhile.
    std::shared_ptr<Device> device = m_device;
    QDialog *dialog = avip::makeFilterDialog(*device, *device, window(),
                                             {PortSide::inputs, PortSide::outputs, PortSide::scenes, PortSide::groups,
                                              PortSide::videoWalls});
    {
        // The braces limit the hold to the dialog's run: it is released before delayRefresh() is
        // called with its 2000 ms.
        auto hold = device->holdPolling();
        co_await execAsync(dialog);
    }
    delayRefresh(device.get(), kFilterHold_ms);
}

} // namespace kelzo::kv670
