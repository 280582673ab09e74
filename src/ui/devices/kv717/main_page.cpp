/*
 * Hosts the splicer's tabs and carries their commands to the device. Construction initialises the
 * device, starts polling, builds the tabs and then detaches start(), which logs in if needed and
 * reads all settings. The tabs share one callback into change(), which holds back the refresh
 * before it sends. Results come back to the tabs through the device's state, not through return
 * values.
 */
#include "ui/devices/kv717/main_page.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv717/device.h"
#include "core/services/service_provider.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/kv717/audio_tab.h"
#include "ui/devices/kv717/settings_tab.h"
#include "ui/devices/kv717/video_tab.h"
#include "ui/devices/kv717/wall_tab.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/page_scaffold.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>

namespace kelzo::kv717 {

namespace {

// Folds an exception into a failed Outcome, so both kinds of failure end in the same log line. The
// text is taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> kv717Sent(QCoro::Task<Outcome> sending, QString what)
{
    Outcome sent;
    try {
        sent = co_await std::move(sending);
    } catch (const std::exception &error) {
        sent = Outcome::failure(errorText(error));
    }
    if (!sent)
        qInfo().noquote() << QStringLiteral("KV717: ") + what + QStringLiteral(" failed: ") + sent.problem;
}

} // namespace

// The login is skipped when the arguments already bring a device of this family; otherwise start()
// performs it.
MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), bool(std::dynamic_pointer_cast<Device>(arguments.device)),
               parent)
{
}

// The base class is initialised before m_device, so it receives the pointer before it is moved
// from.
MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, bool loggedIn, QWidget *parent)
    : MatrixDevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv717MainPage"));
    qInfo().noquote() << QStringLiteral("page init");
    m_device->init();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    startPolling(QStringLiteral("main_page"));
    Device *d = m_device.get();
    const SplicerChange run = [this](int hold_ms, SplicerAction action, QString what) {
        change(hold_ms, std::move(action), std::move(what));
    };
    setTabs({
        {QStringLiteral("Wall"), QStringLiteral("view_quilt"), [d, run](QWidget *p) -> QWidget * { return new WallTab(d, run, p); }},
        {QStringLiteral("Video"), QStringLiteral("videocam"), [d, run](QWidget *p) -> QWidget * { return new VideoTab(d, run, p); }},
        {QStringLiteral("Audio"), QStringLiteral("music_note"), [d, run](QWidget *p) -> QWidget * { return new AudioTab(d, run, p); }},
        {QStringLiteral("Settings"), QStringLiteral("settings"),
         [d, run](QWidget *p) -> QWidget * { return new SettingsTab(d, run, p); }},
    });
    // A constructor cannot await, so the first read runs detached.
    detach(start(loggedIn), QStringLiteral("Reading the splicer"));
}

QCoro::Task<void> MainPage::start(bool loggedIn)
{
    // This local reference keeps the device alive if the page closes during a wait; nothing after
    // it uses the page.
    const std::shared_ptr<Device> device = m_device;
    if (!loggedIn) {
        const ConnResult login = co_await device->login(device->item);
        // A failed login is logged and the settings are read all the same.
        if (login != ConnResult::success)
            qInfo().noquote() << QStringLiteral("KV717: the page's login failed: ") + device->loginFailure;
    }
    co_await device->getAllSettings();
}

void MainPage::change(int hold_ms, SplicerAction action, QString what)
{
    // Comes before the send, so that a refresh does not cut in while the command is under way. An
    // empty action just extends this hold: change(1000, {}, what) delays the refresh and sends
    // nothing.
    delayRefresh(m_device.get(), hold_ms);
    if (!action)
        return;
    detach(kv717Sent(action(), what), what);
}

QCoro::Task<void> MainPage::refreshData()
{
    QPointer<MainPage> self(this);
    const std::shared_ptr<Device> device = m_device;
    // Holds back the periodic refresh while this explicit read runs.
    delayRefresh(device.get(), kRefreshHold_ms);
    // A read already running is joined, not doubled.
    co_await device->getAllSettings();
    // What the read left unchanged is drawn again too.
    device->announce(DeviceChange::status);
}

QCoro::Task<void> MainPage::openPortNames()
{
    co_await execAsync(new PortNamesDialog(m_device.get(), QStringLiteral("Input/Output Setup"), this));
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    // The lambdas return their tasks instead of detaching them, so whoever runs an entry can await
    // its end.
    return {manualEntry(), portSetupEntry([this] { return openPortNames(); }),
            {QStringLiteral("Refresh Data"), QStringLiteral("refresh"), [this] { return refreshData(); }},
            rebootEntry([this] { return rebootAfterConfirmation(); }), aboutEntry()};
}

} // namespace kelzo::kv717
