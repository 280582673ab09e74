#include "ui/tools/provisioning/pipeline_stage_rail.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/pipeline_stage_chip.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kelzo::provisioning {

PipelineStageRail::PipelineStageRail(const QMap<DeviceJourneyStage, int> &counts, bool compact, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("pipelineStageRail"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(4);
    const DeviceJourneyStage flow[] = {DeviceJourneyStage::planned, DeviceJourneyStage::provisioning,
                                       DeviceJourneyStage::provisioned, DeviceJourneyStage::verified,
                                       DeviceJourneyStage::saved};
    const QPixmap arrow =
        materialIconPixmap(QStringLiteral("arrow_forward"), compact ? 12 : 14, colorScheme().outline, devicePixelRatioF());
    bool first = true;
    for (DeviceJourneyStage stage : flow) {
        if (!first) {
            auto *glyph = new QLabel(row);
            glyph->setPixmap(arrow);
            layout->addWidget(glyph);
        }
        first = false;
        layout->addWidget(new PipelineStageChip(stage, counts.value(stage), compact, row));
    }
    if (const int failed = counts.value(DeviceJourneyStage::failed); failed > 0)
        layout->addWidget(new PipelineStageChip(DeviceJourneyStage::failed, failed, compact, row));
    layout->addStretch(1);
    setWidget(row);
    setTransparent(this);
    setTransparent(row);
    // The drawer's own colour shows through.
    viewport()->setAutoFillBackground(false);
    setFixedHeight(row->sizeHint().height() + 4);
}

QList<PipelineStageChip *> PipelineStageRail::chips() const
{
    return widget()->findChildren<PipelineStageChip *>();
}

} // namespace kelzo::provisioning
