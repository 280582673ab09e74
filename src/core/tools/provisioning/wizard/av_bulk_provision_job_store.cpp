#include "core/tools/provisioning/wizard/av_bulk_provision_job_store.h"

#include "core/tools/provisioning/job_registry.h"

namespace kelzo::provisioning {

AvBulkProvisionJobStore AvBulkProvisionJobStore::over(JobRegistry &registry)
{
    AvBulkProvisionJobStore store;
    store.load = [&registry] { return registry.loadJob(); };
    store.save = [&registry](std::shared_ptr<const ProvisionJob> job, std::function<bool()> stillCurrent) {
        return registry.saveJob(std::move(job), std::move(stillCurrent));
    };
    store.clear = [&registry] { return registry.clearSavedJob(); };
    store.bumpGeneration = [&registry] { registry.bumpGeneration(); };
    store.generation = [&registry] { return registry.generation(); };
    store.passwordSetAside = [&registry] { return registry.passwordSetAside(); };
    return store;
}

} // namespace kelzo::provisioning
