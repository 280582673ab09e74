#pragma once

// The hub page's card for its KV-751 members: one source library and one
// layout template for the whole hub (kept in the hub record, stream
// passwords in the secret store), copying the library to the selected
// decoders, and the layout, clear and display output sends, which the hub
// page fans out to the selected decoders.
#include "core/data/device_item.h"
#include "core/devices/kv751/encoder_find.h"
#include "core/devices/kv751/scene_model.h"
#include "core/devices/kv751/source.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::hub {

struct HubIp694ScenePanelInputs {
    // The hub page's record; the panel changes the library and the template
    // through onEditHub, as edits of the hub as stored, which it takes.
    DeviceItem *hub = nullptr;
    // The page's selection, of any kind, in the hub's member order.
    QList<DeviceItem> members;
    // The page is idle and something is selected.
    bool enabled = false;
    std::function<QCoro::Task<>(kv751::SceneRecipe)> onApplyScene;
    std::function<QCoro::Task<>()> onClear;
    std::function<QCoro::Task<>(kv751::Ip694Canvas)> onSetCanvas;
    // Makes the change on the hub as stored, which `hub` takes, and redraws
    // the page; false (the page has said why) when it was not stored.
    std::function<QCoro::Task<bool>(std::function<void(DeviceItem &stored)>)> onEditHub;
    std::function<void(const QString &)> onMessage;
};

class HubIp694ScenePanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kListMaxHeight = 220;

    HubIp694ScenePanel(ServiceProvider &services, QWidget *parent = nullptr);

    void setInputs(HubIp694ScenePanelInputs inputs);

    const QList<kv751::Ip694Source> &sources() const { return m_sources; }
    QString templateId() const { return m_templateId; }
    kv751::Ip694Canvas chosenCanvas() const { return m_canvas; }
    bool busy() const { return m_busy; }
    int ip694Count() const;
    int missingChannelCount() const;
    bool mayEdit(const QString &lockKey, const DeviceItem &member) const;

    // Controls, for the page's tests.
    QLabel *countLabel() const { return m_count; }
    QLabel *missingLabel() const { return m_missing; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *copyButton() const { return m_copy; }
    QComboBox *templateBox() const { return m_template; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *fullscreenButton() const { return m_fullscreen; }
    QPushButton *layoutOnlyButton() const { return m_layoutOnly; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *setOutputButton() const { return m_setOutput; }
    QList<QPushButton *> removeButtons() const { return m_removeButtons; }
    QList<QPushButton *> canvasChips() const { return m_canvasChips; }

    // The panel's actions; the send actions run one at a time.
    QCoro::Task<> run(std::function<QCoro::Task<>()> action);
    QCoro::Task<> editSources();
    QCoro::Task<> removeSourceAt(int index);
    QCoro::Task<> setTemplate(QString id);
    void chooseCanvas(kv751::Ip694Canvas canvas);
    QCoro::Task<> provisionSourcesOnly();
    QCoro::Task<> applyIndexedLayout();
    QCoro::Task<> applyFullscreenFirst();
    QCoro::Task<> applyLayoutOnly();
    QCoro::Task<> setDisplayOutput();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static int widthClass(int width);
    void loadFromHub();
    QCoro::Task<> loadPasswords(qint64 hubId);
    // The library changed from `read` to `edited` on the hub as stored (the
    // sources the user added, changed or removed; another writer's stay),
    // after their stream passwords went to the secret store; false when
    // they could not be kept (nothing is written then) or the hub was not
    // stored. The panel then shows the library as stored.
    QCoro::Task<bool> saveDraft(QList<kv751::Ip694Source> read, QList<kv751::Ip694Source> edited);
    QCoro::Task<bool> editHub(std::function<void(DeviceItem &stored)> edit);
    // The hub's library as stored, with the stream passwords `known` holds.
    void takeStoredLibrary(const QList<kv751::Ip694Source> &known);
    QList<DeviceItem> ip694Members() const;
    bool sendPermitted() const;
    void setBusy(bool busy);
    void message(const QString &text);
    void rebuild();
    QWidget *buildContent();
    void addSceneHeading(QWidget *content, QVBoxLayout *column);
    void addSourceLibrary(QWidget *content, QVBoxLayout *column, bool permitted, bool hasSources);
    void addTemplatePicker(QWidget *content, QVBoxLayout *column, bool permitted);
    void addLayoutActions(QWidget *content, QVBoxLayout *column, bool permitted, bool hasSources);
    void addDisplayOutput(QWidget *content, QVBoxLayout *column, bool permitted);
    QWidget *buildSourceList(QWidget *parent);
    void launch(QCoro::Task<> task, const QString &what);

    ServiceProvider &m_services;
    kv751::Ip694EncoderFind::Scanner m_scanner;
    HubIp694ScenePanelInputs m_inputs;
    std::optional<qint64> m_hubId;
    QList<kv751::Ip694Source> m_sources;
    // Bumped by every library change, so a late password read drops itself.
    int m_libraryVersion = 0;
    QString m_templateId;
    kv751::Ip694Canvas m_canvas = kv751::Ip694Canvas::p1080;
    bool m_busy = false;
    int m_builtForWidth = -1;

    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
    QLabel *m_count = nullptr;
    QLabel *m_missing = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_copy = nullptr;
    QComboBox *m_template = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_fullscreen = nullptr;
    QPushButton *m_layoutOnly = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_setOutput = nullptr;
    QList<QPushButton *> m_removeButtons;
    QList<QPushButton *> m_canvasChips;
};

} // namespace kelzo::hub
