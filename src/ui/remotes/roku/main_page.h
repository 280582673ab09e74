#pragma once

// The Roku remote page: builds the controller over the device's ECP client
// and hands it to the shared remote screen, with the Roku's own two pads,
// their layout entries in the options menu, the keyboard and the channel picker.
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/roku/roku_remote_controller.h"

#include <QPointer>
#include <QWidget>
#include <exception>
#include <memory>

namespace kelzo {
class AppContext;
class RemoteMainScaffold;
class RemoteRefreshNotifier;
struct RemotePadBuildArgs;
} // namespace kelzo

namespace kelzo::roku {

class RokuChannelPicker;
class RokuEcpClient;
class RokuIconCache;
class RokuKeyboardDialog;
struct RokuApp;

class MainPage : public QWidget
{
    Q_OBJECT
public:
    MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    RemoteMainScaffold *scaffold() const { return m_scaffold; }
    RokuRemoteController *controller() const { return m_controller; }
    const std::shared_ptr<RokuEcpClient> &client() const { return m_client; }

    RokuKeyboardDialog *openKeyboard(const QColor &accentColor);
    RokuChannelPicker *openChannelPicker();
    // A failure as the short message of the page, worded for a Roku.
    void showRokuError(const std::exception &error);

private:
    QWidget *buildRokuPad(QWidget *parent, const RemotePadBuildArgs &args);
    void onRokuLayoutMenu(const QString &value);
    void onKeypress(const QString &name);
    void onLaunchApp(const RokuApp &channel);

    AppContext &m_context;
    std::shared_ptr<RokuEcpClient> m_client;
    QPointer<RokuRemoteController> m_controller;
    RokuIconCache *m_icons;
    RemoteRefreshNotifier *m_revision;
    RemoteMainScaffold *m_scaffold;
};

} // namespace kelzo::roku
