#pragma once

// The two recovery hints of a bench failure class, and whether the wizard
// shows its troubleshooting card at all.
#include "core/tools/provisioning/bench/bench_error_classifier.h"

#include <QStringList>

namespace kelzo::provisioning {

class BenchRecoveryGuide
{
public:
    static QStringList bulletsFor(BenchFailureClass failureClass);
    static bool showTroubleshooting(const ProvisionJob &job, bool force);
};

} // namespace kelzo::provisioning
