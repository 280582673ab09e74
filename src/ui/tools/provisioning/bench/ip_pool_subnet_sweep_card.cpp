/*
 * Runs the subnet sweep from one button and shows its state. The constructor builds the fixed
 * widgets, and refresh() sets their texts, visibility and enabled state from the controller, both
 * at the start and after changes reported by the follower. press() only starts or cancels the
 * sweep; what the card shows then changes through refresh(). The result view is the one part that
 * is deleted and rebuilt, guarded by the version and lock state it was last built for. The
 * window's width decides where the button sits.
 */
#include "ui/tools/provisioning/bench/ip_pool_subnet_sweep_card.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "ui/tools/provisioning/av_wizard_expandable_section.h"
#include "ui/tools/provisioning/bench/bench_change_follower.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/bench/bench_palette.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_map.h"
#include "ui/tools/provisioning/bench/ip_pool_sweep_result_view.h"
#include "ui/tools/provisioning/discovery_bind_nic_selector.h"
#include "ui/widgets/detach_shown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

IpPoolSubnetSweepCard::IpPoolSubnetSweepCard(AvBulkProvisionWizard &controller, AppData *settings,
                                             const NetworkInfo *network, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ipPoolSubnetSweepCard"));
    const BenchPalette p = BenchPalette::current();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);

    m_headerRow = new QHBoxLayout;
    m_headerRow->setSpacing(8);
    m_headerRow->addWidget(BenchText::icon(QStringLiteral("radar"), p.scheme.primary, 22, this));
    m_headline = BenchText::line(QString(), TextRole::titleMedium, this, QStringLiteral("sweepHeadline"));
    m_headerRow->addWidget(m_headline, 1);
    m_column->addLayout(m_headerRow);
    // The button is in no layout yet; the first refresh() places it through placeAction().
    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("sweepActionButton"));
    connect(m_action, &QPushButton::clicked, this, &IpPoolSubnetSweepCard::press);

    m_description = BenchText::line(QString(), TextRole::secondary, this, QStringLiteral("sweepDescription"));
    m_column->addWidget(m_description);
    // Without settings m_nic stays null, so each later use has to test it.
    if (settings) {
        m_nic = new DiscoveryBindNicSelector(*settings, network, true, std::nullopt, {}, this);
        m_nic->setObjectName(QStringLiteral("sweepNicSelector"));
        m_column->addWidget(m_nic);
    }
    m_map = new IpPoolBenchMap(this);
    m_map->setAccessibleName(QStringLiteral("Bench subnet map by IP address"));
    m_column->addWidget(m_map);
    m_message = BenchText::line(QString(), TextRole::error, this, QStringLiteral("sweepMessage"));
    m_column->addWidget(m_message);
    m_progressBox = new QWidget(this);
    auto *progress = new QVBoxLayout(m_progressBox);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(4);
    m_progress = new QProgressBar(m_progressBox);
    m_progress->setObjectName(QStringLiteral("sweepProgress"));
    m_progress->setTextVisible(false);
    progress->addWidget(m_progress);
    m_progressLabel = BenchText::line(QString(), TextRole::small, m_progressBox, QStringLiteral("sweepProgressLabel"));
    progress->addWidget(m_progressLabel);
    m_column->addWidget(m_progressBox);
    m_resultSlot = new QVBoxLayout;
    m_resultSlot->setContentsMargins(0, 0, 0, 0);
    m_column->addLayout(m_resultSlot);

    new BenchChangeFollower(m_controller.sweep(), this, [this] { refresh(); });
    refresh();
}

// The choice follows the controller's state at the moment of the click, not the button's text,
// which may lag until the next refresh.
void IpPoolSubnetSweepCard::press()
{
    if (m_controller.sweep().isPoolSweepRunning())
        m_controller.sweep().cancelPoolSubnetSweep();
    else
        detachShown(this, m_controller.sweep().startPoolSubnetSweep(), QStringLiteral("The subnet sweep"));
}

void IpPoolSubnetSweepCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width that counts is the window's, not the card's own.
    placeAction(AvWizardLayout::useNarrowContent(AvWizardLayout::windowSize(this).width()));
}

// m_narrow starts empty, which equals neither true nor false, so the first call always places the
// button. It is then taken out of both layouts, as removing it from the one that lacks it does
// nothing. Index 1 is right below the header row, above the description.
void IpPoolSubnetSweepCard::placeAction(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    m_headerRow->removeWidget(m_action);
    m_column->removeWidget(m_action);
    if (narrow)
        m_column->insertWidget(1, m_action, 0, Qt::AlignRight);
    else
        m_headerRow->addWidget(m_action);
}

