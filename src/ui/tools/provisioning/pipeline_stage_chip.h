#pragma once

// One stage on the pipeline's stage rail: its icon and label, with the
// count in the stage's colour on a light fill of it while units are there,
// muted and unfilled while none are.
#include "core/tools/provisioning/wizard/device_journey_view.h"

#include <QWidget>

namespace kelzo::provisioning {

class PipelineStageChip : public QWidget
{
    Q_OBJECT
public:
    PipelineStageChip(DeviceJourneyStage stage, int count, bool compact, QWidget *parent = nullptr);

    // "Verified (3)", or the bare label at zero.
    const QString &text() const { return m_text; }
    DeviceJourneyStage stage() const { return m_stage; }
    int count() const { return m_count; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;
    int iconSize() const { return m_compact ? 13 : 16; }

    DeviceJourneyStage m_stage;
    int m_count;
    bool m_compact;
    QString m_text;
};

} // namespace kelzo::provisioning
