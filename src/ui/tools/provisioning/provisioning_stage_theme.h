#pragma once

// The colour, label and icon of each journey stage, the same on the stage
// rail, the journey tiles and their dot tracks.
#include "core/tools/provisioning/wizard/device_journey_view.h"
#include "ui/base/theme.h"

#include <QColor>
#include <QString>

namespace kelzo::provisioning {

class ProvisioningStageTheme
{
public:
    static QColor color(DeviceJourneyStage stage, const ColorScheme &theme);
    // "Planned", "Working", "Provisioned", "Verified", "Saved", "Failed".
    static QString label(DeviceJourneyStage stage);
    static QString icon(DeviceJourneyStage stage);
    // A colour at the given opacity (0 … 1).
    static QColor faded(QColor color, double opacity);
};

} // namespace kelzo::provisioning
