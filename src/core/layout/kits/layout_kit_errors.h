#pragma once

// The errors of kit reading, checking and storage. A kit error's text is its
// message wherever it is shown or joined into another message.
#include "platform/kelzo_exception.h"

namespace kelzo::layout {

class LayoutKitValidationException : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// A local kit file that could not be found, read, written or moved.
class LayoutKitFileError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

} // namespace kelzo::layout
