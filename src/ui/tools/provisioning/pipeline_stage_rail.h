#pragma once

// The stage counts of the pipeline in one scrolling row: Planned → Working →
// Provisioned → Verified → Saved, and Failed once a unit has failed.
#include "core/tools/provisioning/wizard/device_journey_view.h"

#include <QMap>
#include <QScrollArea>

namespace kelzo::provisioning {

class PipelineStageChip;

class PipelineStageRail : public QScrollArea
{
    Q_OBJECT
public:
    PipelineStageRail(const QMap<DeviceJourneyStage, int> &counts, bool compact, QWidget *parent = nullptr);

    QList<PipelineStageChip *> chips() const;
};

} // namespace kelzo::provisioning
