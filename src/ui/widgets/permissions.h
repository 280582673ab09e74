#pragma once

// Help for reaching the local network: the step pages run before their first
// LAN use, the "No Network Access" bar and the dialog that says where access
// is granted.
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>

namespace kelzo {

class AppContext;

inline const QString kNetworkAccessNeeded =
    QStringLiteral("Kelzo Control needs access to the local network to connect.");

// "success" or "failure".
QCoro::Task<QString> triggerLocalNetworkPermission();
// Closes the overlay bars, then shows "No Network Access" with the text for
// 5 s; "Learn More" or a tap opens the permission dialog over the context.
void showPermissionSnackBar(const QString &message, QWidget *context);

class PermissionModal : public QDialog
{
    Q_OBJECT
public:
    explicit PermissionModal(AppContext &context, QWidget *parent = nullptr);
    // Every link and "Open Settings" open the system's settings and leave the dialog open.
    static void openSystemSettings(AppContext &context);
};

// Opens the dialog over the window of `context`.
QDialog *showPermissionModal(AppContext &appContext, QWidget *context);

} // namespace kelzo
