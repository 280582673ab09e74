/*
 * Maps a status to its label, icon and colour, and holds the role word and the VLAN rule, so that
 * card, chip and detail sheet agree. The functions are static and keep no state. The switches name
 * each status and have no default, which lets the compiler warn when a new one is added to the
 * enum but not here.
 */
#include "ui/tools/provisioning/results/registry_status_look.h"

#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/results_palette.h"

namespace kelzo::provisioning {

QString RegistryStatusLook::label(ProvisioningStatus status)
{
    switch (status) {
    case ProvisioningStatus::pending: return QStringLiteral("Pending");
    case ProvisioningStatus::provisioning: return QStringLiteral("In progress");
    case ProvisioningStatus::provisioned: return QStringLiteral("Provisioned");
    case ProvisioningStatus::verified: return QStringLiteral("Verified");
    case ProvisioningStatus::failed: return QStringLiteral("Failed");
    case ProvisioningStatus::reset: return QStringLiteral("Reset");
    case ProvisioningStatus::skipped: return QStringLiteral("Skipped");
    }
    // Reached only by a value outside the enumerators above; the label is then empty.
    return QString();
}

QString RegistryStatusLook::icon(ProvisioningStatus status)
{
    switch (status) {
    case ProvisioningStatus::provisioned: return QStringLiteral("check");
    case ProvisioningStatus::verified: return QStringLiteral("verified");
    // A reset unit shares the failed one's icon, and its colour below; the label is what tells the
    // two apart.
    case ProvisioningStatus::failed:
    case ProvisioningStatus::reset: return QStringLiteral("error_outline");
    case ProvisioningStatus::pending:
    case ProvisioningStatus::provisioning:
    case ProvisioningStatus::skipped: break;
    }
    // Pending, in progress and skipped break out to this neutral icon, as does a value outside the
    // enum; color() groups them the same way.
    return QStringLiteral("hourglass_empty");
}

QColor RegistryStatusLook::color(ProvisioningStatus status)
{
    switch (status) {
    case ProvisioningStatus::provisioned: return ResultsPalette::provisioned();
    case ProvisioningStatus::verified: return ResultsPalette::verified();
    case ProvisioningStatus::failed:
    case ProvisioningStatus::reset: return colorScheme().error;
    case ProvisioningStatus::pending:
    case ProvisioningStatus::provisioning:
    case ProvisioningStatus::skipped: break;
    }
    return colorScheme().outline;
}

QString RegistryStatusLook::roleWord(DeviceRole role)
{
    return AvUiLabels::deviceRoleOr(role, QString());
}

// Gates both the card's VLAN line and the detail sheet's "VLAN after" row, so a model added here
// gains both.
bool RegistryStatusLook::showsVlan(EndpointModel model)
{
    return model == EndpointModel::kv627 || model == EndpointModel::kv628;
}

} // namespace kelzo::provisioning
