#pragma once

// Shared by the benchmarks that work on a real device store: a fresh store in
// a temporary folder, and the program's main with the key-file secret store.
#include "core/data/device_data.h"
#include "platform/app_paths.h"
#include "platform/platform_services.h"
#include "platform/secret_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace kelzo::bench {

// Open and empty while it lives.
struct TempDeviceStore {
    QTemporaryDir dir;
    TempDeviceStore()
    {
        DeviceData::resetForTesting();
        AppPaths::setTestRoot(dir.path());
        QCoro::waitFor(DeviceData::initDatabase());
    }
    ~TempDeviceStore()
    {
        DeviceData::resetForTesting();
        AppPaths::setTestRoot(QString());
    }
};

inline int runStoreBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PlatformServices::instance().registerService<SecretStore>(QStringLiteral("secret_store"),
                                                              std::make_shared<KeyFileSecretStore>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kelzo::bench
