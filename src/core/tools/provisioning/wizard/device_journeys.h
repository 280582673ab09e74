#pragma once

// The journeys of a job's units, from its active port plan (or from its
// registry alone when there is no plan to walk), and their counts by stage.
// Pure functions of the job and the run's active port.
#include "core/tools/provisioning/wizard/device_journey_view.h"

#include <QList>
#include <QMap>
#include <optional>

namespace kelzo::provisioning {

class DeviceJourneys
{
public:
    // In plan order. A planned port the run leaves out (a critical port with
    // a role) is not listed.
    static QList<DeviceJourneyView> build(const ProvisionJob &job, std::optional<int> activePort, bool isRunning);
    // Every stage, zero where none.
    static QMap<DeviceJourneyStage, int> countByStage(const QList<DeviceJourneyView> &journeys);

private:
    // Encoders first, then by port.
    static QList<DeviceJourneyView> fromRegistry(const ProvisionJob &job);
};

} // namespace kelzo::provisioning
