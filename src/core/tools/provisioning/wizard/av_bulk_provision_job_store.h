#pragma once

// Where the wizard keeps its one job: the job registry in the program; tests
// may wrap it (a store that refuses writes) or stand in for it.
#include "core/tools/provisioning/provision_job.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::provisioning {

class JobRegistry;

struct AvBulkProvisionJobStore {
    std::function<QCoro::Task<std::optional<ProvisionJob>>()> load;
    // Writes nothing when stillCurrent says no as its turn comes (JobRegistry::saveJob).
    std::function<QCoro::Task<void>(std::shared_ptr<const ProvisionJob>, std::function<bool()>)> save;
    std::function<QCoro::Task<void>()> clear;
    // A save being written when the generation moves takes itself back.
    std::function<void()> bumpGeneration;
    std::function<int()> generation;
    // JobRegistry::passwordSetAside; unset: never.
    std::function<std::optional<QString>()> passwordSetAside;

    // The registry outlives the store and every task it starts.
    static AvBulkProvisionJobStore over(JobRegistry &registry);
};

} // namespace kelzo::provisioning
