/*
 * Shows the shared routing page for one controller, polls its device and fills the page menu. The
 * constructor starts polling, then a first pull that it does not wait for; the destructor closes
 * the session. The menu's actions are coroutines, and the page may be destroyed while one is
 * suspended, so those that open a screen check a QPointer to the page before they touch its
 * members again.
 */
#include "ui/devices/kv752/main_page.h"

#include "core/common/error_text.h"
#include "core/common/line_session.h"
#include "core/devices/kv752/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/avip_controller/routing_page.h"
#include "ui/devices/kv752/names_setup_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::kv752 {

namespace {

// The first pull runs beside the poll; a failure leaves the restored state on screen.
QCoro::Task<void> firstPull(std::shared_ptr<Device> device)
{
    // Caught here because the constructor detaches this task instead of awaiting it. The pointer
    // is taken by value, so the coroutine frame keeps the device alive if the page closes first.
    try {
        co_await device->pullAll();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("Initial data pull failed: ") + errorText(error);
    }
}

// The grid of the KV-752: units are commissioned with the controller's own tools.
avip::RoutingLook routingLook()
{
    avip::RoutingLook look;
    look.noUnitsText = QStringLiteral("No encoders/decoders in the controller project.\nCommission units on the controller "
                                      "(KVY GET STATUS In/Out), then reopen this page.");
    return look;
}

QCoro::Task<void> persistInBackground(std::shared_ptr<Device> device)
{
    co_await device->persistSessionUi();
}

} // namespace

// Looks up the device once and delegates, so that the base class and m_device share the same
// object.
MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), parent)
{
}

// The base is initialised before the members, so it gets its copy of the pointer before the move
// empties the parameter.
MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : DevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv752MainPage"));
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    startPolling(QStringLiteral("main"), kPollSeconds);
    connect(m_device.get(), &Device::commandFailed, this, [this](const QString &advice) { showAdvice(this, advice); });
    m_routing = new avip::RoutingPage(services, m_device, routingLook(), body());
    body()->layout()->addWidget(m_routing);
    detach(firstPull(m_device), QStringLiteral("KV752: first pull"));
}

MainPage::~MainPage()
{
    // Leaving the page ends the controller's session; a new login opens it again.
    m_device->session().setReconnectEnabled(false);
    m_device->session().close();
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    std::shared_ptr<Device> device = m_device;
    // A snapshot for the ticks of this one menu; toggleOption reads the state again when an entry
    // is chosen.
    const avip::ControllerState state = device->controllerState();
    const auto option = [this](avip::Option key) -> std::function<QCoro::Task<void>()> {
        return [this, key]() -> QCoro::Task<void> {
            toggleOption(key);
            co_return;
        };
    };
    // Asks first, then syncs.
    const auto confirmed = [this, device](QString title, QString text, std::function<QCoro::Task<void>(Device &)> sync) {
        // Captures of a coroutine lambda live in the function object, not in the coroutine frame,
        // so the entry's function must outlive the task it started.
        return [this, device, title, text, sync]() -> QCoro::Task<void> {
            const bool confirmed = co_await confirm(title, text);
            if (confirmed)
                co_await sync(*device);
        };
    };
    // Sync Names wraps its call in a coroutine of its own because syncUnitNames yields a result,
    // while these entries need a task without one.
    return {manualEntry(),
            {QStringLiteral("Show Previews"), QString(), option(avip::Option::previews), QString(), state.previews},
            {QStringLiteral("Sync Controller"), QString(),
             confirmed(QStringLiteral("Sync Controller"),
                       QStringLiteral("This will synchronize current settings from the controller. Are you sure you want "
                                      "to continue?"),
                       [](Device &d) { return d.forceRefreshFromController(); })},
            {QStringLiteral("Unit Names"), QString(), [this] { return openUnitNames(); }},
            {QStringLiteral("Sync Names"), QString(),
             confirmed(QStringLiteral("Sync Names"),
                       QStringLiteral("Fetch encoder/decoder names and volumes from the controller. This queries each "
                                      "unit and may take a moment on large systems."),
                       [](Device &d) -> QCoro::Task<void> { co_await d.syncUnitNames(); })},
            {QStringLiteral("Filter"), QString(), [this] { return openFilter(); }},
            {QStringLiteral("Audio Routing"), QString(), option(avip::Option::audioRouting), QString(), state.audioRouting}};
}

void MainPage::toggleOption(avip::Option option)
{
    const avip::ControllerState state = m_device->controllerState();
    // Whatever is not previews is read as audio routing, so a third option would need its own case
    // here. With previews on, choosing that entry sets it to false and leaves audio routing alone.
    m_device->setOption(option, !(option == avip::Option::previews ? state.previews : state.audioRouting));
    detach(persistInBackground(m_device), QStringLiteral("KV752: keeping the page options"));
}

QCoro::Task<bool> MainPage::confirm(QString title, QString text)
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleLarge);
    layout->addWidget(heading);
    auto *message = new QLabel(text, dialog);
    message->setObjectName(QStringLiteral("messageText"));
    message->setWordWrap(true);
    layout->addWidget(message);
    const DialogButtons buttons = addDialogButtons(dialog, layout, QStringLiteral("Continue"));
    connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    // The width is the window's less 32, held between 280 and 480: a window of 400 gives 368, one
    // of 300 gives 280 and one of 1000 gives 480.
    dialog->resize(std::min(std::max(window()->width() - 32, 280), 480), dialog->sizeHint().height());
    co_return co_await execAsync(dialog) == QDialog::Accepted;
}

QCoro::Task<void> MainPage::openUnitNames()
{
    QPointer<MainPage> self(this);
    co_await openHeld(new NamesSetupPage(m_device), QStringLiteral("/kv752UnitNames"));
    // Tested before m_device is read, since that member is gone with the page.
    if (self)
        m_device->announce(DeviceChange::status);
}

QCoro::Task<void> MainPage::openFilter()
{
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    {
        // The block limits the hold to the dialog's time, so it has ended before the save below.
        // The device is passed twice, as the controller and as the source of the port lists.
        auto hold = device->holdPolling();
        co_await execAsync(avip::makeFilterDialog(*device, *device, window()));
    }
    if (!self)
        co_return;
    co_await device->persistSessionUi();
}

} // namespace kelzo::kv752
