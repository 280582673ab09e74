#pragma once

// The switch did not answer at connect: the run has lost its switch.
#include "platform/kelzo_exception.h"

namespace kelzo::provisioning {

class SwitchUnreachableException : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

} // namespace kelzo::provisioning
