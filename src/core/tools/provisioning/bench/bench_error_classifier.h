#pragma once

// Sorts a bench error text into the class the wizard shows as its headline.
#include "core/tools/provisioning/provision_job.h"

#include <optional>

namespace kelzo::provisioning {

enum class BenchFailureClass { provisionFailed, confirmFailed, poolExhausted, unknown };

class BenchErrorClassifier
{
public:
    static BenchFailureClass classify(const std::optional<QString> &text);
    static QString headlineForError(const std::optional<QString> &text);
    static QString headlineFor(BenchFailureClass failureClass);
    // The last registry entry with status failed.
    static std::optional<DeviceRegistryEntry> latestFailed(const ProvisionJob &job);
};

} // namespace kelzo::provisioning
