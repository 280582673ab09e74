#pragma once

// The texts of the manual cabling guide, as pure functions of the job and
// of the manual-connection wait: titles, checklists, the line about this
// computer's address on the bench subnet, and the confirm button's label.
#include "core/tools/provisioning/provisioning_models.h"

#include <QStringList>
#include <optional>

namespace kelzo::provisioning {

class ProvisionJob;

enum class ManualGuideVariant { beforeRun, activePort };

class ManualProvisioningGuide
{
public:
    // Manual mode without a port-plan template.
    static bool isAdHoc(const ProvisionJob &job);
    // "PC on 192.168.168.0/24", then " (… detected)" or " (not detected — set a static IP here)".
    static QString pcOnSubnetBullet(const QString &prefix, bool checked, const std::optional<QString> &localPcIp);
    static QStringList beforeRunBullets(const ProvisionJob &job, bool checked, const std::optional<QString> &localPcIp);
    static QString connectHeadline(bool adHoc, bool pair, int port, DeviceRole role, int index, std::optional<int> total);
    static QStringList connectChecklist(bool adHoc, bool pair, const ProvisionJob &job, int port,
                                        std::optional<DeviceRole> role);

    struct Wait {
        std::optional<int> port;
        std::optional<DeviceRole> role;
        std::optional<int> index;
        std::optional<int> total;
        bool pair = false;
    };
    static QString title(ManualGuideVariant variant, const ProvisionJob &job, const Wait &wait);
    static QStringList bullets(ManualGuideVariant variant, const ProvisionJob &job, const Wait &wait, bool checked,
                               const std::optional<QString> &localPcIp);
    static QString confirmLabel(const ProvisionJob &job, const Wait &wait);
};

} // namespace kelzo::provisioning