void IpPoolSubnetSweepCard::refresh()
{
    AvBulkProvisionWizard &c = m_controller;
    // A queued refresh may arrive after the controller was disposed, so nothing else is read from
    // it then.
    if (c.isDisposed())
        return;
    placeAction(AvWizardLayout::useNarrowContent(AvWizardLayout::windowSize(this).width()));
    const bool channelLine = c.job().endpointProductLine == EndpointProductLine::kv763tr;
    const bool benchLine = c.bench().usesAdHocPairProvisioning() || c.bench().usesIp694MacBench();
    // An automatic run that ended in error still blocks a new sweep, as does a provisioning write
    // under way. This holds back starting only: the Stop button below stays enabled even when
    // blocked is true.
    const bool blocked =
        c.bench().benchAutoActive() || c.bench().benchAutoPhase() == BenchAutoPhase::error || c.isProvisionWriteInFlight();
    const bool running = c.sweep().isPoolSweepRunning();

    // The product line is tested first, so a job that is both a channel and a bench line reads
    // "Bench discover".
    m_headline->setText(channelLine ? QStringLiteral("Bench discover")
                                    : benchLine ? QStringLiteral("Bench subnet") : QStringLiteral("Subnet sweep"));
    if (running) {
        m_action->setText(QStringLiteral("Stop"));
        setButtonKind(m_action, ButtonKind::link);
        setAccent(m_action, false);
        m_action->setEnabled(true);
    } else {
        m_action->setText(channelLine ? QStringLiteral("Discover units") : QStringLiteral("Scan subnet"));
        setButtonKind(m_action, ButtonKind::normal);
        setAccent(m_action, true);
        m_action->setEnabled(!blocked);
    }
    m_description->setText(channelLine ? QStringLiteral("Discover IP694 units by channel id. The map shows each unit’s "
                                                        "reported IP — unprovisioned units often share 192.168.0.200.")
                                       : QStringLiteral("Scan this subnet for encoders and decoders."));
    if (m_nic) {
        m_nic->setVisible(channelLine);
        m_nic->setEnabled(!blocked);
    }
    m_map->setVisible(benchLine);
    // The model is fetched only while the map is shown; a hidden map keeps its last one.
    if (benchLine)
        m_map->setModel(c.sweep().benchSubnetMap());

    const std::optional<QString> &message = c.sweep().poolSweepMessage();
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());

    m_progressBox->setVisible(running);
    if (running) {
        const int total = c.sweep().poolSweepTotal();
        // A range of 0 to 0 makes QProgressBar show a busy indicator, used until the total is
        // known. With a total of 200 and 17 done, the bar stands at 17 and the label reads
        // "Checking 17 / 200", unless units are being discovered or identified.
        m_progress->setRange(0, total > 0 ? total : 0);
        if (total > 0)
            m_progress->setValue(c.sweep().poolSweepDone());
        m_progressLabel->setText(total == 0         ? QStringLiteral("Preparing…")
                                 : channelLine      ? QStringLiteral("Discovering…")
                                 : c.sweep().poolSweepIdentifying() ? QStringLiteral("Identifying devices…")
                                                    : QStringLiteral("Checking %1 / %2").arg(c.sweep().poolSweepDone()).arg(total));
    }

    const std::optional<IpPoolSweepResult> &result = c.sweep().poolSweepResult();
    // While a sweep runs the version is empty even if an older result exists, so starting a sweep
    // takes the old result off the card.
    const std::optional<int> version = result && !running ? std::optional<int>(c.sweep().poolSweepResultVersion()) : std::nullopt;
    // The finding tiles' buttons follow the registry lock; a new result starts with its sections as they first are.
    const bool registryBlocked = c.isRegistryMutationBlocked();
    // Nothing to do if the version and the lock state are those already shown and the view exists
    // whenever there is a version. This keeps progress updates from rebuilding the view.
    if (version == m_shownVersion && registryBlocked == m_shownBlocked && (!version || m_result))
        return;
    const auto expanded = [](AvWizardExpandableSection *section) {
        return section ? std::optional<bool>(section->isExpanded()) : std::nullopt;
    };
    // The same version gets here when the lock state changed; only then are the sections' open
    // states carried over. They must be read before the old view is deleted.
    const bool sameResult = version && version == m_shownVersion && m_result;
    const std::optional<bool> unitsOpen = sameResult ? expanded(m_result->unitsSection()) : std::nullopt;
    const std::optional<bool> aliveOpen = sameResult ? expanded(m_result->aliveSection()) : std::nullopt;
    // Deleting the widget also takes it out of its parent and of m_resultSlot, and deleting null
    // does nothing.
    delete m_result;
    m_result = nullptr;
    m_shownVersion = version;
    m_shownBlocked = registryBlocked;
    if (!version)
        return;
    // placeAction() has set m_narrow by now. The view gets it once, when it is built.
    m_result = new IpPoolSweepResultView(c, *result, m_narrow.value_or(false), this);
    // A section can be missing from the view, so it is tested before use.
    if (unitsOpen && m_result->unitsSection())
        m_result->unitsSection()->setExpanded(*unitsOpen);
    if (aliveOpen && m_result->aliveSection())
        m_result->aliveSection()->setExpanded(*aliveOpen);
    m_resultSlot->addWidget(m_result);
    // A child made after its parent is on screen starts hidden, so it needs an explicit show().
    m_result->show();
}

} // namespace kelzo::provisioning
