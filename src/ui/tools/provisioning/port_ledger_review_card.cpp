/*
 * Builds a card for the port under review, as a one-time picture of the wizard controller. The
 * constructor reads the review, job and isolation state, lays out the widgets and returns; nothing
 * here updates them later, so a state change needs a new card. Button clicks and jumps go back to
 * the review controller, which owns the cursor and the watch. Headline and chip text come from
 * static functions that need just the controller, so they can be worked out without a widget.
 */
#include "ui/tools/provisioning/port_ledger_review_card.h"

#include "core/tools/provisioning/port_provision_script.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "ui/tools/provisioning/port_record_strip.h"
#include "ui/tools/provisioning/results/av_ip_link_text.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/flow_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::provisioning {

QString PortLedgerReviewCard::headline(const AvBulkProvisionWizard &c)
{
    const std::optional<PortPlanEntry> entry = c.review().portReviewEntry();
    if (!entry)
        return QString();
    const std::optional<PortLedgerEntry> ledger = c.review().portReviewLedger();
    // The role is looked up in falling order: planned role in the ledger, role seen in the ledger,
    // then the role in the port plan. With no planned role, a seen decoder therefore wins over an
    // encoder in the plan. If none of them gives a role, the headline is the port alone, such as
    // "Port 5".
    std::optional<DeviceRole> role = ledger ? ledger->plannedRole : std::nullopt;
    if (!role && ledger)
        role = ledger->seenRole;
    if (!role && entry->role == PortPlanRole::encoder)
        role = DeviceRole::encoder;
    if (!role && entry->role == PortPlanRole::decoder)
        role = DeviceRole::decoder;
    QString text = QStringLiteral("Port %1").arg(entry->port);
    if (role)
        text += QStringLiteral(" · ") + AvUiLabels::deviceRoleOr(role, QString());
    return text;
}

QString PortLedgerReviewCard::stateChip(const AvBulkProvisionWizard &c)
{
    // A running watch outranks the probe result, so a reachable port under watch reads "Watching"
    // and not "Live".
    if (c.review().isReviewWatchingCurrent())
        return c.job().dryRun ? QStringLiteral("Preview watch") : QStringLiteral("Watching");
    // Three outcomes: no probe result gives "Review", true gives "Live" and false gives "Stale".
    // Testing for a value first keeps "not probed" apart from "probed and silent".
    const std::optional<bool> reachable = c.review().reviewProbeReachable();
    if (!reachable)
        return QStringLiteral("Review");
    return *reachable ? QStringLiteral("Live") : QStringLiteral("Stale");
}

