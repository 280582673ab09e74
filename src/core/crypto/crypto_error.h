#pragma once

#include "platform/kelzo_exception.h"

namespace kelzo::crypto {

// Raised when a key, an input or the crypto library refuses an operation.
class CryptoError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// The crypto library's most recent error text, for messages; clears its queue.
QString lastOpenSslError();

} // namespace kelzo::crypto
