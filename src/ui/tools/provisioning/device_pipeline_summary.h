#pragma once

// The one-line summary of a job's device journeys, as the status drawer's
// handle and the page's "Device status" menu item show it:
// "Port 5 active · 3 verified · 1 failed".
#include <QString>

namespace kelzo::provisioning {

class AvBulkProvisionController;

class DevicePipelineSummary
{
public:
    static QString pipelineSummaryFor(AvBulkProvisionController &controller);
    // Sequence numbering: units are numbered by device, not by switch port.
    static bool usesSequenceNumbering(const AvBulkProvisionController &controller);
};

} // namespace kelzo::provisioning
