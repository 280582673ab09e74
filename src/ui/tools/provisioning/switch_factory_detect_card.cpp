/*
 * Draws one open port gate of a provisioning run as a card: headline and state chip, step and port
 * counts, the port's record, the watch message, and a wrapping row of controls. The constructor
 * reads the wizard controller once and fixes text, visibility and enabled state from that reading;
 * the card has no update method, so a later state needs a new card. Clicks go the other way,
 * straight into the controller's run object. Preview runs and manual targeting change which parts
 * appear.
 */
#include "ui/tools/provisioning/switch_factory_detect_card.h"

#include "core/tools/provisioning/port_provision_script.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "ui/tools/provisioning/port_record_strip.h"
#include "ui/tools/provisioning/results/av_ip_link_text.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

// Without a gate port the number falls back to 0. While the run waits to continue, port 5 reads
// "Port 5 · " plus the role or "unit"; otherwise it reads "Port 5 open · " plus the role or
// "awaiting role".
QString SwitchFactoryDetectCard::headline(const AvBulkProvisionWizard &c)
{
    const int port = c.run().gatePort().value_or(0);
    if (c.run().awaitingPortContinue())
        return QStringLiteral("Port %1 · %2").arg(port).arg(AvUiLabels::deviceRoleOr(c.run().gateRole(), QStringLiteral("unit")));
    return QStringLiteral("Port %1 open · %2")
        .arg(port)
        .arg(AvUiLabels::deviceRoleOr(c.run().gateRole(), QStringLiteral("awaiting role")));
}

// Manual targeting is tested first, so it hides the preview states. In a dry run a countdown comes
// before the plain "Preview": with 3 seconds left the chip is "Auto 3s", even while waiting to
// continue. A real run without manual targeting has no chip.
QString SwitchFactoryDetectCard::chipText(const AvBulkProvisionWizard &c)
{
    if (c.run().manualTargeting())
        return c.run().awaitingPortContinue() ? QStringLiteral("Waiting") : QStringLiteral("Manual targeting");
    if (c.job().dryRun) {
        if (const std::optional<int> left = c.run().previewAutoSecondsRemaining())
            return QStringLiteral("Auto %1s").arg(*left);
        if (!c.run().awaitingPortContinue())
            return QStringLiteral("Preview");
    }
    return QString();
}

namespace {

// A preview's units are simulated: nothing answers at their addresses, so
// they are plain text there, not links.
QWidget *addressLine(const QString &text, TextRole role, bool preview, QWidget *parent)
{
    if (preview)
        return runLabel(text, role, parent);
    return new AvIpLinkText(text, role, parent);
}

} // namespace

