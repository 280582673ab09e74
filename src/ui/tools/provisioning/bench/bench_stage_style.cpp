#include "ui/tools/provisioning/bench/bench_stage_style.h"

#include "core/tools/provisioning/wizard/av_ui_labels.h"

#include <QPainter>

namespace kelzo::provisioning {

QColor BenchStageStyle::fill(BenchStage stage, const BenchPalette &p)
{
    switch (stage) {
    case BenchStage::empty:
    case BenchStage::sweepStale:
        return BenchPalette::withOpacity(p.outlineVariant, 0.35);
    case BenchStage::factoryOnline:
        return p.scheme.secondary;
    case BenchStage::factoryDetected:
    case BenchStage::factoryProvisioning:
        return p.scheme.primary;
    case BenchStage::changing:
        return p.scheme.tertiary.isValid() ? p.scheme.tertiary : p.scheme.secondary;
    case BenchStage::provisioned:
        return BenchPalette::withOpacity(p.scheme.primary, 0.75);
    case BenchStage::verified:
        return p.verified;
    case BenchStage::failed:
        return p.scheme.error;
    case BenchStage::errorPaused:
        return p.scheme.errorContainer;
    case BenchStage::offline:
        return p.surfaceHighest;
    case BenchStage::conflict:
        return p.tertiaryContainer;
    case BenchStage::identified:
    case BenchStage::acknowledged:
        break;
    }
    return p.secondaryContainer;
}

BenchSegmentBorder BenchStageStyle::border(BenchStage stage)
{
    switch (stage) {
    case BenchStage::offline:
    case BenchStage::failed:
    case BenchStage::errorPaused:
        return BenchSegmentBorder::error;
    case BenchStage::verified:
        return BenchSegmentBorder::success;
    case BenchStage::factoryDetected:
    case BenchStage::factoryProvisioning:
        return BenchSegmentBorder::primary;
    case BenchStage::provisioned:
    case BenchStage::identified:
    case BenchStage::acknowledged:
        return BenchSegmentBorder::subtle;
    default:
        return BenchSegmentBorder::none;
    }
}

QString BenchStageStyle::stageName(BenchStage stage)
{
    switch (stage) {
    case BenchStage::empty:
        return QStringLiteral("Empty");
    case BenchStage::factoryOnline:
        return QStringLiteral("Online at factory IP");
    case BenchStage::factoryDetected:
        return QStringLiteral("Detected at factory IP");
    case BenchStage::factoryProvisioning:
        return QStringLiteral("Provisioning at factory IP");
    case BenchStage::changing:
        return QStringLiteral("Working");
    case BenchStage::provisioned:
        return QStringLiteral("Done");
    case BenchStage::verified:
        return QStringLiteral("Verified");
    case BenchStage::failed:
        return QStringLiteral("Issue");
    case BenchStage::errorPaused:
        return QStringLiteral("Paused");
    case BenchStage::offline:
        return QStringLiteral("Offline");
    case BenchStage::conflict:
        return QStringLiteral("Conflict");
    case BenchStage::identified:
        return QStringLiteral("New");
    case BenchStage::acknowledged:
        return QStringLiteral("Ignored");
    case BenchStage::sweepStale:
        break;
    }
    return QStringLiteral("Not in last scan");
}

QString BenchStageStyle::label(const BenchMapCell &cell)
{
    QStringList parts{cell.ip, stageName(cell.stage)};
    if (cell.registryRole)
        parts << AvUiLabels::deviceRoleOr(cell.registryRole, QString());
    if (cell.hint && !cell.hint->isEmpty())
        parts << *cell.hint;
    return parts.join(QStringLiteral(" · "));
}

void BenchStageStyle::paintSquare(QPainter &painter, const QRectF &square, BenchStage stage, const BenchPalette &p,
                                  qreal opacity)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(BenchPalette::withOpacity(fill(stage, p), opacity));
    painter.drawRoundedRect(square, 1, 1);
    QPen pen;
    switch (border(stage)) {
    case BenchSegmentBorder::none:
        return;
    case BenchSegmentBorder::subtle:
        pen = QPen(BenchPalette::withOpacity(p.scheme.onSurface, 0.35), 0.5);
        break;
    case BenchSegmentBorder::primary:
        pen = QPen(p.scheme.primary, 1.0);
        break;
    case BenchSegmentBorder::success:
        pen = QPen(p.verifiedOutline, 1.5);
        break;
    case BenchSegmentBorder::error:
        pen = QPen(BenchPalette::withOpacity(p.scheme.error, 0.70), 1.0);
        break;
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = pen.widthF() / 2;
    painter.drawRoundedRect(square.adjusted(inset, inset, -inset, -inset), 1, 1);
}

} // namespace kelzo::provisioning
