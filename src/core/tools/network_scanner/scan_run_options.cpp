#include "core/tools/network_scanner/scan_run_options.h"

namespace kelzo::scanner {

ScanRunOptions ScanRunOptions::fast()
{
    ScanRunOptions o;
    o.probePorts = {80};
    o.probeTimeout_ms = 400;
    o.probeConcurrency = 48;
    o.parallelPorts = true;
    o.enrichPorts = {22, 23, 80, 443, 8080};
    o.enrichConcurrency = 8;
    o.connectTimeout_ms = 350;
    o.bannerReadTimeout_ms = 500;
    o.httpTimeout_ms = 800;
    o.nameLookupTimeout_ms = 1000;
    o.enrichDuringSweep = true;
    return o;
}

ScanRunOptions ScanRunOptions::thorough()
{
    ScanRunOptions o;
    o.probePorts = {80, 443, 23, 8080};
    o.probeTimeout_ms = 900;
    o.probeConcurrency = 24;
    o.parallelPorts = true;
    o.enrichPorts = {22, 23, 80, 443, 8080, 8443};
    o.enrichConcurrency = 6;
    o.connectTimeout_ms = 450;
    o.bannerReadTimeout_ms = 700;
    o.httpTimeout_ms = 1200;
    o.nameLookupTimeout_ms = 1500;
    o.enrichDuringSweep = false;
    return o;
}

ScanRunOptions ScanRunOptions::forProfile(ScanTuningProfile profile)
{
    return profile == ScanTuningProfile::fast ? fast() : thorough();
}

} // namespace kelzo::scanner
