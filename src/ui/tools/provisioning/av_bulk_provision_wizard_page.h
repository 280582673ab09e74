#pragma once

// The page of route "/tools/av-bulk-provision": the bulk-provisioning wizard.
// It owns the wizard controller for as long as it is open, shows the current
// step between the step header and the Back / Continue bar, decides which
// moves need a confirmation or are refused and with which message, guards
// leaving while work runs, and carries the overflow menu of panels and job
// actions. Notifications of the controller and of the panel controller are
// merged into one rebuild per drawn frame. The route argument "switchIp"
// proposes a switch address unless a saved job is resumed.
#include "ui/base/navigator.h"
#include "ui/tools/provisioning/av_wizard_panel_controller.h"
#include "ui/tools/provisioning/av_wizard_panel_overlay.h"
#include "ui/tools/provisioning/av_wizard_run_actions.h"
#include "ui/tools/provisioning/device_status_drawer_controller.h"
#include "ui/tools/provisioning/run_step_cards.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <array>
#include <memory>

class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QWindow;

namespace kelzo {
class AppContext;
}

namespace kelzo::provisioning {

class AvBulkProvisionController;
class AvBulkProvisionWizard;
class AvWizardChrome;
class AvWizardPanelHost;
class DeviceStatusBottomDrawer;
class JobRegistry;
struct AvBulkProvisionServices;

class AvBulkProvisionWizardPage : public PageScaffold, public RoutePopGuard
{
    Q_OBJECT
public:
    static constexpr int kStatusDrawerBand = 44;

    // One step's screen and how it redraws from the controller.
    struct StepView {
        QWidget *widget = nullptr;
        std::function<void()> refresh;
    };
    using StepBuilder = std::function<StepView(AvBulkProvisionWizard &, QWidget *parent)>;

    AvBulkProvisionWizardPage(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
    // For tests: the controller's services chosen by the caller.
    AvBulkProvisionWizardPage(AppContext &context, AvBulkProvisionServices services, const QVariantMap &arguments,
                              QWidget *parent = nullptr);
    ~AvBulkProvisionWizardPage() override;

    // The controller's services over the application context; the job
    // registry they write through lives as long as the tasks that use it.
    // Without an openNetworkScanner the page opens the scanner over itself.
    static AvBulkProvisionServices servicesFor(AppContext &context);

    AvBulkProvisionWizard &wizard() const { return *m_controller; }
    // The whole controller, for the tests that reach into it.
    AvBulkProvisionController &controller() const;
    AvWizardPanelController &panelController() { return m_panels; }
    // What the run screens offer beyond the controller (set before the first move).
    void setRunActions(AvWizardRunActions actions) { m_run = std::move(actions); }
    const AvWizardRunActions &runActions() const { return m_run; }
    // The screen of a step; steps without one show the job summary only.
    void setStepBuilder(int step, StepBuilder builder);
    // The body of a panel kind opened from the menu.
    void setPanelBody(AvWizardPanelKind kind, AvWizardPanelBuilder builder);
    // The device status drawer: what "Device status" opens and the summary it shows in the menu.
    void setStatusDrawer(std::function<void()> expand, std::function<QString()> summary)
    {
        m_expandStatusDrawer = std::move(expand);
        m_pipelineSummary = std::move(summary);
    }
    // The band kept free under the later steps for that drawer.
    QWidget *statusDrawerBand() const { return m_band; }
    DeviceStatusBottomDrawer *statusDrawer() const { return m_statusDrawer; }
    DeviceStatusDrawerController &statusDrawerController() { return m_drawerState; }
    // The cards other screens put into the Run step (set before the Run step shows).
    void setRunStepCards(RunStepCards cards);

    // Step titles and subtitles of the page.
    static QString stepSubtitle(int step, bool manualCabling);

    QWidget *stepWidget() const { return m_stepView.widget; }
    int shownStep() const { return m_shownStep; }
    AvWizardChrome *chrome() const { return m_chrome; }
    AvWizardPanelHost *panelHost() const { return m_host; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *forwardButton() const { return m_forward; }
    QToolButton *menuButton() const { return m_menuButton; }
    AvWizardPanelOverlay *endDrawer() const { return m_drawer; }
    bool isLoadingShown() const;
    int rebuildCount() const { return m_rebuilds; }
    // The menu's items as they are built when it opens; a subtitle follows a tab.
    QList<QAction *> menuItems();

    // The moves of the bottom bar, the step header and the back request.
    QCoro::Task<void> continueFromStep();
    QCoro::Task<void> back();
    QCoro::Task<void> tapStep(int position);
    QCoro::Task<void> confirmResults();
    QCoro::Task<void> startNewJobAsked();
    QCoro::Task<void> openPanel(AvWizardPanelKind kind);

    bool allowsPop() const override;
    void popHeld(const QVariant &result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static std::unique_ptr<AvBulkProvisionWizard> makeController(AvBulkProvisionServices services, QWidget *page);
    void build();
    void scheduleRebuild();
    void runScheduledRebuild();
    void rebuild();
    void showStep(int step);
    void applyKeyboardOrder();
    void openEndDrawer();
    void fillMenu();
    QCoro::Task<void> start(QVariantMap arguments);
    QCoro::Task<bool> askResume();
    QCoro::Task<bool> resultsConfirmed(int target);
    QCoro::Task<int> askResultsLookRight();
    // Leaves the Run step's watch first when the move leaves Run.
    QCoro::Task<void> moveFrom(int step, int target);
    QCoro::Task<void> leaveGuarded();
    StepView defaultStepView(int step, QWidget *parent);
    QString panelTitle(AvWizardPanelKind kind) const;
    AvWizardPanelBuilder panelBody(AvWizardPanelKind kind);

    AppContext &m_context;
    AvWizardPanelController m_panels;
    DeviceStatusDrawerController m_drawerState;
    RunStepCards m_runCards;
    std::unique_ptr<AvBulkProvisionWizard> m_controller;
    AvWizardRunActions m_run;
    QHash<int, StepBuilder> m_stepBuilders;
    QHash<int, AvWizardPanelBuilder> m_panelBodies;
    std::function<void()> m_expandStatusDrawer;
    std::function<QString()> m_pipelineSummary;

    bool m_rebuildScheduled = false;
    bool m_rebuildQueued = false;
    QPointer<QWindow> m_watchedWindow;
    int m_rebuilds = 0;
    bool m_asking = false;

    QStackedWidget *m_views = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_main = nullptr;
    AvWizardChrome *m_chrome = nullptr;
    AvWizardPanelHost *m_host = nullptr;
    QWidget *m_band = nullptr;
    DeviceStatusBottomDrawer *m_statusDrawer = nullptr;
    QScrollArea *m_scroll = nullptr;
    StepView m_stepView;
    int m_shownStep = -1;
    QPushButton *m_back = nullptr;
    QPushButton *m_forward = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<AvWizardPanelOverlay> m_drawer;
};

} // namespace kelzo::provisioning
