#pragma once

// The Vizio SmartCast remote page: builds the controller over the record (and
// the device object's client when the device list opened it), hands it to the
// shared remote screen with the guide and app shortcuts, and asks for the PIN
// each time the TV shows one.
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/vizio/vizio_remote_controller.h"

#include <QPointer>
#include <QWidget>
#include <exception>

namespace kelzo {
class ServiceProvider;
class RemoteMainScaffold;
struct RemotePadAction;
} // namespace kelzo

namespace kelzo::vizio {

class VizioPinDialog;

class MainPage : public QWidget
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    RemoteMainScaffold *scaffold() const { return m_scaffold; }
    VizioRemoteController *controller() const { return m_controller; }
    // The open PIN dialog, if any.
    VizioPinDialog *pinDialog() const;
    // A failure of a shortcut as the page's short message, while the page is shown.
    void showFailure(const QString &prefix, const std::exception &error);

private:
    QList<RemotePadAction> extras();
    void onPinWait();

    QPointer<VizioRemoteController> m_controller;
    QPointer<VizioPinDialog> m_pinDialog;
    RemoteMainScaffold *m_scaffold;
};

} // namespace kelzo::vizio
