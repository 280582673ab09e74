#include "ui/tools/provisioning/results/verify_step.h"

#include "core/common/error_text.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/av_wizard_panel_entry_tile.h"
#include "ui/tools/provisioning/av_wizard_panel_host.h"
#include "ui/tools/provisioning/av_wizard_panel_scroll_body.h"
#include "ui/tools/provisioning/av_wizard_panels.h"
#include "ui/tools/provisioning/job_summary_strip.h"
#include "ui/tools/provisioning/results/av_ip_web_link.h"
#include "ui/tools/provisioning/results/failed_registry_panel.h"
#include "ui/tools/provisioning/results/registry_counts.h"
#include "ui/tools/provisioning/results/registry_entry_card.h"
#include "ui/tools/provisioning/results/results_palette.h"
#include "ui/tools/provisioning/results/results_tinted_card.h"
#include "ui/tools/provisioning/results/verification_guide.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

void clearColumn(QVBoxLayout *column)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

VerifyStep::VerifyStep(AvBulkProvisionWizard &controller, Inputs inputs, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("verifyStep"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *main = new QWidget(this);
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    m_strip = new JobSummaryStrip(main);
    column->addWidget(m_strip);

    m_success = new ResultsTintedCard(ResultsPalette::goodCard(), std::nullopt, main);
    m_success->setObjectName(QStringLiteral("verifiedCard"));
    auto *successRow = new QHBoxLayout(m_success);
    successRow->setContentsMargins(14, 10, 14, 10);
    auto *glyph = new QLabel(m_success);
    glyph->setPixmap(materialIconPixmap(QStringLiteral("verified"), 22, ResultsPalette::verified(), devicePixelRatioF()));
    successRow->addWidget(glyph);
    m_successText = new QLabel(m_success);
    m_successText->setObjectName(QStringLiteral("verifiedText"));
    m_successText->setWordWrap(true);
    setTextColor(m_successText, ResultsPalette::goodInk());
    successRow->addWidget(m_successText, 1);
    column->addWidget(m_success);

    m_intro = new QLabel(main);
    m_intro->setObjectName(QStringLiteral("verifyIntro"));
    m_intro->setWordWrap(true);
    setTextRole(m_intro, TextRole::muted);
    column->addWidget(m_intro);

    m_verify = new QPushButton(main);
    m_verify->setObjectName(QStringLiteral("verifyButton"));
    m_verify->setAutoDefault(false);
    fillWhileEnabled(m_verify, QStringLiteral("verified_user"));
    connect(m_verify, &QPushButton::clicked, this,
            [this] { detachShown(this, verify(), QStringLiteral("Verifying")); });
    column->addWidget(m_verify, 0, Qt::AlignLeft);

    m_counts = new QLabel(main);
    m_counts->setObjectName(QStringLiteral("verifyCounts"));
    setTextRole(m_counts, TextRole::muted);
    column->addWidget(m_counts);

    m_tiles = new QWidget(main);
    m_tileColumn = new QVBoxLayout(m_tiles);
    m_tileColumn->setContentsMargins(0, 4, 0, 0);
    m_tileColumn->setSpacing(8);
    column->addWidget(m_tiles);
    column->addStretch(1);
    row->addWidget(main, 1);

    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::VLine);
    m_divider->setFixedWidth(1);
    setDivider(m_divider);
    row->addWidget(m_divider);

    m_registryPanel = new QWidget(this);
    m_registryPanel->setObjectName(QStringLiteral("verifyRegistryPanel"));
    auto *panelColumn = new QVBoxLayout(m_registryPanel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 8);
    auto *listIcon = new QLabel(m_registryPanel);
    listIcon->setPixmap(materialIconPixmap(QStringLiteral("list"), 20, colorScheme().onSurface, devicePixelRatioF()));
    header->addWidget(listIcon);
    auto *heading = new QLabel(QStringLiteral("Registry"), m_registryPanel);
    setTextRole(heading, TextRole::strong);
    header->addWidget(heading, 1);
    panelColumn->addLayout(header);
    auto *rule = new QFrame(m_registryPanel);
    rule->setFrameShape(QFrame::HLine);
    setDivider(rule);
    panelColumn->addWidget(rule);
    auto *scroll = new QScrollArea(m_registryPanel);
    scroll->setObjectName(QStringLiteral("registryScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_registryList = new QWidget;
    m_registryColumn = new QVBoxLayout(m_registryList);
    m_registryColumn->setContentsMargins(12, 8, 12, 12);
    m_registryColumn->setSpacing(6);
    scroll->setWidget(m_registryList);
    setTransparent(scroll);
    panelColumn->addWidget(scroll, 1);
    row->addWidget(m_registryPanel);
    refresh();
}

void VerifyStep::refresh()
{
    const ProvisionJob &job = m_controller.job();
    m_strip->setJob(job);
    const bool passed = job.verificationPassed;
    m_success->setVisible(passed);
    m_successText->setText(VerificationGuide::successMessage(job));
    m_intro->setVisible(!passed);
    m_intro->setText(VerificationGuide::intro(job));
    const bool running = m_controller.isRunning();
    m_verify->setText(running ? QStringLiteral("Verifying…") : QStringLiteral("Verify"));
    m_verify->setEnabled(!running && !job.registry.isEmpty());
    const RegistryCounts counts = RegistryCounts::of(job.registry);
    m_counts->setVisible(counts.total > 0);
    m_counts->setText(QStringLiteral("%1 verified · %2 failed · %3 total").arg(counts.verified).arg(counts.failed).arg(counts.total));
    fillBenchTiles();
    placeRegistryPanel();
    // This step brings its own registry panel: the host offers no sidebar.
    QPointer<VerifyStep> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (AvWizardPanelHost *host = AvWizardPanelHost::maybeOf(self))
            host->controller().setSidebarAvailable(false);
    });
}

void VerifyStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRegistryPanel();
}

void VerifyStep::placeRegistryPanel()
{
    const QSize window = AvWizardLayout::windowSize(this);
    const bool shown = AvWizardLayout::useWideSidePanel(window.width()) && !m_controller.job().registry.isEmpty();
    m_divider->setVisible(shown);
    m_registryPanel->setVisible(shown);
    if (!shown)
        return;
    auto *row = static_cast<QHBoxLayout *>(layout());
    if (AvWizardLayout::useEqualRunSplit(window)) {
        m_registryPanel->setMinimumWidth(0);
        m_registryPanel->setMaximumWidth(QWIDGETSIZE_MAX);
        row->setStretch(2, 1);
    } else {
        m_registryPanel->setFixedWidth(AvWizardLayout::sidePanelExtent(window.width()));
        row->setStretch(2, 0);
    }
    fillRegistryList();
}

void VerifyStep::fillRegistryList()
{
    const ProvisionJob &job = m_controller.job();
    const bool pipeline = bool(m_inputs.pipelineBody) && !m_controller.deviceJourneys().isEmpty();
    if (m_listBuilt && pipeline == m_listedPipeline && (pipeline || m_listed == job.registry))
        return;
    m_listBuilt = true;
    m_listedPipeline = pipeline;
    m_listed = job.registry;
    clearColumn(m_registryColumn);
    if (pipeline) {
        m_registryColumn->addWidget(m_inputs.pipelineBody(m_registryList), 1);
        return;
    }
    const bool sequence = m_inputs.isBench && m_inputs.isBench();
    for (const DeviceRegistryEntry &e : job.registry)
        m_registryColumn->addWidget(new RegistryEntryCard(e, sequence, m_registryList));
    m_registryColumn->addStretch(1);
}

void VerifyStep::fillBenchTiles()
{
    const bool bench = m_inputs.isBench && m_inputs.isBench();
    const bool sweeping = m_controller.sweep().isPoolSweepRunning();
    m_tiles->setVisible(bench);
    if (m_tilesBuilt && bench == m_tilesBench && sweeping == m_tilesSweeping)
        return;
    m_tilesBuilt = true;
    m_tilesBench = bench;
    m_tilesSweeping = sweeping;
    clearColumn(m_tileColumn);
    if (!bench)
        return;
    QPointer<VerifyStep> self(this);
    auto *subnet = new AvWizardPanelEntryTile(
        QStringLiteral("radar"), QStringLiteral("Bench subnet"),
        sweeping ? QStringLiteral("Scan in progress…") : QStringLiteral("Open sweep map and findings"),
        [self] {
            if (self)
                detachShown(self, AvWizardPanels::open(self->m_inputs.subnetBody, self, AvWizardPanelKind::subnet,
                                                       QStringLiteral("Bench subnet")),
                            QStringLiteral("Opening a panel"));
        },
        m_tiles);
    subnet->setObjectName(QStringLiteral("benchSubnetTile"));
    m_tileColumn->addWidget(subnet);
    AvBulkProvisionWizard *controller = &m_controller;
    auto *failed = new AvWizardPanelEntryTile(
        QStringLiteral("error"), QStringLiteral("Failed devices"), QStringLiteral("Retry / inspect failed devices"),
        [self, controller] {
            if (!self)
                return;
            const AvWizardPanelBuilder body = [controller](QWidget *parent) -> QWidget * {
                return new AvWizardPanelScrollBody(new FailedRegistryPanel(controller->commit()), QMargins(16, 12, 16, 16), parent);
            };
            detachShown(self, AvWizardPanels::open(body, self, AvWizardPanelKind::registry, QStringLiteral("Failed devices")),
                        QStringLiteral("Opening a panel"));
        },
        m_tiles);
    failed->setObjectName(QStringLiteral("failedDevicesTile"));
    m_tileColumn->addWidget(failed);
}

QCoro::Task<void> VerifyStep::verify()
{
    QPointer<VerifyStep> self(this);
    std::optional<QString> stopped;
    try {
        co_await m_controller.commit().runVerification();
    } catch (const std::exception &e) {
        stopped = errorText(e);
    }
    if (stopped && self && self->isVisible())
        showNSnackbar(self, QStringLiteral("Verification stopped: ") + *stopped, AvIpWebLink::kWizardMessageSeconds);
}

} // namespace kelzo::provisioning
