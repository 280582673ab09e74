/*
 * Builds the remote page for TCL and Google TV sets and feeds the shared remote screen with their
 * extra keys. The constructor picks one of two looks, builds the controller over a copy of the
 * record, and hands it to the scaffold together with the extras. A pressed extra key either runs a
 * controller action through runExtra, whose failures come back to showTclError, or opens a sheet
 * over the page. Pairing runs the other way: the controller signals that it awaits a code, and the
 * dialog's answer goes back to it. Callbacks hold the page through a QPointer, because they can
 * fire after it is gone.
 */
#include "ui/remotes/tcl/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/data/device_data.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/remote_page_arguments.h"
#include "core/remotes/tcl/device.h"
#include "core/remotes/tcl/family.h"
#include "platform/adb_client.h"
#include "platform/platform_services.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/tcl/tcl_choice_sheet.h"
#include "ui/remotes/tcl/tcl_keyboard_sheet.h"
#include "ui/remotes/tcl/tcl_pin_dialog.h"
#include "ui/widgets/message_bars.h"


namespace kelzo::tcl {

namespace {

// What differs between the two looks: texts, accent colour, and the name and kind given to a
// placeholder record.
struct Variant
{
    QString title;
    QString brand;
    QColor accent;
    QString placeholderName;
    QString kind;
};

Variant variant(bool googleTv)
{
    if (googleTv)
        return {QStringLiteral("Google TV / Android TV"), QStringLiteral("Google TV"), QColor(0xFF1A73E8u),
                QStringLiteral("Google TV / Android TV Remote"), QString(kGoogleTvKind)};
    return {QStringLiteral("TCL Google TV"), QStringLiteral("TCL TV"), QColor(0xFFE65300u),
            QStringLiteral("TCL Google TV Remote"), QString(kTclKind)};
}

using Action = std::function<QCoro::Task<>(TclRemoteController &)>;

// Awaits one extra key; its failure goes to the page's message bar.
QCoro::Task<> runExtra(QPointer<MainPage> page, QPointer<TclRemoteController> controller, Action action)
{
    // The page may be destroyed while the key is still being sent, so it is checked again when the
    // failure arrives.
    const std::function<void(const std::exception &)> failed = [page](const std::exception &error) {
        if (page)
            page->showTclError(error);
    };
    co_await runRemoteShortcut(controller, action, failed);
}

// Fills in the device store and the ADB service from the app's provider; other fields of the
// struct keep their defaults.
TclRemoteServices tclServicesOf(ServiceProvider &provider)
{
    TclRemoteServices services;
    services.devices = &provider.devices();
    services.adb = provider.platform().get<AdbService>();
    return services;
}

} // namespace

// Delegates to the constructor below with the app's own services, so both ways of opening the page
// share one setup.
MainPage::MainPage(ServiceProvider &provider, const DevicePageArguments &arguments, const QString &routeName, QWidget *parent)
    : MainPage(provider, arguments, routeName, tclServicesOf(provider), parent)
{
}

MainPage::MainPage(ServiceProvider &provider, const DevicePageArguments &arguments, const QString &routeName,
                   TclRemoteServices services, QWidget *parent)
    : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("tclRemotePage"));
    const auto device = std::dynamic_pointer_cast<Device>(arguments.device);

    const RemotePageRoute route = resolveRemotePageRoute(arguments, device);
    const std::optional<DeviceItem> &found = route.record;
    // Stays empty when there is no record or its kind is unset; the route name alone then decides
    // the look.
    const QString kind = found && found->kvId.isSet() ? found->kvId.get() : QString();
    // Either sign is enough: a record of the Google TV kind opened through "/MainPageRemoteTcl"
    // gets the Google TV look, and so does any record opened through "/MainPageRemoteGoogleTv".
    m_isGoogleTv = kind == kGoogleTvKind || routeName.contains(QLatin1String("GoogleTv"));
    const Variant look = variant(m_isGoogleTv);
    const DeviceItem record = found ? *found : placeholderRemoteItem(look.placeholderName, look.kind);

    // The controller gets its own copy of the record. The LAN client is passed on only when the
    // page was opened with a Device; otherwise it is null.
    auto *controller = new TclRemoteController(std::make_shared<DeviceItem>(record), std::move(services),
                                               device ? device->lanClient() : nullptr);
    m_controller = controller;
    // The same brand goes to the controller and to the screen options, so error messages and the
    // screen name the set alike.
    controller->setBrand(look.brand);
    connect(controller, &TclRemoteController::awaitingPinChanged, this, &MainPage::onAtvPinRequest);

    RemoteScaffoldOptions options;
    options.title = look.title;
    options.accentColor = look.accent;
    options.supportsPairing = true;
    options.routeArgs = route.routeArgs;
    options.powerOnHint = QStringLiteral("Power on skips if already on (ADB poll or last command). Enable Networked "
                                         "standby / Quick Start on the TV for wake.");
    options.powerOffHint = QStringLiteral("Power off skips if already off");
    options.approvalTimeout = std::chrono::seconds(60);
    options.brandLabel = look.brand;
    options.extras = extras();

    m_scaffold = RemoteMainScaffold::fill(this, m_provider, controller, std::move(options));
}

