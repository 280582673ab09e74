#include "ui/tools/provisioning/bench/ip687_bench_auto_card.h"

#include "core/tools/provisioning/bench/bench_error_classifier.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"
#include "core/tools/provisioning/wizard/bench_role_track_ui.h"
#include "ui/tools/provisioning/av_wizard_expandable_section.h"
#include "ui/tools/provisioning/bench/bench_palette.h"
#include "ui/tools/provisioning/bench/bench_role_track_row.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/bench/bench_tinted_box.h"
#include "ui/tools/provisioning/bench/ip694_channel_panel.h"
#include "ui/tools/provisioning/results/av_ip_link_text.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

constexpr int kSweepCancelledSeconds = 4;

} // namespace

Ip687BenchAutoCard::Ip687BenchAutoCard(AvBulkProvisionWizard &controller, QWidget *parent)
    : BenchRebuildHost(controller, parent)
{
    setObjectName(QStringLiteral("ip687BenchAutoCard"));
    rebuild();
}

QWidget *Ip687BenchAutoCard::buildBody(QWidget *parent)
{
    AvBulkProvisionWizard &c = controller();
    const ProvisionJob &job = c.job();
    const BenchPalette p = BenchPalette::current();
    const bool running = c.bench().benchAutoActive();
    const bool paused = c.bench().benchAutoPhase() == BenchAutoPhase::error;
    const bool stuck = c.bench().benchStallLooksStuck();
    const bool busy = running || c.isRunning() || c.bench().isBenchProvisioning();
    const bool ip694 = c.bench().usesIp694MacBench();

    auto *card = new BenchTintedBox(parent);
    card->setObjectName(QStringLiteral("benchAutoBox"));
    QString icon = QStringLiteral("sensors");
    QColor iconColor = p.scheme.primary;
    QString emphasis;
    if (paused) {
        card->setTint(BenchPalette::withOpacity(p.scheme.errorContainer, 0.35), p.scheme.error);
        icon = QStringLiteral("pause_circle_outline");
        iconColor = p.scheme.error;
        emphasis = QStringLiteral("paused");
    } else if (stuck) {
        card->setTint(BenchPalette::withOpacity(p.tertiaryContainer, 0.40), p.scheme.tertiary);
        icon = QStringLiteral("hourglass_empty");
        emphasis = QStringLiteral("stuck");
    } else if (running) {
        card->setTint(BenchPalette::withOpacity(p.scheme.primaryContainer, 0.35), p.scheme.primary);
        emphasis = QStringLiteral("running");
    } else {
        card->setTint(Qt::transparent, p.outlineVariant);
        emphasis = QStringLiteral("idle");
    }
    card->setProperty("emphasis", emphasis);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    if (busy && !paused) {
        auto *spinner = new BusySpinner(card, p.scheme.primary, 3);
        spinner->setObjectName(QStringLiteral("benchSpinner"));
        spinner->setFixedSize(22, 22);
        header->addWidget(spinner);
    } else {
        QLabel *lead = BenchText::icon(icon, iconColor, 22, card);
        lead->setObjectName(QStringLiteral("benchLeadIcon"));
        header->addWidget(lead);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(BenchText::line(QStringLiteral("Auto bench"), TextRole::titleMedium, card, QStringLiteral("benchTitle")));
    QString subtitle;
    if (job.dryRun)
        subtitle = ip694 ? QStringLiteral("Preview — simulated unit queue.")
                         : QStringLiteral("Preview — simulated encoder and decoder lanes.");
    else if (ip694)
        subtitle = QStringLiteral("Looking for units at factory IP ") + job.factoryIpFor(DeviceRole::decoder);
    else
        subtitle = QStringLiteral("Units at factory IP ") + job.factoryIpFor(DeviceRole::encoder) + QStringLiteral(" · ") +
                   job.factoryIpFor(DeviceRole::decoder);
    auto *sub = new AvIpLinkText(subtitle, TextRole::secondary, card);
    sub->setObjectName(QStringLiteral("benchSubtitle"));
    titles->addWidget(sub);
    header->addLayout(titles, 1);
    column->addLayout(header);

    if (ip694) {
        column->addWidget(new Ip694ChannelPanel(c.ip694Bench(), card));
    } else if (BenchRoleTrackUi::showTracks(c)) {
        for (DeviceRole role : {DeviceRole::encoder, DeviceRole::decoder}) {
            const BenchRoleTrackView view = BenchRoleTrackUi::forRole(c, job.factoryIpFor(role), role);
            column->addWidget(new BenchRoleTrackRow(view, c.bench().benchAutoPhase(), card));
        }
    }

    if (c.bench().benchAutoPhase() != BenchAutoPhase::idle || c.bench().benchAutoStatusLine())
        column->addWidget(buildStatus(card, paused, stuck));
    if (stuck && !paused)
        if (const std::optional<QString> hint = c.bench().benchStallHint())
            column->addWidget(BenchText::line(*hint, TextRole::strong, card, QStringLiteral("benchStallHint")));
    if (paused && c.bench().benchAutoError())
        column->addWidget(buildPausedError(card));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QString primaryText = QStringLiteral("Start auto bench");
    QString primaryIcon = QStringLiteral("play_arrow");
    if (paused) {
        primaryText = QStringLiteral("Resume auto bench");
        primaryIcon = QStringLiteral("refresh");
    } else if (job.dryRun) {
        primaryText = QStringLiteral("Start auto (preview)");
    }
    auto *primary = new QPushButton(primaryText, card);
    primary->setObjectName(QStringLiteral("benchStartButton"));
    fillWhileEnabled(primary, primaryIcon);
    primary->setEnabled(!running && (!busy || paused));
    connect(primary, &QPushButton::clicked, this, [this, paused] { pressPrimary(paused); });
    auto *secondary = new QPushButton(materialIcon(QStringLiteral("stop"), p.scheme.onSurface, 18),
                                      paused && !running ? QStringLiteral("Dismiss") : QStringLiteral("Stop"), card);
    secondary->setObjectName(QStringLiteral("benchStopButton"));
    secondary->setEnabled(running || paused);
    connect(secondary, &QPushButton::clicked, this, [this, running, paused] {
        if (running || !paused)
            controller().bench().stopBenchAuto();
        else
            controller().bench().clearBenchAutoError();
    });
    buttons->addWidget(primary);
    buttons->addWidget(secondary);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return card;
}

void Ip687BenchAutoCard::pressPrimary(bool paused)
{
    QPointer<Ip687BenchAutoCard> self(this);
    const bool sweepCancelled = paused ? controller().bench().resumeBenchAutoAfterError() : controller().bench().startBenchAuto();
    if (sweepCancelled && self && self->isVisible())
        showNSnackbar(self, QStringLiteral("Scan cancelled — auto bench starting."), kSweepCancelledSeconds);
}

QWidget *Ip687BenchAutoCard::buildStatus(QWidget *parent, bool paused, bool stuck)
{
    AvBulkProvisionWizard &c = controller();
    const BenchPalette p = BenchPalette::current();
    auto *status = new QWidget(parent);
    status->setObjectName(QStringLiteral("benchStatus"));
    auto *column = new QVBoxLayout(status);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *headline = BenchText::line(BenchText::phaseHeadline(c.bench().benchAutoPhase()), TextRole::strong, status,
                                       QStringLiteral("benchStatusHeadline"));
    setTextColor(headline, paused ? p.scheme.error : stuck ? p.scheme.tertiary : p.scheme.onSurface);
    column->addWidget(headline);
    if (const std::optional<QString> &line = c.bench().benchAutoStatusLine(); line && !line->isEmpty()) {
        auto *detail = new AvIpLinkText(*line, TextRole::small, status);
        detail->setObjectName(QStringLiteral("benchStatusDetail"));
        // The words too, not only the addresses: the line reads as the loop's log.
        if (!paused && !stuck)
            for (QLabel *words : detail->findChildren<QLabel *>())
                BenchText::setMonospace(words);
        column->addWidget(detail);
    }
    return status;
}

QWidget *Ip687BenchAutoCard::buildPausedError(QWidget *parent)
{
    AvBulkProvisionWizard &c = controller();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("benchPausedError"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(BenchText::line(QStringLiteral("Paused. Fix if needed, then Resume."), TextRole::body, box,
                                      QStringLiteral("benchPausedNote")));
    auto *details = new AvWizardExpandableSection(QStringLiteral("Error details"), QString(), box);
    details->setObjectName(QStringLiteral("benchErrorDetails"));
    QLabel *text = BenchText::line(*c.bench().benchAutoError(), TextRole::small, details->body(), QStringLiteral("benchErrorText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    BenchText::setMonospace(text);
    details->bodyLayout()->addWidget(text);
    column->addWidget(details);
    if (const std::optional<DeviceRegistryEntry> failed = BenchErrorClassifier::latestFailed(c.job())) {
        auto *remove = new QPushButton(QStringLiteral("Remove failed entry"), box);
        remove->setObjectName(QStringLiteral("benchRemoveFailedButton"));
        remove->setEnabled(!c.isRegistryMutationBlocked());
        const QString id = failed->id;
        connect(remove, &QPushButton::clicked, this, [this, id] {
            detachShown(this, controller().commit().removeRegistryEntry(id), QStringLiteral("Removing the failed entry"));
        });
        auto *row = new QHBoxLayout;
        row->addWidget(remove);
        row->addStretch(1);
        column->addLayout(row);
    }
    return box;
}

} // namespace kelzo::provisioning
