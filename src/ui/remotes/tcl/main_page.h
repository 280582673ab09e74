#pragma once

// The remote page of TCL sets and Google TV / Android TV sets (one page, two
// looks, told apart by the record's kind or the route's name): the shared
// remote screen with the set's extra keys, the apps, inputs and keyboard
// sheets, and the pairing-code dialog when the set asks for one.
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/tcl/tcl_remote_controller.h"

#include <QPointer>
#include <QWidget>
#include <exception>

namespace kelzo {
class ServiceProvider;
class RemoteMainScaffold;
struct RemotePadAction;
} // namespace kelzo

namespace kelzo::tcl {

class TclChoiceSheet;
class TclKeyboardSheet;
class TclPinDialog;

class MainPage : public QWidget
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &provider, const DevicePageArguments &arguments, const QString &routeName,
             QWidget *parent = nullptr);
    // With the set's ports given (tests reach loopback fakes through them).
    MainPage(ServiceProvider &provider, const DevicePageArguments &arguments, const QString &routeName,
             TclRemoteServices services, QWidget *parent = nullptr);
    ~MainPage() override;

    RemoteMainScaffold *scaffold() const { return m_scaffold; }
    TclRemoteController *controller() const { return m_controller; }
    bool isGoogleTv() const { return m_isGoogleTv; }
    // The pairing-code dialog while it is open.
    TclPinDialog *pinDialog() const;

    TclChoiceSheet *openApps();
    TclChoiceSheet *openInputs();
    TclKeyboardSheet *openKeyboard();
    // A failure as the page's short message, worded for a TCL TV.
    void showTclError(const std::exception &error);

    // The extra keys of the pad, in their order.
    QList<RemotePadAction> extras();

private:
    void onAtvPinRequest(bool awaiting);

    ServiceProvider &m_provider;
    QPointer<TclRemoteController> m_controller;
    bool m_isGoogleTv = false;
    RemoteMainScaffold *m_scaffold = nullptr;
    QPointer<TclPinDialog> m_pinDialog;
};

} // namespace kelzo::tcl