MainPage::~MainPage() = default;

// Defined here because reading a QPointer as a TclPinDialog needs the complete type, which the
// header only forward-declares.
TclPinDialog *MainPage::pinDialog() const
{
    return m_pinDialog.data();
}

// Builds the key list with callbacks that look up the controller at the moment of the press, not
// now.
QList<RemotePadAction> MainPage::extras()
{
    QPointer<MainPage> self(this);
    // Makes the callback for a key that is a pair of codes, one for ADB and one for the LAN
    // channel.
    const auto sends = [self](int adbCode, int lanCode) {
        return [self, adbCode, lanCode]() -> QCoro::Task<> {
            const Action action = [adbCode, lanCode](TclRemoteController &c) { return c.sendExtraCode(adbCode, lanCode); };
            return runExtra(self, self ? self->m_controller : nullptr, action);
        };
    };
    // Makes the callback for a key that opens a choice sheet; it takes the page method to call.
    const auto opens = [self](TclChoiceSheet *(MainPage::*open)()) {
        return [self, open]() -> QCoro::Task<> {
            if (self)
                (self->*open)();
            // The pad expects a task, but opening a sheet is done at once, so an already finished
            // one is returned. The inner lambda is the coroutine and captures nothing, so its
            // frame depends on no closure that may be gone.
            return []() -> QCoro::Task<> { co_return; }();
        };
    };
    QList<RemotePadAction> actions{
        {QStringLiteral("guide"), QStringLiteral("Guide"), QStringLiteral("live_tv"),
         [self]() -> QCoro::Task<> {
             // The guide has its own controller method in place of a fixed pair of codes.
             const Action action = [](TclRemoteController &c) { return c.openGuide(); };
             return runExtra(self, self ? self->m_controller : nullptr, action);
         }},
        {QStringLiteral("menu"), QStringLiteral("Menu"), QStringLiteral("menu"), sends(82, 18)},
        {QStringLiteral("ch_up"), QStringLiteral("Channel +"), QStringLiteral("add"), sends(166, 27)},
        {QStringLiteral("ch_down"), QStringLiteral("Channel \u2212"), QStringLiteral("remove"), sends(167, 28)},
    };
    // ADB digit codes start at 7 for "0", while the LAN code is the digit itself: "5" gets the id
    // digit_5, ADB code 12 and LAN code 5.
    for (int digit = 0; digit <= 9; ++digit)
        actions.append({QStringLiteral("digit_%1").arg(digit), QString::number(digit), QStringLiteral("dialpad"),
                        sends(7 + digit, digit)});
    // Written out because openKeyboard returns another sheet type and so does not fit the method
    // pointer that the helper above takes.
    actions.append({QStringLiteral("keyboard"), QStringLiteral("Keyboard"), QStringLiteral("keyboard"),
                    [self]() -> QCoro::Task<> {
                        if (self)
                            self->openKeyboard();
                        return []() -> QCoro::Task<> { co_return; }();
                    }});
    actions.append({QStringLiteral("apps"), QStringLiteral("Apps"), QStringLiteral("apps"), opens(&MainPage::openApps)});
    actions.append(
        {QStringLiteral("inputs"), QStringLiteral("Inputs"), QStringLiteral("input"), opens(&MainPage::openInputs)});
    return actions;
}

TclChoiceSheet *MainPage::openApps()
{
    return showTclAppsSheet(this, m_controller);
}

TclChoiceSheet *MainPage::openInputs()
{
    return showTclInputsSheet(this, m_controller);
}

TclKeyboardSheet *MainPage::openKeyboard()
{
    return showTclKeyboardSheet(this, m_controller);
}

// Drops the message when the page is hidden. If the controller is already gone, the brand comes
// from the look chosen at construction.
void MainPage::showTclError(const std::exception &error)
{
    if (!isVisible())
        return;
    // Each look names the set it is for.
    showNSnackbar(this, friendlyRemoteError(error, m_controller ? m_controller->brand() : variant(m_isGoogleTv).brand));
}

// Opens the dialog for a new request only: the end of a request closes nothing here, a hidden page
// ignores the signal, and an open dialog is kept so that a repeated signal does not stack a second
// one. m_pinDialog turns null when the dialog is destroyed, which lets a later request open a
// fresh one.
void MainPage::onAtvPinRequest(bool awaiting)
{
    if (!awaiting || !isVisible() || m_pinDialog)
        return;
    QPointer<MainPage> self(this);
    auto *dialog = new TclPinDialog(
        [self](const QString &code) {
            // The code is passed on only while the page is shown and its controller exists;
            // otherwise it is dropped.
            if (self && self->isVisible() && self->m_controller)
                self->m_controller->submitAtvPin(code);
        },
        this);
    m_pinDialog = dialog;
    dialog->show();
    dialog->field()->setFocus(Qt::OtherFocusReason);
}

} // namespace kelzo::tcl
