#pragma once

// The KV-751 page: the decoder's layout as a canvas of panes, the library's
// sources as chips that route into the focused pane, the preset row, and the
// bar that applies the staged scene or discards it. Everything it changes
// goes through the device, which keeps it in the record; the page keeps only
// what it shows. One action at a time; each control is offered only while
// the installer's lock allows its function.
#include "core/devices/kv751/device.h"
#include "core/devices/kv751/encoder_find.h"
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/device_page.h"
#include "ui/devices/kv751/preset_row.h"
#include "ui/widgets/scene/remote_scene_controls.h"
#include "ui/widgets/scene/remote_source_chip_bar.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <optional>

namespace kelzo::kv751 {

class MainPage : public DevicePage
{
    Q_OBJECT
public:
    // The id of the chip that empties the focused pane.
    static inline const QString kEmptyChipId = QStringLiteral("__empty__");

    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    Device *device() const { return m_device.get(); }
    bool busy() const { return m_busy; }
    int focusedSlot() const { return m_focusedSlot; }
    std::optional<QString> selectedPresetId() const { return m_selectedPresetId; }
    const QList<Ip694ScenePreset> &presets() const { return m_presets; }
    // Where the encoder finder of the source editor scans (tests script it).
    void setEncoderScanner(Ip694EncoderFind::Scanner scanner) { m_scanner = std::move(scanner); }

    RemoteSceneScaffold *sceneScaffold() const { return m_scene; }
    // The parts of the current build; absent ones are null.
    RemotePaneCanvas *canvas() const { return m_canvas; }
    RemoteSourceChipBar *chipBar() const { return m_chips; }
    RemoteStagedApplyBar *applyBar() const { return m_applyBar; }
    PresetRow *presetRow() const { return m_presetRow; }
    QLabel *warningLine() const { return m_warning; }
    QWidget *emptySourcesHint() const { return m_emptyHint; }

    QCoro::Task<> apply(bool forceRebind);
    QCoro::Task<> discard();
    QCoro::Task<> selectPreset(Ip694ScenePreset preset);
    QCoro::Task<> restorePreset();
    QCoro::Task<> togglePresetLock(Ip694ScenePreset preset);
    QCoro::Task<> assignFromChip(QString chipId);
    QCoro::Task<> clearSlot(int slot);
    QCoro::Task<> editSources();
    QCoro::Task<> openSourceVisibilityFilter();
    QCoro::Task<> openDisplayOutput();
    QCoro::Task<> openInfoOsd();
    QCoro::Task<> openIdOsd();
    QCoro::Task<> openDecoderName();
    QCoro::Task<> openPresetsPage();
    QCoro::Task<> clearDisplay();
    QCoro::Task<> pushWallBackground(bool clearing);
    QCoro::Task<> reboot();
    QCoro::Task<> factoryReset();

    // The "MAC" row's text: the channel, shortened in the middle when longer
    // than the dashed form.
    static QString channelLabel(const QString &channel);
    // Where the wall background is sent from (tests point it at loopback).
    void setWallBackgroundBind(std::function<QCoro::Task<std::optional<QString>>(QString)> resolve)
    {
        m_wallBind = std::move(resolve);
    }

protected:
    QList<MenuEntry> menuEntries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool allowed(const QString &functionKey) const;
    // False, with the lock's message, when the function is locked now.
    bool allowedNow(const QString &functionKey);
    // Runs one action while no other runs; a second one is dropped.
    // `action` must outlive the run (the caller awaits it).
    QCoro::Task<> run(const std::function<QCoro::Task<>()> &action);
    void showMessage(const QString &text, std::optional<bool> success = std::nullopt);
    void open();
    void followDevice();
    void rebuild();
    void ensureFocusSlot();
    int routingSlot();
    void reresolveSelectedPreset();
    // One build of the scene, a step per part.
    RemoteSceneSlots buildScene(QWidget *parent, const RemoteSceneLayoutInfo &info);
    QLabel *buildChannelWarning(QWidget *parent, bool compact);
    PresetRow *buildPresetRow(QWidget *parent, const DesiredScene &desired);
    QWidget *buildEmptySourcesHint(QWidget *parent, bool compact);
    RemoteSourceChipBar *buildSourceChips(QWidget *parent, const RemoteSceneLayoutInfo &info,
                                          const DesiredScene &desired, const QList<Ip694Source> &sources,
                                          bool mayAssign);
    RemoteStagedApplyBar *buildApplyBar(QWidget *parent, int count, const QColor &primary, bool compact);
    RemotePaneCanvas *buildPaneCanvas(QWidget *parent, const RemoteSceneLayoutInfo &info,
                                      const QList<RemotePaneItem> &panes, bool mayAssign, const QColor &primary);
    QList<int> paneSlots() const;
    // What shares the canvas's column, above and below it.
    int heightAbove() const;
    int heightBelow() const;

    std::shared_ptr<Device> m_device;
    RemoteSceneScaffold *m_scene = nullptr;
    Ip694EncoderFind::Scanner m_scanner;
    std::function<QCoro::Task<std::optional<QString>>(QString)> m_wallBind;
    bool m_busy = false;
    int m_focusedSlot = 0;
    std::optional<QString> m_selectedPresetId;
    QList<Ip694ScenePreset> m_presets;

    QPointer<RemotePaneCanvas> m_canvas;
    QPointer<RemoteSourceChipBar> m_chips;
    QPointer<RemoteStagedApplyBar> m_applyBar;
    QPointer<PresetRow> m_presetRow;
    QPointer<QLabel> m_warning;
    QPointer<QWidget> m_emptyHint;
    qreal m_canvasHeight = 0;
    qreal m_canvasAspect = 16.0 / 9.0;
    // The page's width when it was last built.
    int m_builtWidth = 0;
};

} // namespace kelzo::kv751
