#pragma once

// What the device pages of one application instance share across their life
// cycles: the background flag, the time of the last resume and the save the
// last closed page started.
#include "core/common/signal_latch.h"

#include <QElapsedTimer>
#include <memory>
#include <optional>

namespace kelzo {

struct PageLifecycleState {
    struct PendingSave {
        SignalLatch finished;
    };

    bool inactive = false;
    std::optional<QElapsedTimer> lastResume;
    std::shared_ptr<PendingSave> pendingDispose;
};

} // namespace kelzo
