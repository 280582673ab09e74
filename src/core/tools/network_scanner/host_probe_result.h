#pragma once

namespace kelzo::scanner {

struct HostProbeResult {
    bool reachable = false;
    // Whole milliseconds to the first accepted connect; 0 when unreachable.
    int latencyMs = 0;

    static HostProbeResult unreachable() { return {}; }
    bool operator==(const HostProbeResult &) const = default;
};

} // namespace kelzo::scanner
