/*
 * Holds a back request on a device page until the exit lock, and then the page's own guard, let it
 * go. The navigator asks allowsPop(), which answers from the cached m_exitLocked; a refusal goes
 * to popHeld(), which reads the lock again, asks for the password if needed and then closes the
 * route. A widget may be gone when its coroutine resumes, so those that touch members after an
 * await hold a QPointer and check it first.
 */
#include "ui/app/device_route_shell.h"

#include "core/app/app_context.h"
#include "core/app/device_route_guard_state.h"
#include "core/settings/settings_lock.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/standard_dialog_buttons.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo {

ExitPasswordDialog::ExitPasswordDialog(SettingsLock &lock, QWidget *parent) : QDialog(parent), m_lock(lock)
{
    setObjectName(QStringLiteral("exitPasswordDialog"));
    setWindowTitle(QStringLiteral("Return to device list"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    setMinimumWidth(400);
    auto *title = new QLabel(QStringLiteral("Return to device list"), this);
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Enter app lock password for access."), this));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("passwordField"));
    m_field->setEchoMode(QLineEdit::Password);
    layout->addWidget(labelledField(QStringLiteral("Password"), m_field, this));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("passwordError"));
    setTextRole(m_error, TextRole::error);
    m_error->hide();
    layout->addWidget(m_error);

    // Enter in the field presses Unlock, the default button.
    const DialogButtons buttons = addDialogButtons(this, layout, QStringLiteral("Unlock"));
    buttons.accept->setObjectName(QStringLiteral("unlockButton"));
    connect(buttons.accept, &QPushButton::clicked, this,
            [this] { detachShown(this, unlock(), QStringLiteral("Checking the password")); });
}

QCoro::Task<> ExitPasswordDialog::unlock()
{
    QPointer<ExitPasswordDialog> self(this);
    const QString entry = m_field->text();
    // The entry and the lock reference are taken before the first await, as the dialog may be
    // destroyed while load() or verify() runs and `self` is checked only after both.
    SettingsLock &lock = m_lock;
    co_await lock.load();
    const bool ok = co_await lock.verify(entry);
    if (!self)
        co_return;
    if (ok) {
        accept();
    } else {
        m_error->setText(QStringLiteral("Incorrect password"));
        m_error->show();
    }
}

// m_exitLocked starts from the guard's last known state, so a back request can be judged before
// the refresh started below has finished.
DeviceRouteShell::DeviceRouteShell(AppContext &context, QWidget *page, RouteExitCallback onExit, QWidget *parent)
    : QWidget(parent), m_context(context), m_page(page), m_onExit(std::move(onExit)),
      m_exitLocked(context.routeGuard().exitLocked())
{
    setObjectName(QStringLiteral("deviceRouteShell"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page->setParent(this);
    layout->addWidget(page);
    detach(refreshOnCreate(), QStringLiteral("Reading the exit lock"));
}

QCoro::Task<> DeviceRouteShell::refreshOnCreate()
{
    QPointer<DeviceRouteShell> self(this);
    co_await m_context.routeGuard().refresh();
    if (!self)
        co_return;
    m_exitLocked = m_context.routeGuard().exitLocked();
    Q_EMIT guardRefreshed();
}

// Both conditions must agree: a locked exit holds any page, and an unlocked one still defers to a
// page that implements RoutePopGuard. A page without that interface counts as willing.
bool DeviceRouteShell::allowsPop() const
{
    const auto *pageGuard = dynamic_cast<const RoutePopGuard *>(m_page);
    return !m_exitLocked && (!pageGuard || pageGuard->allowsPop());
}

void DeviceRouteShell::popHeld(const QVariant &result)
{
    detachShown(this, handleHeldPop(result), QStringLiteral("Leaving the device"));
}

// The result is taken by value because the coroutine can outlive the caller's reference.
QCoro::Task<> DeviceRouteShell::handleHeldPop(QVariant result)
{
    QPointer<DeviceRouteShell> self(this);
    QPointer<Navigator> navigator = Navigator::of(this);
    co_await m_context.routeGuard().refresh();
    if (!self)
        co_return;
    m_exitLocked = m_context.routeGuard().exitLocked();
    Q_EMIT guardRefreshed();
    if (m_exitLocked) {
        const bool ok = co_await confirmExitWithPassword();
        if (!self || !ok)
            co_return;
    }
    // A page that guards its own leaving (unsaved work) decides next and
    // closes the route itself.
    if (auto *pageGuard = dynamic_cast<RoutePopGuard *>(m_page); pageGuard && !pageGuard->allowsPop()) {
        pageGuard->popHeld(result);
        co_return;
    }
    // During the awaits another page may have been pushed or this one removed, so the route is
    // closed only if it is still on top. pop() is used because maybePop() would find m_exitLocked
    // still set and hold the request again.
    if (navigator && navigator->top() == this)
        navigator->pop(result);
}

void DeviceRouteShell::routeLeft(const QVariant &result)
{
    if (m_onExit)
        m_onExit(true, result);
}

QCoro::Task<bool> DeviceRouteShell::confirmExitWithPassword()
{
    // A shell that is not visible asks nothing and answers false, which leaves the route open.
    if (!isVisible())
        co_return false;
    co_return co_await execAsync(new ExitPasswordDialog(m_context.settingsLock(), this)) == QDialog::Accepted;
}

} // namespace kelzo
