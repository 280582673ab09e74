/*
 * Maps a journey stage to its colour, label and icon name through plain lookups without state. The
 * switches have no default branch, so a compiler that warns about unhandled enumerators points at
 * each one when a stage is added; the return after a switch only serves values outside the
 * enumeration.
 */
#include "ui/tools/provisioning/provisioning_stage_theme.h"

namespace kelzo::provisioning {

// Planned, provisioning and failed follow the given theme, while provisioned, verified and saved
// have fixed colours that stay the same in every theme. An unknown value looks like a planned one.
QColor ProvisioningStageTheme::color(DeviceJourneyStage stage, const ColorScheme &theme)
{
    switch (stage) {
    case DeviceJourneyStage::planned:
        return theme.outline;
    case DeviceJourneyStage::provisioning:
        return theme.primary;
    case DeviceJourneyStage::provisioned:
        return QColor(0x1E, 0x88, 0xE5);
    case DeviceJourneyStage::verified:
        return QColor(0x38, 0x8E, 0x3C);
    case DeviceJourneyStage::saved:
        return QColor(0x15, 0x65, 0xC0);
    case DeviceJourneyStage::failed:
        return theme.error;
    }
    return theme.outline;
}

QString ProvisioningStageTheme::label(DeviceJourneyStage stage)
{
    switch (stage) {
    case DeviceJourneyStage::planned:
        return QStringLiteral("Planned");
    case DeviceJourneyStage::provisioning:
        return QStringLiteral("Working");
    case DeviceJourneyStage::provisioned:
        return QStringLiteral("Provisioned");
    case DeviceJourneyStage::verified:
        return QStringLiteral("Verified");
    case DeviceJourneyStage::saved:
        return QStringLiteral("Saved");
    case DeviceJourneyStage::failed:
        return QStringLiteral("Failed");
    }
    return QString();
}

QString ProvisioningStageTheme::icon(DeviceJourneyStage stage)
{
    switch (stage) {
    case DeviceJourneyStage::planned:
        return QStringLiteral("schedule");
    case DeviceJourneyStage::provisioning:
        return QStringLiteral("sync");
    case DeviceJourneyStage::provisioned:
        return QStringLiteral("check");
    case DeviceJourneyStage::verified:
        return QStringLiteral("verified");
    case DeviceJourneyStage::saved:
        return QStringLiteral("save");
    case DeviceJourneyStage::failed:
        return QStringLiteral("error_outline");
    }
    return QString();
}

QColor ProvisioningStageTheme::faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace kelzo::provisioning
