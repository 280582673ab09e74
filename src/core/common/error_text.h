#pragma once

// The text of any caught exception, our own message when it is one of ours.
#include "platform/kelzo_exception.h"

#include <QString>
#include <exception>

namespace kelzo {

inline QString errorText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const KelzoException *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace kelzo
