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

// The same for a failure kept as an exception_ptr (a task's or a run's);
// UNKNOWN is the text of one that is no std::exception.
inline QString errorText(const std::exception_ptr &error, const QString &unknown = QStringLiteral("Unknown error"))
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return unknown;
    }
}

} // namespace kelzo
