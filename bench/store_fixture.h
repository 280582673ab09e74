#pragma once

// Shared by the benchmarks that work on a real device store: a fresh
// application instance in a temporary folder with its store open and empty,
// and the main that runs the benchmarks on an event loop.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace kelzo::bench {

// Open and empty while it lives.
class TempDeviceStore
{
public:
    TempDeviceStore() { test::waitTask(devices().initDatabase()); }

    AppContext &context() { return m_sandbox.context(); }
    DeviceData &devices() { return context().devices(); }

private:
    test::Sandbox m_sandbox;
};

inline int runStoreBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kelzo::bench