SwitchFactoryDetectCard::SwitchFactoryDetectCard(AvBulkProvisionWizard &controller, bool recordOpen,
                                                 std::function<void(bool)> onRecordOpen, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("switchFactoryDetectCard"));
    setCard(this);
    AvBulkProvisionWizard &c = controller;
    const ProvisionJob &job = c.job();
    // The same 0 fallback as in headline(), used below for the ledger lookup and the isolation
    // status too.
    const int port = c.run().gatePort().value_or(0);
    const bool atContinue = c.run().awaitingPortContinue();
    const bool gateOpen = c.run().awaitingFactoryDetect() || atContinue;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    QLabel *title = runLabel(headline(c), TextRole::titleMedium, this);
    title->setObjectName(QStringLiteral("gateHeadline"));
    top->addWidget(title, 1);
    if (const QString chip = chipText(c); !chip.isEmpty()) {
        // The countdown is recognised by its wording, so this prefix must stay in step with the
        // "Auto %1s" text in chipText; otherwise the timer chip loses its primary tone.
        const bool timer = chip.startsWith(QLatin1String("Auto "));
        QLabel *label = runChip(chip, timer ? ChipTone::primary : ChipTone::neutral, this);
        label->setObjectName(QStringLiteral("gateChip"));
        top->addWidget(label);
    }
    column->addLayout(top);
    QLabel *stepLine = runLabel(QStringLiteral("Step %1 of %2").arg(c.run().gateIndex()).arg(c.run().gateTotal()), TextRole::secondary, this);
    stepLine->setObjectName(QStringLiteral("gateStep"));
    column->addWidget(stepLine);
    // job is a const reference to the controller's own data, so the script is given a separate
    // copy to work on.
    ProvisionJob copy = job;
    const int ports = int(PortProvisionScript(copy).portsForRun().size());
    if (ports >= 1) {
        // With 8 ports in the run and 3 done, the line reads "3/8 ports done · 5 remaining". A run
        // without ports gets no line, which avoids "0/0".
        const int done = job.portLedgerDoneInPlanCount();
        QLabel *progress = runLabel(QStringLiteral("%1/%2 ports done · %3 remaining").arg(done).arg(ports).arg(ports - done),
                                    TextRole::secondary, this);
        progress->setObjectName(QStringLiteral("gateProgress"));
        column->addWidget(progress);
    }
    PortRecordStrip::Inputs strip;
    // A port with no ledger entry leaves strip.entry as it was constructed, and the strip is still
    // added.
    if (const PortLedgerEntry *entry = job.ledgerEntry(port))
        strip.entry = *entry;
    strip.expanded = recordOpen;
    strip.onExpanded = std::move(onRecordOpen);
    column->addWidget(new PortRecordStrip(std::move(strip), this));

    auto *messageRow = new QHBoxLayout;
    // The spinner stands for automatic watching, so it is left out when the run is stopped,
    // waiting to continue or under manual targeting.
    if (c.isRunning() && !atContinue && !c.run().manualTargeting()) {
        auto *spinner = new BusySpinner(this, colorScheme().primary, 2);
        spinner->setFixedSize(14, 14);
        messageRow->addWidget(spinner);
    }
    QWidget *message = addressLine(c.run().gateMessage().value_or(QStringLiteral("Watching factory IPs on port %1…").arg(port)),
                                   TextRole::body, job.dryRun, this);
    message->setObjectName(QStringLiteral("gateMessage"));
    messageRow->addWidget(message, 1);
    column->addLayout(messageRow);
    // Once the run waits to continue, the expected address no longer matters and the line is
    // dropped. The ending tells what Next does in each targeting mode.
    if (!atContinue && c.run().gateExpectedIp()) {
        const QString rest = c.run().manualTargeting() ? QStringLiteral(" · auto-provisions; Next moves on")
                                                 : QStringLiteral(" · Next skips vacant ports");
        QWidget *expect = addressLine(QStringLiteral("Expect ") + *c.run().gateExpectedIp() + rest, TextRole::secondary,
                                      job.dryRun, this);
        expect->setObjectName(QStringLiteral("gateExpect"));
        column->addWidget(expect);
    }
    if (c.run().gateSightingNote()) {
        auto *noteLine = new AvIpLinkText(*c.run().gateSightingNote(), TextRole::note, this);
        noteLine->setObjectName(QStringLiteral("gateSightingNote"));
        column->addWidget(noteLine);
    }

    // The buttons wrap: at the narrowest window a single row is wider than the card.
    auto *actions = new FlowLayout;
    actions->setSpacings(8, 6);
    QLabel *isolation = runChip(isolationWord(c.isolation().isolationStatusFor(port)), ChipTone::neutral, this);
    isolation->setObjectName(QStringLiteral("gateIsolationChip"));
    actions->addWidget(isolation);
    actions->setAlignment(isolation, Qt::AlignVCenter);
    // The click handlers keep this raw pointer, so the controller must outlive the card.
    AvBulkProvisionWizard *cp = &c;
    QPushButton *prev = runButton(QStringLiteral("Prev port"), QStringLiteral("arrow_back"), RunButtonKind::outlined,
                                  QStringLiteral("gatePrevPort"), this);
    // Gate 1 has nothing before it, so stepping back starts at gate 2, and only while a gate is
    // open.
    prev->setEnabled(gateOpen && c.run().gateIndex() >= 2);
    connect(prev, &QPushButton::clicked, this, [cp] { cp->run().previousSwitchPort(); });
    actions->addWidget(prev);
    QPushButton *next = runButton(QStringLiteral("Next port"), QStringLiteral("arrow_forward"), RunButtonKind::tonal,
                                  QStringLiteral("gateNextPort"), this);
    // Unlike Prev, this needs only a running job, not an open gate.
    next->setEnabled(c.isRunning());
    connect(next, &QPushButton::clicked, this, [cp] { cp->run().nextSwitchPort(); });
    actions->addWidget(next);
    // A preview gets no buttons for isolating or opening the port by hand; the isolation chip
    // above stays.
    if (!job.dryRun)
        addPortIsolationButtons(actions, c, port, QStringLiteral("gate"), this);
    // Offered only when there is a manual state to leave and a gate to resume at; a stopped run
    // shows it disabled.
    if (c.run().manualTargeting() && gateOpen) {
        QPushButton *resume = runButton(QStringLiteral("Resume auto"), QStringLiteral("play_arrow"), RunButtonKind::filled,
                                        QStringLiteral("gateResumeAuto"), this);
        resume->setEnabled(c.isRunning());
        connect(resume, &QPushButton::clicked, this,
                [this, cp] { detachShown(this, cp->run().resumeFactoryDetectAuto(), QStringLiteral("Resuming auto targeting")); });
        actions->addWidget(resume);
    }
    column->addLayout(actions);
}

} // namespace kelzo::provisioning
