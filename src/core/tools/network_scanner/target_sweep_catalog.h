#pragma once

// The named target sweeps the scanner offers beside a hand-typed range.
#include "core/tools/network_scanner/target_sweep_profile.h"

#include <QList>
#include <optional>

namespace kelzo::scanner {

class TargetSweepCatalog
{
public:
    static inline const QString kLocalWifiId = QStringLiteral("local-wifi");
    // Set by the controller after a hand edit of the range; no profile has it.
    static inline const QString kCustomRangeId = QStringLiteral("custom-range");

    // A new list in catalog order on every call.
    static QList<TargetSweepProfile> profiles();
    // Exact, case-sensitive id match.
    static std::optional<TargetSweepProfile> byId(const QString &id);
};

} // namespace kelzo::scanner
