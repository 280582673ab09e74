#pragma once

// The page of a remote hub: its members in a rail at the left, the targeted
// members chosen by member, group or all, and a board of remote keys that
// sends one key to every targeted member through the shared controller pool,
// with live progress, each member's outcome as it comes, one summary message
// and the members' online marks.
#include "core/common/detach.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/kv751/hub_scene_send_service.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/hub/remote_send_service.h"
#include "ui/remotes/hub/hub_page_state.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::hub {

class HubCommandBoard;
class HubIp694ScenePanel;
class HubMemberRail;
class HubMessageBar;
class HubTargetStrip;
class RemoteHub;

class MainPage : public QWidget
{
    Q_OBJECT
public:
    // The body width below which the rail is compact.
    static constexpr int kCompactBelow = 520;

    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    static int railWidthFor(int bodyWidth);
    static QColor brandColor(const DeviceItem &member);

    const DeviceItem &hub() const { return m_hub; }
    QList<DeviceItem> members() const;
    const HubSelection &selection() const { return m_selection; }
    const HubReachabilityMarks &marks() const { return m_marks; }
    const HubSendOutcomes &sendOutcomes() const { return m_sendOutcomes; }
    bool busy() const { return m_busy; }
    QString title() const;
    QString subtitle() const;
    QString onlineLabel(const DeviceItem &member) const;
    QColor onlineDotColor(const DeviceItem &member) const;

    HubMemberRail *rail() const { return m_rail; }
    HubTargetStrip *strip() const { return m_strip; }
    HubCommandBoard *board() const { return m_board; }
    HubIp694ScenePanel *ip694Panel() const { return m_ip694Panel; }
    HubMessageBar *messageBar() const { return m_messages; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *retryButton() const { return m_retry; }
    QLabel *hintLabel() const { return m_hint; }
    QLabel *emptyLabel() const { return m_empty; }
    QToolButton *removeSelectedButton() const { return m_removeSelected; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *settingsButton() const { return m_settings; }
    // The app bar's menus; each entry's data is its value ("existing", "groups" ...).
    QMenu *addMenu() const { return m_addMenu; }
    QMenu *settingsMenu() const { return m_settingsMenu; }

    // Selection; each does nothing while busy.
    void toggleSelected(qint64 id);
    void selectAllMembers();
    void clearSelection();
    void applyGroup(const RemoteHubGroup &group);

    // Reads the hub again from the device store, fits the selection, drops
    // departed members from the groups and probes every member.
    QCoro::Task<> reload();
    QCoro::Task<> fanOutKey(RemoteKey key);
    // Probes the members (those of `onlyIds` when given) all at once.
    QCoro::Task<> probeMembers(std::optional<QList<qint64>> onlyIds = std::nullopt);
    QCoro::Task<> verifyAll();
    QCoro::Task<> retryFailed();

    // One KV-751 operation on the targeted KV-751 members: `run` starts it on
    // the members, calls its progress once per finished member and gives one
    // result per member. `label` names it in the summary.
    using Ip694Run = std::function<QCoro::Task<QList<kv751::Ip694HubMemberResult>>(
        QList<DeviceItem> members, kv751::Ip694HubSceneSendService::Progress onProgress)>;
    // With a lock key, a member whose installer locked that function is
    // skipped and counted in the summary.
    QCoro::Task<> fanOutIp694(QString label, Ip694Run run, QString lockKey = QString());
    // The KV-751 panel's sends to the targeted KV-751 members.
    QCoro::Task<> applyIp694Scene(kv751::SceneRecipe recipe);
    QCoro::Task<> clearIp694();
    QCoro::Task<> setIp694Canvas(kv751::Ip694Canvas canvas);
    // Stores the hub record as the panel changed it, then draws the page afresh.
    // One change of the hub, made on the hub as stored, which m_hub takes;
    // says why when it was not stored.
    QCoro::Task<bool> editHubAndRefresh(std::function<void(DeviceItem &stored)> edit);

    // Membership and member operations. Each does nothing while busy and
    // holds the page busy while it works; a failed save shows its message.
    QCoro::Task<> addExisting();
    QCoro::Task<> addNewAndClaim();
    QCoro::Task<> addBatch();
    QCoro::Task<> findAndAddIp694();
    // Makes one KV-751 remote per found decoder and adds them to the hub.
    QCoro::Task<> addFoundIp694(QList<FoundIp694Decoder> found);
    QCoro::Task<> removeSelected();
    QCoro::Task<> removeMember(DeviceItem member);
    QCoro::Task<> forgetPairing(DeviceItem member);
    QCoro::Task<> setDefault(DeviceItem member);
    // Holds the page busy, and the pool off the member, until its page closes.
    QCoro::Task<> openPad(DeviceItem member);
    QCoro::Task<> openManageGroups();
    QCoro::Task<> openTuning();
    QCoro::Task<> saveSelectionAsGroup();

    // A member's own pad opened from this page keeps the pool off that member
    // until it closes; the page clears only the marks it set when it closes.
    QCoro::Task<> markPadOpen(qint64 memberId);
    QCoro::Task<> markPadClosed(qint64 memberId);

    enum class Redraw { now, byCaller };
    // Long operations hold the page busy: everything that starts work is off.
    // With byCaller the page is busy at once but drawn so only when the
    // caller asks (scheduleRebuild), once the work it starts is on its way.
    void setBusy(bool busy, Redraw redraw = Redraw::now);
    void showMessage(const QString &text);
    // Draws the page afresh from the hub as the store keeps it.
    void rebuild();
    // The same, once, when the work under way lets the loop go.
    void scheduleRebuild();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The first look after the page is shown: the members, then their probes.
    QCoro::Task<> start();
    QWidget *buildAppBar();
    QWidget *buildMainColumn();
    void refreshHubFromStore();
    void onSendProgress(const RemoteSendMemberResult &result, int done, int total);
    void showSendResult(const RemoteSendAggregateResult &aggregate);
    int probeFailureThreshold() const;
    // Shows a failure of detached work here, while the page lives.
    FailureNotice failureNotice();
    void applyRailWidth();
    void buildMenus();
    // Runs a member operation from a menu or a row, showing what it throws.
    void runOperation(QCoro::Task<> operation, const QString &what);
    void showSaveFailure();

    ServiceProvider &m_provider;
    QPointer<RemoteHub> m_services;
    DeviceItem m_hub;
    QList<DeviceItem> m_members;
    HubSelection m_selection;
    HubReachabilityMarks m_marks;
    HubSendOutcomes m_sendOutcomes;
    QHash<qint64, int> m_ownPadMarks;
    bool m_busy = false;
    QPointer<QWidget> m_focusBeforeBusy;
    int m_sendDone = 0;
    int m_sendTotal = 0;
    bool m_started = false;
    bool m_compact = false;
    bool m_rebuildScheduled = false;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_removeSelected = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_settings = nullptr;
    QMenu *m_addMenu = nullptr;
    QMenu *m_settingsMenu = nullptr;
    HubMemberRail *m_rail = nullptr;
    QWidget *m_mainColumn = nullptr;
    HubTargetStrip *m_strip = nullptr;
    QWidget *m_verifyRow = nullptr;
    QPushButton *m_verify = nullptr;
    QPushButton *m_retry = nullptr;
    QProgressBar *m_progress = nullptr;
    QScrollArea *m_scroll = nullptr;
    HubCommandBoard *m_board = nullptr;
    HubIp694ScenePanel *m_ip694Panel = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_empty = nullptr;
    HubMessageBar *m_messages = nullptr;
};

} // namespace kelzo::hub
