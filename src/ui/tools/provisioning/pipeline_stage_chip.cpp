#include "ui/tools/provisioning/pipeline_stage_chip.h"

#include "ui/tools/provisioning/provisioning_stage_theme.h"
#include "ui/widgets/material_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace kelzo::provisioning {

PipelineStageChip::PipelineStageChip(DeviceJourneyStage stage, int count, bool compact, QWidget *parent)
    : QWidget(parent), m_stage(stage), m_count(count), m_compact(compact)
{
    const QString label = ProvisioningStageTheme::label(stage);
    m_text = count >= 1 ? QStringLiteral("%1 (%2)").arg(label).arg(count) : label;
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont PipelineStageChip::textFont() const
{
    QFont f = font();
    f.setPixelSize(m_compact ? 11 : 12);
    f.setBold(m_count >= 1);
    return f;
}

QSize PipelineStageChip::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    const int pad = m_compact ? 6 : 10;
    return {pad + iconSize() + 4 + metrics.horizontalAdvance(m_text) + pad, m_compact ? 22 : 28};
}

void PipelineStageChip::paintEvent(QPaintEvent *)
{
    const ColorScheme theme = colorScheme();
    const QColor stageColor = ProvisioningStageTheme::color(m_stage, theme);
    const bool filled = m_count >= 1;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    if (filled) {
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        p.fillPath(path, ProvisioningStageTheme::faded(stageColor, 0.15));
    }
    p.setPen(QPen(filled ? stageColor : ProvisioningStageTheme::faded(theme.outline, 0.5), 1));
    p.drawRoundedRect(box, radius, radius);
    const QColor ink = filled ? stageColor : theme.onSurfaceVariant;
    const int pad = m_compact ? 6 : 10;
    const QPixmap icon = materialIconPixmap(ProvisioningStageTheme::icon(m_stage), iconSize(), ink, devicePixelRatioF());
    p.drawPixmap(pad, (height() - iconSize()) / 2, icon);
    p.setFont(textFont());
    p.setPen(ink);
    p.drawText(QRect(pad + iconSize() + 4, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace kelzo::provisioning
