#pragma once

// The reachability test of one IPv4 host: a TCP connect to any of the ports
// succeeds. Nothing is sent over the connection.
#include "core/tools/network_scanner/host_probe_result.h"
#include "core/tools/network_scanner/scan_run_options.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace kelzo::scanner {

class HostProbe
{
public:
    static inline const QList<quint16> kDefaultPorts{80, 443, 23, 8080};
    static constexpr int kDefaultTimeout_ms = 900;

    struct Options {
        QList<quint16> ports = kDefaultPorts;
        int timeout_ms = kDefaultTimeout_ms;
        bool parallelPorts = true;
        // Taken for callers that pass it; the probe is a TCP connect probe in every case.
        bool forceTcp = false;
    };

    // Parallel: every port at once, the first accepted connect decides and
    // the other connects are aborted; the whole probe lasts at most the
    // time-out. Sequential: port after port, each with the time-out. Never
    // fails: every error counts as not reachable.
    static QCoro::Task<HostProbeResult> probe(QString host, Options options);
    static QCoro::Task<HostProbeResult> probe(QString host) { return probe(std::move(host), Options{}); }

    // "TCP ports 80" for fast, "TCP ports 80, 443, 23, 8080" for thorough.
    static QString reachabilityDescriptionFor(ScanTuningProfile profile);
};

} // namespace kelzo::scanner
