#pragma once

// The one-line summary of a job's device journeys, as the status drawer's
// handle and the page's "Device status" menu item show it:
// "Port 5 active · 3 verified · 1 failed".
#include <QString>

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

class DevicePipelineSummary
{
public:
    static QString pipelineSummaryFor(AvBulkProvisionWizard &controller);
    // Sequence numbering: units are numbered by device, not by switch port.
    static bool usesSequenceNumbering(const AvBulkProvisionWizard &controller);
};

} // namespace kelzo::provisioning
