#pragma once

// The LG webOS remote page: builds the controller over the device's client
// (or a client of its own) and hands it to the shared remote screen with the
// guide, the input picker and the app shortcuts.
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/lg/lg_remote_controller.h"

#include <QPointer>
#include <QWidget>
#include <exception>

namespace kelzo {
class ServiceProvider;
class RemoteMainScaffold;
struct RemotePadAction;
} // namespace kelzo

namespace kelzo::lg {

class MainPage : public QWidget
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    RemoteMainScaffold *scaffold() const { return m_scaffold; }
    LgRemoteController *controller() const { return m_controller; }
    // The page's shortcuts in their order: guide, input, then the apps.
    static QList<RemotePadAction> extrasFor(QPointer<MainPage> page, QPointer<LgRemoteController> controller);
    // "<label> failed: <error>" as the page's short message, while the page is shown.
    void showFailure(const QString &label, const std::exception &error);

private:
    QPointer<LgRemoteController> m_controller;
    RemoteMainScaffold *m_scaffold;
};

} // namespace kelzo::lg
