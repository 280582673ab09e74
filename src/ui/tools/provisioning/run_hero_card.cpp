#include "ui/tools/provisioning/run_hero_card.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_level_bar.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

QString devices(int n)
{
    return QStringLiteral("%1 device%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString RunHeroCard::title(const Inputs &in)
{
    if (in.running) {
        if (!in.activePort)
            return QStringLiteral("Preparing…");
        return in.adHoc ? QStringLiteral("Working on unit #%1").arg(*in.activePort)
                        : QStringLiteral("Working on port %1").arg(*in.activePort);
    }
    if (in.done >= 1 && in.done >= in.total)
        return QStringLiteral("Run complete");
    if (in.done < 1)
        return in.preview ? QStringLiteral("Ready for preview") : QStringLiteral("Ready for live run");
    return QStringLiteral("Paused");
}

QString RunHeroCard::subtitle(const Inputs &in)
{
    if (in.running) {
        if (!in.activePort)
            return QStringLiteral("Isolating ports and starting sequence");
        if (in.preview)
            return QStringLiteral("Simulating device setup…");
        return in.adHoc ? QStringLiteral("Provisioning this unit…") : QStringLiteral("Provisioning device on this port…");
    }
    if (in.done >= 1 && in.done >= in.total)
        return devices(in.done) + QStringLiteral(" processed");
    if (in.done < 1)
        return in.total == 0 ? QStringLiteral("No ports queued") : devices(in.total) + QStringLiteral(" in queue");
    return QStringLiteral("%1 of %2 done").arg(in.done).arg(in.total);
}

RunHeroCard::RunHeroCard(const Inputs &in, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("runHeroCard"));
    setCard(this);
    const int margin = in.shortWindow ? 12 : 16;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    const ColorScheme theme = colorScheme();
    if (in.running) {
        auto *spinner = new BusySpinner(this, theme.primary, 3);
        spinner->setObjectName(QStringLiteral("heroSpinner"));
        spinner->setFixedSize(36, 36);
        row->addWidget(spinner);
    } else {
        const bool complete = in.total >= 1 && in.done >= in.total;
        auto *glyph = new QLabel(this);
        glyph->setObjectName(QStringLiteral("heroIcon"));
        glyph->setPixmap(materialIconPixmap(complete ? QStringLiteral("check_circle") : QStringLiteral("play_circle"), 36,
                                            complete ? theme.success : theme.primary, devicePixelRatioF()));
        row->addWidget(glyph);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *heading = runLabel(title(in), TextRole::titleLarge, this);
    heading->setObjectName(QStringLiteral("heroTitle"));
    texts->addWidget(heading);
    QLabel *sub = runLabel(subtitle(in), TextRole::secondary, this);
    sub->setObjectName(QStringLiteral("heroSubtitle"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    column->addLayout(row);
    if (in.total > 0) {
        auto *progress = new QHBoxLayout;
        progress->setSpacing(10);
        progress->addWidget(new AvWizardLevelBar(double(in.done) / in.total, theme.primary, 6, this), 1);
        QLabel *count = runLabel(QStringLiteral("%1 / %2").arg(in.done).arg(in.total), TextRole::secondary, this, false);
        count->setObjectName(QStringLiteral("heroCount"));
        progress->addWidget(count);
        column->addLayout(progress);
    }
}

} // namespace kelzo::provisioning
