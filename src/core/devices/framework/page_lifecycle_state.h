#pragma once

// What the device pages of one application instance share across their life
// cycles: the save the last closed page started.
#include "core/common/signal_latch.h"

#include <memory>

namespace kelzo {

struct PageLifecycleState {
    struct PendingSave {
        SignalLatch finished;
    };

    std::shared_ptr<PendingSave> pendingDispose;
};

} // namespace kelzo
