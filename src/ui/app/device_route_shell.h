#pragma once

// Wraps every device page: while single-device mode and the settings lock
// are both on, a back request asks for the app-lock password before the page
// may close.
#include "ui/app/app_pages.h"
#include "ui/base/navigator.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace kelzo {

class AppContext;
class SettingsLock;

class ExitPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    // Checks the entry against the lock's password.
    explicit ExitPasswordDialog(SettingsLock &lock, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QLabel *errorLabel() const { return m_error; }

private:
    QCoro::Task<> unlock();

    SettingsLock &m_lock;
    QLineEdit *m_field;
    QLabel *m_error;
};

class DeviceRouteShell : public QWidget, public RoutePopGuard
{
    Q_OBJECT
public:
    DeviceRouteShell(AppContext &context, QWidget *page, RouteExitCallback onExit = {}, QWidget *parent = nullptr);

    QWidget *page() const { return m_page; }
    bool exitLocked() const { return m_exitLocked; }

    bool allowsPop() const override;
    void popHeld(const QVariant &result) override;
    void routeLeft(const QVariant &result) override;

    // True only when the password dialog closed with a verified password.
    QCoro::Task<bool> confirmExitWithPassword();

Q_SIGNALS:
    // The guard state has been read again (after creation or a held request).
    void guardRefreshed();

private:
    QCoro::Task<> refreshOnCreate();
    QCoro::Task<> handleHeldPop(QVariant result);

    AppContext &m_context;
    QWidget *m_page;
    RouteExitCallback m_onExit;
    bool m_exitLocked;
};

} // namespace kelzo
