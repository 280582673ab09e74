#pragma once

// What the wizard controller is handed: the job store, the settings store
// (scanner session, quick discovery), the computer's addresses, the switch
// APIs of the isolation session, and the screen-side steps it awaits.
#include "core/tools/network_scanner/scanner_notify_clock.h"
#include "core/tools/provisioning/switch/switch_session.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_job_store.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace kelzo {
class AppData;
class NetworkInfo;
} // namespace kelzo

namespace kelzo::provisioning {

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
};

} // namespace kelzo::provisioning
