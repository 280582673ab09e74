#include "ui/tools/provisioning/bench/ip694_channel_panel.h"

#include "core/devices/ip694/ip694_allocate.h"
#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"
#include "ui/tools/provisioning/bench/bench_palette.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/bench/bench_tinted_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

bool benchDecoderChannel(const ip694::Ip694ScanCandidate &candidate)
{
    return ip694::Ip694Allocate::normalizeChannelId(candidate.channelId).endsWith(QLatin1String("-00-00")) ||
           candidate.deviceType == 24;
}

QWidget *benchChannelChip(const ip694::Ip694ScanCandidate &candidate, QWidget *parent)
{
    const BenchPalette p = BenchPalette::current();
    auto *chip = new BenchTintedBox(parent, 8);
    chip->setObjectName(QStringLiteral("benchChannelChip"));
    chip->setTint(p.surfaceHighest, p.outlineVariant);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    const bool decoder = benchDecoderChannel(candidate);
    row->addWidget(BenchText::icon(decoder ? QStringLiteral("tv") : QStringLiteral("cloud"), p.scheme.primary, 14, chip));
    auto *id = BenchText::line(candidate.channelId, TextRole::small, chip);
    id->setWordWrap(false);
    id->setProperty("decoderChannel", decoder);
    BenchText::setMonospace(id);
    row->addWidget(id);
    return chip;
}

} // namespace

Ip694ChannelPanel::Ip694ChannelPanel(const Ip694BenchStepController &bench, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ip694ChannelPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QList<ip694::Ip694ScanCandidate> &scan = bench.ip694LastScan();
    const QStringList queue = bench.ip694ManualChannelQueue();
    if (scan.isEmpty() && queue.isEmpty()) {
        column->addWidget(BenchText::line(
            QStringLiteral("Start auto bench to discover channels — or queue a channel id from ⋮ if scan misses a unit."),
            TextRole::muted, this, QStringLiteral("channelHint")));
        return;
    }
    if (!scan.isEmpty()) {
        column->addWidget(BenchText::line(QStringLiteral("Channels (%1)").arg(scan.size()), TextRole::strong, this,
                                          QStringLiteral("channelCount")));
        // Chips wrap in rows of four so a long scan keeps the card narrow.
        auto *chips = new QGridLayout;
        chips->setSpacing(6);
        for (int i = 0; i < scan.size(); ++i)
            chips->addWidget(benchChannelChip(scan.at(i), this), i / 4, i % 4, Qt::AlignLeft);
        chips->setColumnStretch(4, 1);
        column->addLayout(chips);
    }
    if (!queue.isEmpty()) {
        auto *line = BenchText::line(QStringLiteral("Manual queue: ") + queue.join(QStringLiteral(", ")), TextRole::small,
                                     this, QStringLiteral("manualQueueLine"));
        BenchText::setMonospace(line);
        setTextColor(line, BenchPalette::current().scheme.primary);
        column->addWidget(line);
    }
}

} // namespace kelzo::provisioning
