#pragma once

// An operation that an endpoint line does not offer yet.
#include "platform/kelzo_exception.h"

namespace kelzo::provisioning {

class EndpointUnimplementedException : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

} // namespace kelzo::provisioning
