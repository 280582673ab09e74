#pragma once

// The Samsung TV remote page: builds the controller over the record (and the
// device object's client when the device list opened it) and hands it to the
// shared remote screen.
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/samsung/samsung_remote_controller.h"

#include <QPointer>
#include <QWidget>

namespace kelzo {
class ServiceProvider;
class RemoteMainScaffold;
} // namespace kelzo

namespace kelzo::samsung {

class MainPage : public QWidget
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    RemoteMainScaffold *scaffold() const { return m_scaffold; }
    SamsungRemoteController *controller() const { return m_controller; }

private:
    QPointer<SamsungRemoteController> m_controller;
    RemoteMainScaffold *m_scaffold;
};

} // namespace kelzo::samsung
