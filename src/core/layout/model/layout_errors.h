#pragma once

// The errors raised while reading layout records: a type error for a missing
// or wrongly typed key, a format error for text that is not what it should be.
#include "platform/kelzo_exception.h"

namespace kelzo::layout {

class LayoutTypeError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

class LayoutFormatError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// A request that names no target or an unsupported kind.
class LayoutArgumentError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

} // namespace kelzo::layout
