#pragma once

// Layout command executors for tests whose peers are on loopback and answer
// at once: short connection and reply waits, so that a test that expects a
// time-out ends soon.
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/transports/connection_pool.h"

namespace kelzo::test {

inline layout::PoolTimings quickTimings()
{
    layout::PoolTimings timings;
    timings.connectTimeoutMs = 2000;
    timings.pollMs = 20;
    timings.settleMaxMs = 400;
    timings.settleQuietMs = 50;
    timings.defaultPromptMs = 2000;
    return timings;
}

inline layout::ExecutorSettings quickSettings()
{
    layout::ExecutorSettings settings;
    settings.pools = quickTimings();
    return settings;
}

} // namespace kelzo::test