// The button handlers keep a pointer to the controller and read it at click time, so the
// controller has to outlive the card. Labels and enabled states are fixed here, from the state at
// construction.
PortLedgerReviewCard::PortLedgerReviewCard(AvBulkProvisionWizard &controller, bool recordOpen,
                                           std::function<void(bool)> onRecordOpen, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("portLedgerReviewCard"));
    setCard(this);
    AvBulkProvisionWizard &c = controller;
    AvBulkProvisionWizard *cp = &controller;
    const std::optional<PortPlanEntry> entry = c.review().portReviewEntry();
    // Without a reviewed port the card hides itself and stops before it has a layout or children.
    // The explicit hide keeps it hidden when its parent is shown later.
    if (!entry) {
        hide();
        return;
    }
    const ProvisionJob &job = c.job();
    const bool watching = c.review().isReviewWatchingCurrent();
    const int port = entry->port;
    // The job is held by const reference, so the script is built on a local copy rather than on
    // the wizard's own job.
    ProvisionJob copy = job;
    const QList<PortPlanEntry> runPorts = PortProvisionScript(copy).portsForRun();
    const int ports = int(runPorts.size());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    QLabel *title = runLabel(headline(c), TextRole::titleMedium, this);
    title->setObjectName(QStringLiteral("reviewHeadline"));
    top->addWidget(title, 1);
    QLabel *state = runChip(stateChip(c), watching ? ChipTone::primary : ChipTone::neutral, this);
    state->setObjectName(QStringLiteral("reviewStateChip"));
    top->addWidget(state);
    QLabel *isolation = runChip(isolationWord(c.isolation().isolationStatusFor(port)), ChipTone::neutral, this);
    isolation->setObjectName(QStringLiteral("reviewIsolationChip"));
    top->addWidget(isolation);
    column->addLayout(top);

    const int done = job.portLedgerDoneInPlanCount();
    // The cursor counts from zero, hence the + 1, and the port total fills both %2 places. Cursor
    // 2, 8 ports and 5 done gives "Review 3 of 8 · 5/8 done".
    QLabel *position = runLabel(QStringLiteral("Review %1 of %2 · %3/%2 done").arg(c.review().reviewCursor() + 1).arg(ports).arg(done),
                                TextRole::secondary, this);
    position->setObjectName(QStringLiteral("reviewPosition"));
    column->addWidget(position);
    if (ports >= 2) {
        auto *jumpRow = new QHBoxLayout;
        jumpRow->addWidget(runLabel(QStringLiteral("Jump "), TextRole::body, this, false));
        auto *jump = new QComboBox(this);
        jump->setObjectName(QStringLiteral("reviewJump"));
        for (const PortPlanEntry &p : runPorts)
            jump->addItem(QStringLiteral("Port %1").arg(p.port), p.port);
        // findData returns -1 when the reviewed port isn't among the run's ports; the max then
        // selects the first item instead of leaving the box blank.
        jump->setCurrentIndex(std::max(0, jump->findData(port)));
        jump->setEnabled(!c.review().reviewWatchBusy());
        // activated fires on a user's choice and not on setCurrentIndex, so filling the box can't
        // trigger a jump. The port number travels as item data, because an index isn't a port.
        connect(jump, &QComboBox::activated, this, [cp, jump](int index) { cp->review().jumpReviewPort(jump->itemData(index).toInt()); });
        jumpRow->addWidget(jump);
        jumpRow->addStretch(1);
        column->addLayout(jumpRow);
    }
    PortRecordStrip::Inputs strip;
    strip.entry = c.review().portReviewLedger();
    strip.reachable = c.review().reviewProbeReachable();
    strip.expanded = recordOpen;
    // The open state belongs to the caller: it comes in as recordOpen and changes go out through
    // this callback. onRecordOpen is moved from here on, so don't use it below.
    strip.onExpanded = std::move(onRecordOpen);
    column->addWidget(new PortRecordStrip(std::move(strip), this));
    if (c.review().reviewWatchMessage()) {
        auto *row = new QHBoxLayout;
        // The message can be there without a running watch; the spinner appears just while one
        // runs.
        if (watching) {
            auto *spinner = new BusySpinner(this, colorScheme().primary, 2);
            spinner->setFixedSize(14, 14);
            row->addWidget(spinner);
        }
        auto *message = new AvIpLinkText(*c.review().reviewWatchMessage(), TextRole::body, this);
        message->setObjectName(QStringLiteral("reviewWatchMessage"));
        row->addWidget(message, 1);
        column->addLayout(row);
    }
    if (c.review().reviewWatchNote()) {
        auto *noteLine = new AvIpLinkText(*c.review().reviewWatchNote(), TextRole::note, this);
        noteLine->setObjectName(QStringLiteral("reviewWatchNote"));
        column->addWidget(noteLine);
    }
    QString help;
    if (watching)
        help = job.dryRun ? QStringLiteral("Preview: paging retargets the simulated watch only (no switch isolation).")
                          : QStringLiteral("Watching this port — Previous/Next/Jump retarget isolation in one step.");
    else
        help = QStringLiteral("Previous/Next browse ports only. Open & watch isolates this port and scans factory IPs.");
    QLabel *helpLine = runLabel(help, TextRole::muted, this);
    helpLine->setObjectName(QStringLiteral("reviewHelp"));
    column->addWidget(helpLine);

    // The buttons wrap: at the narrowest window a single row is wider than the card.
    auto *actions = new FlowLayout;
    actions->setSpacings(8, 6);
    QPushButton *prev = runButton(watching ? QStringLiteral("Prev port") : QStringLiteral("Previous"),
                                  QStringLiteral("arrow_back"), RunButtonKind::outlined, QStringLiteral("reviewPrevious"), this);
    // Cursor 0 is the first port, so paging back needs at least 1. Paging is also blocked while
    // the watch is busy, as the jump box and "Close review" are.
    prev->setEnabled(c.review().portReviewMode() && !c.review().reviewWatchBusy() && c.review().reviewCursor() >= 1);
    connect(prev, &QPushButton::clicked, this, [cp] { cp->review().previousReviewPort(); });
    actions->addWidget(prev);
    QPushButton *next = runButton(watching ? QStringLiteral("Next port") : QStringLiteral("Next"),
                                  QStringLiteral("arrow_forward"), RunButtonKind::tonal, QStringLiteral("reviewNext"), this);
    next->setEnabled(c.review().canNextReviewPort());
    connect(next, &QPushButton::clicked, this, [cp] { cp->review().nextReviewPort(); });
    actions->addWidget(next);
    // One of two buttons takes this place. While watching, "Close watch" stays visible even if
    // closing isn't possible at that moment, and is then disabled; "Open & watch" can't appear
    // beside a running watch.
    if (watching || c.review().canCloseReviewPortWatch()) {
        QPushButton *close = runButton(QStringLiteral("Close watch"), QStringLiteral("link_off"), RunButtonKind::outlined,
                                       QStringLiteral("reviewCloseWatch"), this);
        close->setEnabled(c.review().canCloseReviewPortWatch());
        connect(close, &QPushButton::clicked, this,
                [this, cp] { detachShown(this, cp->review().closeReviewPortWatch(), QStringLiteral("Closing the watch")); });
        actions->addWidget(close);
    } else {
        QPushButton *open = runButton(job.dryRun ? QStringLiteral("Preview watch") : QStringLiteral("Open & watch"),
                                      QStringLiteral("visibility"), RunButtonKind::outlined, QStringLiteral("reviewOpenWatch"),
                                      this);
        open->setEnabled(c.review().canOpenReviewPortWatch());
        connect(open, &QPushButton::clicked, this,
                [this, cp] { detachShown(this, cp->review().openReviewPortWatch(), QStringLiteral("Opening the watch")); });
        actions->addWidget(open);
    }
    // A dry run gets no isolation buttons, in line with the help text that promises no switch
    // isolation.
    if (!job.dryRun)
        addPortIsolationButtons(actions, c, port, QStringLiteral("review"), this);
    QPushButton *closeReview = runButton(QStringLiteral("Close review"), QString(), RunButtonKind::text,
                                         QStringLiteral("reviewClose"), this);
    closeReview->setEnabled(!c.review().reviewWatchBusy());
    connect(closeReview, &QPushButton::clicked, this, [cp] { cp->review().exitPortReviewMode(); });
    actions->addWidget(closeReview);
    column->addLayout(actions);
}

} // namespace kelzo::provisioning
