#pragma once

// What the wizard controller is handed: the job store, the settings store
// (scanner session, quick discovery), the computer's addresses, the switch
// APIs of the isolation session and the runs, the equipment of the runs, the
// factory-address reads, the device list, and the screen-side steps it awaits.
#include "core/tools/network_scanner/scanner_notify_clock.h"
#include "core/tools/provisioning/bench/bench_factory_prober.h"
#include "core/tools/provisioning/provision_job_device_list_exporter.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/switch/switch_session.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_job_store.h"

#include <QCoro/QCoroTask>
#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace kelzo {
class ServiceProvider;
class AppData;
class NetworkInfo;
} // namespace kelzo

namespace kelzo::provisioning {

// The controller's fixed pauses; tests shorten them, the program keeps these.
struct AvBulkProvisionTimings {
    std::chrono::milliseconds factoryPoll{1000};
    std::chrono::milliseconds previewDetect{2000};
    std::chrono::milliseconds isolationSettle{500};
    std::chrono::milliseconds abortWaitStep{40};
    std::chrono::milliseconds abortWaitLimit{8000};
    std::chrono::milliseconds previewAdvanceLimit{5000};
    // Bench auto: the idle poll back-off (the last repeats), the re-poll
    // while a lane waits or settles, the wait while a run owns the bench,
    // and the pause between reads at a unit's new address.
    std::array<std::chrono::milliseconds, 3> benchPollDelays{std::chrono::milliseconds(1000),
                                                             std::chrono::milliseconds(2000),
                                                             std::chrono::milliseconds(3000)};
    std::chrono::milliseconds benchRepoll{2000};
    std::chrono::milliseconds benchRunningWait{400};
    std::chrono::milliseconds benchConfirmInterval{2000};
    // How long a preview's simulated subnet sweep takes.
    std::chrono::milliseconds previewSweep{250};
};

class IpPoolSubnetSweep;

struct AvBulkProvisionServices {
    AvBulkProvisionJobStore jobs;
    // Required; outlives the controller.
    AppData *settings = nullptr;
    const NetworkInfo *network = nullptr;
    SwitchApiFactory switchApis;
    // Awaited before a quick discovery, where the system asks for local network access.
    std::function<QCoro::Task<void>()> localNetworkPermission;
    // Opens the network scanner page and ends when it closes.
    std::function<QCoro::Task<void>()> openNetworkScanner;
    // Default: the steady clock.
    std::shared_ptr<scanner::ScannerNotifyClock> clock;
    // The orchestrators' equipment (endpoints, run guard, address probe,
    // IP694 client, settle time); their switch APIs are switchApis above and
    // their saves go through the controller.
    ProvisioningOrchestratorOptions orchestrator;
    // Reads of the factory addresses and of an assigned address; when none,
    // BenchFactoryProber over probeTools.
    BenchFactoryProber::Tools probeTools;
    std::function<QCoro::Task<BenchFactoryProbe>(ProvisionJob)> probeFactories;
    std::function<QCoro::Task<bool>(ProvisionJob, QString)> isAssignedLive;
    // The bench lanes' reads: the MAC of a unit at its factory address, and
    // what answers at an assigned address; when none, BenchFactoryProber.
    std::function<QCoro::Task<std::optional<BenchFactorySettings>>(ProvisionJob, BenchFactorySettings)> enrichFactorySettings;
    std::function<QCoro::Task<std::optional<BenchFactorySettings>>(ProvisionJob, QString)> readAssigned;
    // The subnet sweep of one start; when none, an IpPoolSubnetSweep over probeTools.
    std::function<std::shared_ptr<IpPoolSubnetSweep>()> makePoolSweep;
    // One scan of the IP694 bench; when none, a client of probeTools.
    std::function<QCoro::Task<QList<ip694::Ip694ScanCandidate>>()> scanIp694;
    // ProvisionJobDeviceListExporter::importToDeviceList over the program's services.
    std::function<QCoro::Task<ProvisionDeviceListImportResult>(ProvisionJob, QString)> importToDeviceList;
    AvBulkProvisionTimings timings;

    // Everything the program gives the wizard except the screen-side steps;
    // the context and the registry outlive the controller.
    static AvBulkProvisionServices over(ServiceProvider &context, JobRegistry &registry);
};

} // namespace kelzo::provisioning
