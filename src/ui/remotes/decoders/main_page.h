#pragma once

// The page of a stream decoder (both models): the staged window layout as a
// canvas of panes, the source library as chips that stage a stream into the
// selected window, the favourite layouts, and the bar that applies the staged
// changes or discards them. The state and the reads and writes are the
// controller's; the page shows it and asks the user. The frame's poll reads
// the decoder by the poll mode; writes hold it.
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/decoders/device.h"
#include "core/remotes/decoders/page_controller.h"
#include "ui/devices/framework/device_page.h"
#include "ui/widgets/scene/remote_scene_controls.h"
#include "ui/widgets/scene/remote_source_chip_bar.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QToolButton;

namespace kelzo::decoders {

class VlmDecoderMainPage : public DevicePage
{
    Q_OBJECT
public:
    VlmDecoderMainPage(ServiceProvider &services, const DevicePageArguments &arguments, const QString &kind,
                       QWidget *parent = nullptr);
    ~VlmDecoderMainPage() override;

    VlmDecoderDevice *device() const { return m_device.get(); }
    // Made once the login finished; null until then.
    VlmDecoderPageController *controller() const { return m_controller; }
    QString title() const { return m_title; }
    // Shown inside another screen's panel: no back button or title of its own.
    bool embedded() const { return m_embedded; }

    RemoteSceneScaffold *sceneScaffold() const { return m_scene; }
    // The parts of the current build; absent ones are null.
    QWidget *banner() const { return m_banner; }
    RemoteLayoutFavoriteBar *favoriteBar() const { return m_favorites; }
    RemotePaneCanvas *canvas() const { return m_canvas; }
    RemoteSourceChipBar *chipBar() const { return m_chips; }
    QWidget *emptySources() const { return m_emptySources; }
    RemoteStagedApplyBar *applyBar() const { return m_applyBar; }
    QToolButton *refreshButton() const { return m_refresh; }

    // The menu's operations.
    QCoro::Task<> manageSources();
    QCoro::Task<> openSourceVisibilityFilter();
    QCoro::Task<> openPresetsPage();
    QCoro::Task<> toggleFavoriteSelected();
    QCoro::Task<> editPollMode();
    void addSampleUris();
    void showDeviceStatus();
    QCoro::Task<> promptAddSource(std::optional<VlmSourceDraft> existing = std::nullopt);

    // The panes of a staged geometry, as the canvas draws them.
    static QList<RemotePaneItem> paneItems(const std::optional<VlmVopos> &vopos, const QStringList &uris,
                                           const std::array<bool, 4> &pending, std::optional<int> selectedWindow,
                                           const QMap<QString, QString> &uriAliases);

protected:
    QList<MenuEntry> menuEntries() override;

private:
    // Logs in, then makes the controller and starts it.
    QCoro::Task<> open();
    void makeController();
    bool offered(const QString &functionKey) const;
    // Runs a function the installer may lock: refuses with a message when locked.
    bool mayRun(const QString &functionKey);
    void showMessage(const QString &text, std::optional<bool> ok);
    void rebuild();
    RemoteSceneSlots buildSlots(QWidget *parent, const RemoteSceneLayoutInfo &info);
    QWidget *buildBanner(QWidget *parent, bool compact);
    QWidget *buildSources(QWidget *parent, bool compact);
    void setPollPeriod(int period_s);

    std::shared_ptr<VlmDecoderDevice> m_device;
    QString m_title;
    bool m_embedded = false;
    QPointer<VlmDecoderPageController> m_controller;
    RemoteSceneScaffold *m_scene = nullptr;
    QToolButton *m_refresh = nullptr;
    QPointer<QWidget> m_banner;
    QPointer<RemoteLayoutFavoriteBar> m_favorites;
    QPointer<RemotePaneCanvas> m_canvas;
    QPointer<RemoteSourceChipBar> m_chips;
    QPointer<QWidget> m_emptySources;
    QPointer<RemoteStagedApplyBar> m_applyBar;
};

} // namespace kelzo::decoders
