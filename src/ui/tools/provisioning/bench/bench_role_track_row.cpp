#include "ui/tools/provisioning/bench/bench_role_track_row.h"

#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "ui/tools/provisioning/bench/bench_palette.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/results/av_ip_link_text.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kelzo::provisioning {

QString BenchRoleTrackRow::statusText(const BenchRoleTrackView &view, BenchAutoPhase benchPhase)
{
    switch (view.phase) {
    case BenchRoleTrackPhase::listening:
        return QStringLiteral("Watching ") + view.label;
    case BenchRoleTrackPhase::cooling:
        if (view.awaitedIp)
            return *view.awaitedIp + QStringLiteral(" · waiting at new IP");
        break;
    case BenchRoleTrackPhase::settling:
        return QStringLiteral("Settling before next…");
    case BenchRoleTrackPhase::idle:
    case BenchRoleTrackPhase::working:
        break;
    }
    return view.statusLabel(benchPhase);
}

BenchRoleTrackRow::BenchRoleTrackRow(const BenchRoleTrackView &view, BenchAutoPhase benchPhase, QWidget *parent)
    : BenchTintedBox(parent, 8)
{
    const bool encoder = view.role == DeviceRole::encoder;
    setObjectName(encoder ? QStringLiteral("benchTrackEncoder") : QStringLiteral("benchTrackDecoder"));
    const BenchPalette p = BenchPalette::current();
    QColor fill;
    QString icon;
    QColor ink = p.scheme.onSurface;
    switch (view.phase) {
    case BenchRoleTrackPhase::idle:
        fill = p.surfaceLowest;
        icon = QStringLiteral("radio_button_unchecked");
        ink = p.scheme.outline;
        break;
    case BenchRoleTrackPhase::listening:
        fill = p.surfaceHighest;
        icon = QStringLiteral("radar");
        break;
    case BenchRoleTrackPhase::working:
        fill = p.scheme.primaryContainer;
        icon = QStringLiteral("settings_ethernet");
        break;
    case BenchRoleTrackPhase::cooling:
        fill = p.tertiaryContainer;
        icon = QStringLiteral("hourglass_top");
        break;
    case BenchRoleTrackPhase::settling:
        fill = p.secondaryContainer;
        icon = QStringLiteral("timelapse");
        break;
    }
    setTint(fill, Qt::transparent);
    setProperty("trackPhase", int(view.phase));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    row->addWidget(BenchText::icon(icon, ink, 18, this));
    auto *role = BenchText::line(AvUiLabels::deviceRoleOr(view.role, QString()), TextRole::strong, this);
    role->setWordWrap(false);
    setTextColor(role, ink);
    row->addWidget(role);
    auto *status = new AvIpLinkText(statusText(view, benchPhase), TextRole::small, this);
    status->setObjectName(QStringLiteral("trackStatus"));
    setTextColor(status, ink);
    row->addWidget(status, 1);
}

} // namespace kelzo::provisioning
