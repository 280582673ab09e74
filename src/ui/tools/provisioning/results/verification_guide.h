#pragma once

// The Verify step's texts for a job: what to check before verifying, and
// what a passed verification means for the next step.
#include <QString>

namespace kelzo::provisioning {

class ProvisionJob;

class VerificationGuide
{
public:
    static QString intro(const ProvisionJob &job);
    static QString successMessage(const ProvisionJob &job);
};

} // namespace kelzo::provisioning
