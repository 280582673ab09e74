#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"

#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/kv627/provisioning/ip681_telnet_pacer.h"
#include "core/services/service_provider.h"
#include "core/tools/provisioning/job_registry.h"
#include "platform/platform_services.h"
#include "platform/services.h"

namespace kelzo::provisioning {

AvBulkProvisionServices AvBulkProvisionServices::over(ServiceProvider &context, JobRegistry &registry)
{
    AvBulkProvisionServices s;
    s.jobs = AvBulkProvisionJobStore::over(registry);
    s.settings = &context.settings();
    s.network = context.platform().get<NetworkInfo>();
    s.switchApis = SwitchSession::defaultFactory(context.http());
    s.orchestrator = ProvisioningOrchestratorOptions::defaults(context, registry);
    s.probeTools.network = s.network;
    s.probeTools.pacer = std::make_shared<kv627::Ip681TelnetPacer>();
    AppData *settings = s.settings;
    const NetworkInfo *network = s.network;
    s.probeTools.makeIp694Client = [settings, network]() {
        return ip694::DiscoveryBindPreference(*settings, network).createIp694Client();
    };
    ServiceProvider *provider = &context;
    s.importToDeviceList = [provider](ProvisionJob job, QString tag) {
        return ProvisionJobDeviceListExporter::importToDeviceList(*provider, std::move(job), std::move(tag));
    };
    return s;
}

} // namespace kelzo::provisioning
