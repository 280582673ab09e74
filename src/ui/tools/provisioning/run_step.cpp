#include "ui/tools/provisioning/run_step.h"

#include "core/common/error_text.h"
#include "core/tools/provisioning/ip_pool_allocator.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/av_wizard_panel_host.h"
#include "ui/tools/provisioning/av_wizard_panels.h"
#include "ui/tools/provisioning/run_cockpit.h"
#include "ui/tools/provisioning/run_side_panel.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/question_frame.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

constexpr int kMessageSeconds = 4;

} // namespace

RunStep::RunStep(AvBulkProvisionWizard &controller, Hooks hooks, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("runStep"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_cockpit = new RunCockpit(*this, this);
    row->addWidget(m_cockpit, 1);
    m_divider = new QFrame(this);
    m_divider->setObjectName(QStringLiteral("runSideDivider"));
    m_divider->setFrameShape(QFrame::VLine);
    m_divider->setFixedWidth(1);
    setDivider(m_divider);
    row->addWidget(m_divider);
    m_side = new RunSidePanel(*this, this);
    row->addWidget(m_side);
    refresh();
}

bool RunStep::isBench() const
{
    return m_hooks.run.usesBenchSubnet && m_hooks.run.usesBenchSubnet();
}

bool RunStep::isAdHoc() const
{
    const ProvisionJob &job = m_controller.job();
    return PortIsolation::usesAdHocManualProvisioning(job.portIsolationMode, job.usePortPlanTemplate);
}

bool RunStep::isSwitchReady() const
{
    const ProvisionJob &job = m_controller.job();
    return job.portIsolationMode == PortIsolationMode::switchAutomated && job.switchSetupComplete();
}

bool RunStep::inGateLayout() const
{
    const AvBulkProvisionWizard &c = m_controller;
    const bool manualWait = c.run().awaitingManualConnect() && (c.run().manualConnectPort() || c.run().manualConnectIsPair());
    return manualWait || c.run().awaitingFactoryDetect() || c.run().awaitingPortContinue() || c.showPortReviewCard();
}

QList<AvWizardPanelKind> RunStep::offeredKinds() const
{
    QList<AvWizardPanelKind> kinds;
    const bool manual = m_controller.job().portIsolationMode == PortIsolationMode::manualPhysical;
    if (isSwitchReady())
        kinds << AvWizardPanelKind::isolation;
    if (isBench() || manual)
        kinds << AvWizardPanelKind::subnet << AvWizardPanelKind::ipPools;
    if (isBench())
        kinds << AvWizardPanelKind::registry;
    return kinds;
}

QString RunStep::isolationSubtitle(const AvBulkProvisionWizard &c)
{
    int isolated = 0;
    int open = 0;
    for (PortIsolationUiStatus s : c.isolation().isolationStatus()) {
        isolated += s == PortIsolationUiStatus::isolated;
        open += s == PortIsolationUiStatus::open;
    }
    // A failed run leaves its ports unknown: no count to give then either.
    if (isolated == 0 && open == 0)
        return QStringLiteral("Status unknown — open to Isolate / Open port");
    return QStringLiteral("%1 isolated · %2 open").arg(isolated).arg(open);
}

QString RunStep::runStoppedText(const QString &error)
{
    return QStringLiteral("Run stopped: ") + error;
}

void RunStep::refresh()
{
    const bool wide = AvWizardLayout::useWideSidePanel(AvWizardLayout::windowSize(this).width());
    m_divider->setVisible(wide);
    m_side->setVisible(wide);
    auto *row = static_cast<QHBoxLayout *>(layout());
    if (wide) {
        const QSize window = AvWizardLayout::windowSize(this);
        if (AvWizardLayout::useEqualRunSplit(window)) {
            m_side->setMinimumWidth(0);
            m_side->setMaximumWidth(QWIDGETSIZE_MAX);
            row->setStretchFactor(m_side, 1);
        } else {
            m_side->setFixedWidth(AvWizardLayout::sidePanelExtent(window.width()));
            row->setStretchFactor(m_side, 0);
        }
        m_side->refresh();
    }
    m_cockpit->refresh();
}

void RunStep::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleSidebarSync();
}

void RunStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scheduleSidebarSync();
}

void RunStep::scheduleSidebarSync()
{
    if (m_sidebarSyncPending)
        return;
    m_sidebarSyncPending = true;
    // After the frame: the window has its size by then.
    QTimer::singleShot(0, this, [this] {
        m_sidebarSyncPending = false;
        if (isVisible())
            syncSidebar();
    });
}

