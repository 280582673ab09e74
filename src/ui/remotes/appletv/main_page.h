#pragma once

// The Apple TV remote page: builds the controller over the device's
// Companion client and hands it to the shared remote screen with the drawn
// Apple TV remote, and asks for the pairing PIN whenever the controller does.
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/appletv/apple_tv_remote_controller.h"

#include <QPointer>
#include <QWidget>

namespace kelzo {
class ServiceProvider;
class RemoteMainScaffold;
struct RemotePadBuildArgs;
} // namespace kelzo

namespace kelzo::appletv {

class AppleTvPinDialog;

class MainPage : public QWidget
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    RemoteMainScaffold *scaffold() const { return m_scaffold; }
    AppleTvRemoteController *controller() const { return m_controller; }
    // The open PIN dialog, if any.
    AppleTvPinDialog *pinDialog() const;

    static QString title() { return QStringLiteral("Apple TV Remote"); }

private:
    QWidget *buildPad(QWidget *parent, const RemotePadBuildArgs &args);
    void onPinRequest(bool requested);

    ServiceProvider &m_services;
    QPointer<AppleTvRemoteController> m_controller;
    QPointer<AppleTvPinDialog> m_pinDialog;
    RemoteMainScaffold *m_scaffold;
};

} // namespace kelzo::appletv
