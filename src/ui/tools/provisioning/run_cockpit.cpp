#include "ui/tools/provisioning/run_cockpit.h"

#include "core/tools/provisioning/bench/sweep_ui_labels.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/av_wizard_panel_entry_tile.h"
#include "ui/tools/provisioning/job_summary_strip.h"
#include "ui/tools/provisioning/port_ledger_review_card.h"
#include "ui/tools/provisioning/provision_run_phase_card.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/tools/provisioning/run_hero_card.h"
#include "ui/tools/provisioning/run_primary_actions.h"
#include "ui/tools/provisioning/run_step.h"
#include "ui/tools/provisioning/switch_factory_detect_card.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::provisioning {

RunCockpit::RunCockpit(RunStep &step, QWidget *parent) : QWidget(parent), m_step(step)
{
    setObjectName(QStringLiteral("runCockpit"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // One scroll area for the top and the list: in a short window a tall gate
    // card keeps its height and the whole cockpit scrolls, instead of two
    // areas sharing the little room there is.
    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("runCockpitList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("runCockpitContent"));
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_top = new QWidget(content);
    m_top->setObjectName(QStringLiteral("runCockpitTop"));
    m_topColumn = new QVBoxLayout(m_top);
    stack->addWidget(m_top);
    m_listContent = new QWidget(content);
    m_listColumn = new QVBoxLayout(m_listContent);
    stack->addWidget(m_listContent, 1);
    m_list->setWidget(content);
    setTransparent(m_list);
    column->addWidget(m_list, 1);
}

void RunCockpit::refresh()
{
    // The redraw replaces every control: the focused one is found again by its name.
    QWidget *focused = QApplication::focusWidget();
    const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    const int scrolled = m_list->verticalScrollBar()->value();

    const bool compact = AvWizardLayout::useCompactChrome(AvWizardLayout::windowSize(this));
    const int gap = compact ? 8 : 12;
    m_topColumn->setContentsMargins(16, compact ? 8 : 12, 16, 0);
    m_topColumn->setSpacing(gap);
    m_listColumn->setContentsMargins(16, gap, 16, 16);
    m_listColumn->setSpacing(gap);
    clearLayoutItems(m_topColumn);
    clearLayoutItems(m_listColumn);
    fillTop();
    fillList();
    m_listColumn->addStretch(1);

    if (!focusName.isEmpty())
        if (auto *again = findChild<QWidget *>(focusName); again && again->isEnabled())
            again->setFocus(Qt::OtherFocusReason);
    QPointer<QScrollArea> list(m_list);
    QTimer::singleShot(0, m_list, [list, scrolled] {
        if (list)
            list->verticalScrollBar()->setValue(scrolled);
    });
}

QWidget *RunCockpit::primaryActions(QWidget *parent)
{
    RunPrimaryActions::Inputs in;
    in.bench = m_step.isBench();
    QPointer<RunStep> step(&m_step);
    in.onStart = [step] {
        if (step)
            detachShown(step, step->startRun(), QStringLiteral("Starting the run"));
    };
    in.onAdd = [step](DeviceRole role) {
        if (step)
            detachShown(step, step->addAdHocDevice(role), QStringLiteral("Provisioning a unit"));
    };
    return new RunPrimaryActions(m_step.controller(), std::move(in), parent);
}

void RunCockpit::fillTop()
{
    AvBulkProvisionWizard &c = m_step.controller();
    const ProvisionJob &job = c.job();
    auto *strip = new JobSummaryStrip(m_top);
    strip->setJob(job);
    m_topColumn->addWidget(strip);
    const QPointer<RunStep> step(&m_step);
    const auto onRecordOpen = [step](bool open) {
        if (step)
            step->setRecordOpen(open);
    };
    if (m_step.inGateLayout()) {
        const bool manualWait = c.run().awaitingManualConnect() && (c.run().manualConnectPort() || c.run().manualConnectIsPair());
        QWidget *card = nullptr;
        if (manualWait) {
            if (m_step.hooks().cards.manualGuide)
                card = m_step.hooks().cards.manualGuide(c, ManualGuideVariant::activePort, m_top);
        } else if (c.run().awaitingFactoryDetect() || c.run().awaitingPortContinue()) {
            card = new SwitchFactoryDetectCard(c, m_step.recordOpen(), onRecordOpen, m_top);
        } else {
            card = new PortLedgerReviewCard(c, m_step.recordOpen(), onRecordOpen, m_top);
        }
        if (card)
            m_topColumn->addWidget(card);
    } else {
        QWidget *card = nullptr;
        if (m_step.isBench() && m_step.hooks().cards.benchAuto)
            card = m_step.hooks().cards.benchAuto(c, m_top);
        if (!m_step.isBench()) {
            RunHeroCard::Inputs in;
            in.running = c.isRunning();
            in.preview = job.dryRun;
            in.adHoc = m_step.isAdHoc();
            in.activePort = c.run().activePort();
            in.done = c.run().completedCount();
            in.total = c.run().runTotalCount();
            in.shortWindow = AvWizardLayout::windowSize(this).height() < 520;
            card = new RunHeroCard(in, m_top);
        }
        if (card)
            m_topColumn->addWidget(card);
        m_topColumn->addWidget(primaryActions(m_top));
    }
    if (c.run().switchLostMessage() && job.portIsolationMode != PortIsolationMode::manualPhysical) {
        auto *banner = new QFrame(m_top);
        banner->setObjectName(QStringLiteral("switchLostBanner"));
        setProblemBanner(banner);
        auto *row = new QHBoxLayout(banner);
        row->setContentsMargins(12, 8, 12, 8);
        auto *glyph = new QLabel(banner);
        glyph->setPixmap(materialIconPixmap(QStringLiteral("cloud_off"), 20, colorScheme().error, devicePixelRatioF()));
        row->addWidget(glyph);
        QLabel *text = runLabel(*c.run().switchLostMessage(), TextRole::body, banner);
        text->setObjectName(QStringLiteral("switchLostText"));
        row->addWidget(text, 1);
        QPushButton *restore = runButton(QStringLiteral("Restore all"), QString(), RunButtonKind::outlined,
                                         QStringLiteral("switchLostRestoreAll"), banner);
        AvBulkProvisionWizard *cp = &c;
        connect(restore, &QPushButton::clicked, banner,
                [banner, cp] { detachShown(banner, cp->isolation().restoreAllPorts(), QStringLiteral("Restoring all ports")); });
        row->addWidget(restore);
        m_topColumn->addWidget(banner);
    }
}

void RunCockpit::addTile(QVBoxLayout *column, const QString &name, const QString &icon, const QString &title,
                         const QString &subtitle, int kind)
{
    const QPointer<RunStep> step(&m_step);
    auto *tile = new AvWizardPanelEntryTile(icon, title, subtitle, [step, kind] {
        if (step)
            step->openPanel(AvWizardPanelKind(kind));
    }, m_listContent);
    tile->setObjectName(name);
    column->addWidget(tile);
}

void RunCockpit::fillList()
{
    AvBulkProvisionWizard &c = m_step.controller();
    const ProvisionJob &job = c.job();
    const bool gate = m_step.inGateLayout();
    const bool bench = m_step.isBench();
    const bool manual = job.portIsolationMode == PortIsolationMode::manualPhysical;
    if (gate)
        m_listColumn->addWidget(primaryActions(m_listContent));
    if (!bench && !m_step.isAdHoc() && !gate) {
        ProvisionRunPhaseCard::Inputs in;
        in.completedCount = c.run().completedCount();
        in.activePort = c.run().activePort();
        in.role = c.run().activeRole() ? c.run().activeRole() : c.run().manualConnectRole();
        m_listColumn->addWidget(new ProvisionRunPhaseCard(job, in, m_listContent));
    }
    if (m_step.isSwitchReady())
        addTile(m_listColumn, QStringLiteral("isolationTile"), QStringLiteral("link_off"), QStringLiteral("Port isolation"),
                RunStep::isolationSubtitle(c), int(AvWizardPanelKind::isolation));
    if (bench || manual) {
        const QString sweep = c.sweep().isPoolSweepRunning()        ? QStringLiteral("Scan in progress…")
                              : !c.sweep().poolSweepResult().has_value() ? QStringLiteral("Open to scan / view map")
                                                                 : SweepUiLabels::simulatedMark(c.sweep().poolSweepResult()->simulated)
                                                                       + QStringLiteral("Results ready — open for details");
        addTile(m_listColumn, QStringLiteral("subnetTile"), QStringLiteral("radar"),
                bench ? QStringLiteral("Bench subnet") : QStringLiteral("Subnet sweep"), sweep,
                int(AvWizardPanelKind::subnet));
        addTile(m_listColumn, QStringLiteral("poolsTile"), QStringLiteral("lan"), QStringLiteral("IP pools"),
                QStringLiteral("Encoder / decoder assignment ranges"), int(AvWizardPanelKind::ipPools));
    }
    if (bench)
        addTile(m_listColumn, QStringLiteral("failedTile"), QStringLiteral("error"), QStringLiteral("Failed devices"),
                QStringLiteral("Retry / inspect failed devices"), int(AvWizardPanelKind::registry));
    const RunStepCards &cards = m_step.hooks().cards;
    if (manual && !c.isRunning() && !c.run().awaitingManualConnect() && !gate && cards.manualGuide)
        if (QWidget *guide = cards.manualGuide(c, ManualGuideVariant::beforeRun, m_listContent))
            m_listColumn->addWidget(guide);
    if (cards.benchTroubleshooting)
        if (QWidget *help = cards.benchTroubleshooting(c, m_listContent))
            m_listColumn->addWidget(help);
}

} // namespace kelzo::provisioning
