#include "ui/tools/provisioning/port_isolation_controls_card.h"

#include "core/tools/provisioning/port_provision_script.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "ui/tools/provisioning/av_wizard_redraw_latch.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/detach_shown.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

bool PortIsolationControlsCard::isShownFor(const AvBulkProvisionWizard &c)
{
    return c.job().portIsolationMode == PortIsolationMode::switchAutomated && c.job().switchSetupComplete();
}

bool PortIsolationControlsCard::canRestoreAll(const AvBulkProvisionWizard &c)
{
    const bool live = !c.job().dryRun;
    const bool busy = c.isolation().isolationBusy() || c.review().reviewWatchBusy();
    const bool runBetweenGates = c.isRunning() && !c.run().awaitingFactoryDetect() && !c.run().awaitingPortContinue();
    return live && !busy && !c.review().reviewWatchPort() && isShownFor(c) && !runBetweenGates;
}

PortIsolationControlsCard::PortIsolationControlsCard(AvBulkProvisionWizard &controller, bool compact,
                                                     QWidget *parent)
    : QFrame(parent), m_controller(controller), m_compact(compact)
{
    setObjectName(QStringLiteral("portIsolationControlsCard"));
    if (!compact)
        setCard(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(compact ? 0 : 14, compact ? 0 : 12, compact ? 0 : 14, compact ? 0 : 12);
    m_column->setSpacing(8);
    m_latch = new AvWizardRedrawLatch([this] { refresh(); }, this);
    connect(&m_controller, &AvBulkProvisionWizard::changed, m_latch, &AvWizardRedrawLatch::request);
    refresh();
}

void PortIsolationControlsCard::refresh()
{
    clearLayoutItems(m_column);
    AvBulkProvisionWizard &c = m_controller;
    AvBulkProvisionWizard *cp = &m_controller;
    setVisible(isShownFor(c));
    if (!isShownFor(c))
        return;
    const ProvisionJob &job = c.job();
    const bool live = !job.dryRun;
    const bool busy = c.isolation().isolationBusy() || c.review().reviewWatchBusy();
    if (!m_compact)
        m_column->addWidget(runLabel(QStringLiteral("Port isolation"), TextRole::titleMedium, this));
    m_column->addWidget(runLabel(job.dryRun ? QStringLiteral("Preview: Isolate / Open port / Refresh are disabled (no switch ops).")
                                            : QStringLiteral("Isolate parks ports off the management VLAN. Open port brings the "
                                                             "focused port back onto management. Navigation only changes focus."),
                                 TextRole::muted, this));

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    QPushButton *all = runButton(QStringLiteral("Isolate all"), QStringLiteral("link_off"), RunButtonKind::outlined,
                                 QStringLiteral("isolateAll"), this);
    all->setEnabled(live && c.isolation().canUseIsolationControls());
    connect(all, &QPushButton::clicked, this, [this, cp] { detachShown(this, cp->isolation().isolateAll(), QStringLiteral("Isolating all ports")); });
    first->addWidget(all);
    QPushButton *restore = runButton(QStringLiteral("Restore all"), QStringLiteral("link"), RunButtonKind::outlined,
                                     QStringLiteral("restoreAll"), this);
    restore->setEnabled(canRestoreAll(c));
    connect(restore, &QPushButton::clicked, this,
            [this, cp] { detachShown(this, cp->isolation().restoreAllPorts(), QStringLiteral("Restoring all ports")); });
    first->addWidget(restore);
    QPushButton *refreshButton = runButton(QStringLiteral("Refresh status"), QStringLiteral("refresh"), RunButtonKind::outlined,
                                           QStringLiteral("refreshIsolation"), this);
    refreshButton->setEnabled(live && !busy);
    connect(refreshButton, &QPushButton::clicked, this,
            [this, cp] { detachShown(this, cp->isolation().refreshPortIsolationStatus(), QStringLiteral("Reading the ports")); });
    first->addWidget(refreshButton);
    first->addStretch(1);
    m_column->addLayout(first);

    ProvisionJob copy = job;
    const QList<PortPlanEntry> runPorts = PortProvisionScript(copy).portsForRun();
    if (!runPorts.isEmpty()) {
        auto *second = new QHBoxLayout;
        second->setSpacing(8);
        second->addWidget(runLabel(QStringLiteral("Focus "), TextRole::body, this, false));
        auto *focus = new QComboBox(this);
        focus->setObjectName(QStringLiteral("isolationFocus"));
        for (const PortPlanEntry &p : runPorts)
            focus->addItem(QStringLiteral("Port %1 · %2").arg(p.port).arg(isolationWord(c.isolation().isolationStatusFor(p.port))), p.port);
        const int shown = c.isolation().isolationFocusPort() ? focus->findData(*c.isolation().isolationFocusPort()) : -1;
        focus->setCurrentIndex(shown >= 0 ? shown : 0);
        focus->setEnabled(!busy);
        connect(focus, &QComboBox::activated, this,
                [cp, focus](int index) { cp->isolation().setIsolationFocusPort(focus->itemData(index).toInt()); });
        second->addWidget(focus);
        QLabel *chip = runChip(isolationWord(c.isolation().focusIsolationStatus()), ChipTone::neutral, this);
        chip->setObjectName(QStringLiteral("focusIsolationChip"));
        second->addWidget(chip);
        second->addStretch(1);
        m_column->addLayout(second);
        // The port's own actions on a row of their own, so that a narrow side panel holds them.
        auto *third = new QHBoxLayout;
        third->setSpacing(8);
        QPushButton *isolate = runButton(QStringLiteral("Isolate"), QStringLiteral("lock"), RunButtonKind::tonal,
                                         QStringLiteral("isolateFocus"), this);
        isolate->setEnabled(live && c.isolation().canUseIsolationControls() && c.isolation().isolationFocusPort().has_value());
        connect(isolate, &QPushButton::clicked, this,
                [this, cp] { detachShown(this, cp->isolation().isolateFocusPort(), QStringLiteral("Isolating the port")); });
        third->addWidget(isolate);
        QPushButton *open = runButton(QStringLiteral("Open port"), QStringLiteral("lock_open"), RunButtonKind::filled,
                                      QStringLiteral("openFocus"), this);
        open->setEnabled(c.isolation().canFetchFocusPort());
        connect(open, &QPushButton::clicked, this,
                [this, cp] { detachShown(this, cp->isolation().fetchFocusPort(), QStringLiteral("Opening the port")); });
        third->addWidget(open);
        if (c.run().manualTargeting() && (c.run().awaitingFactoryDetect() || c.run().awaitingPortContinue())) {
            QPushButton *resume = runButton(QStringLiteral("Resume auto"), QStringLiteral("play_arrow"), RunButtonKind::filled,
                                            QStringLiteral("isolationResumeAuto"), this);
            resume->setEnabled(c.isRunning());
            connect(resume, &QPushButton::clicked, this,
                    [this, cp] { detachShown(this, cp->run().resumeFactoryDetectAuto(), QStringLiteral("Resuming auto targeting")); });
            third->addWidget(resume);
        }
        third->addStretch(1);
        m_column->addLayout(third);
    }
    if (c.isolation().isolationMessage()) {
        QLabel *message = runLabel(*c.isolation().isolationMessage(), TextRole::small, this);
        message->setObjectName(QStringLiteral("isolationMessage"));
        m_column->addWidget(message);
    }
}

} // namespace kelzo::provisioning