void RunStep::syncSidebar()
{
    const bool wide = AvWizardLayout::useWideSidePanel(AvWizardLayout::windowSize(this).width());
    if (AvWizardPanelHost *host = AvWizardPanelHost::maybeOf(this)) {
        AvWizardPanelController &panels = host->controller();
        panels.setSidebarAvailable(wide);
        if (wide && !panels.requestedSidebarKind())
            panels.showInSidebar(isSwitchReady() ? AvWizardPanelKind::isolation : AvWizardPanelKind::subnet);
    }
    if (!m_firstFrameDone) {
        m_firstFrameDone = true;
        if (m_hooks.run.maybeAutoStartPoolSubnetSweep)
            m_hooks.run.maybeAutoStartPoolSubnetSweep();
    }
    if (m_side->isVisible() != wide)
        refresh();
}

void RunStep::openPanel(AvWizardPanelKind kind)
{
    if (!m_hooks.panelBody)
        return;
    const QString title = m_hooks.panelTitle ? m_hooks.panelTitle(kind) : QString();
    detachShown(this, AvWizardPanels::open(m_hooks.panelBody(kind), this, kind, title), QStringLiteral("Opening a panel"));
}

QCoro::Task<bool> RunStep::ask(QString name, QString icon, QString title, QString text, QString accept)
{
    const QuestionFrame frame = questionFrame(this, name, title, text);
    auto *glyph = new QLabel(frame.dialog);
    glyph->setObjectName(QStringLiteral("questionIcon"));
    glyph->setPixmap(materialIconPixmap(icon, 28, colorScheme().primary, devicePixelRatioF()));
    frame.column->insertWidget(0, glyph);
    const DialogButtons buttons = addDialogButtons(frame.dialog, frame.column, accept, QStringLiteral("Cancel"));
    QDialog *dialog = frame.dialog;
    connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    const int answer = co_await execAsync(dialog);
    co_return answer == QDialog::Accepted;
}

QCoro::Task<void> RunStep::startRun()
{
    QPointer<RunStep> self(this);
    AvBulkProvisionWizard *c = &m_controller;
    {
        const ProvisionJob &job = c->job();
        if (PortIsolation::usesPortPlanTemplate(job.portIsolationMode, job.usePortPlanTemplate)) {
            const QStringList issues = IpPoolAllocator::planCapacityIssues(job);
            if (!issues.isEmpty()) {
                showNSnackbar(this, issues.first(), kMessageSeconds);
                co_return;
            }
        }
    }
    if (!c->job().dryRun) {
        const qsizetype kept = c->job().registry.size();
        if (kept > 0) {
            const QString name = QStringLiteral("resumeRunDialog");
            const QString icon = QStringLiteral("warning");
            const QString title = QStringLiteral("Resume unfinished ports?");
            const QString text = QStringLiteral("Finished ports stay done. This run continues with the remaining ports "
                                                "(%1 %2 kept where finished).")
                                     .arg(kept)
                                     .arg(kept == 1 ? QStringLiteral("device") : QStringLiteral("devices"));
            const QString accept = QStringLiteral("Continue");
            const bool resume = co_await ask(name, icon, title, text, accept);
            if (!resume || !self)
                co_return;
        }
        const bool manual = c->job().portIsolationMode == PortIsolationMode::manualPhysical;
        const QString name = QStringLiteral("startRunDialog");
        const QString icon = manual ? QStringLiteral("cable") : QStringLiteral("warning");
        const QString title = manual ? QStringLiteral("Start manual cabling run?") : QStringLiteral("Start live provisioning?");
        const QString text = manual ? QStringLiteral("Configure one port at a time. Only that device should be connected.")
                                    : QStringLiteral("Changes devices now. Switch save is on the final step.");
        const QString accept = QStringLiteral("Start live run");
        const bool start = co_await ask(name, icon, title, text, accept);
        if (!start || !self)
            co_return;
    }
    std::optional<QString> failure;
    try {
        co_await c->run().startProvisioning();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // The controller keeps the run's lines in the job log; the operator sees why it ended.
    if (failure && self)
        showNSnackbar(self, runStoppedText(*failure), kMessageSeconds);
}

QCoro::Task<void> RunStep::addAdHocDevice(DeviceRole role)
{
    QPointer<RunStep> self(this);
    const std::function<QCoro::Task<void>(DeviceRole)> provision = m_hooks.run.provisionAdHocDevice;
    if (!provision)
        co_return;
    std::optional<QString> failure;
    try {
        co_await provision(role);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (failure && self)
        showNSnackbar(self, runStoppedText(*failure), kMessageSeconds);
}

} // namespace kelzo::provisioning
