#pragma once

// How hard a scan run probes: the two tuning profiles and their fixed options.
#include <QList>

namespace kelzo::scanner {

enum class ScanTuningProfile { fast, thorough };

struct ScanRunOptions {
    QList<quint16> probePorts;
    int probeTimeout_ms = 0;
    int probeConcurrency = 0;
    bool parallelPorts = true;
    QList<quint16> enrichPorts;
    int enrichConcurrency = 0;
    int connectTimeout_ms = 0;
    int bannerReadTimeout_ms = 0;
    int httpTimeout_ms = 0;
    // A reverse name lookup's own limit: a name server that answers at all
    // does so well within it.
    int nameLookupTimeout_ms = 0;
    bool enrichDuringSweep = false;

    // One host's enrichment ends after this many HTTP time-outs, whatever
    // its services do; a host that answers slowly on every port keeps what it
    // gave by then. None when there is no HTTP time-out.
    static constexpr int kHostTimeouts = 8;
    int hostDeadline_ms() const { return kHostTimeouts * httpTimeout_ms; }

    static ScanRunOptions fast();
    static ScanRunOptions thorough();
    // The fast record for fast, the thorough one for anything else.
    static ScanRunOptions forProfile(ScanTuningProfile profile);
};

} // namespace kelzo::scanner
