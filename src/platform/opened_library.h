#pragma once

// A library that the program opens the first time it is needed instead of
// linking it. It is opened once for the process, as a linked library would
// be: after a failed opening every call throws again with the same reason.
#include "platform/kelzo_exception.h"

#include <QString>
#include <optional>

namespace kelzo {

// open(why) gives the library, or nothing and why not; a failure throws
// KelzoException with `failure` followed by that reason.
template <typename Library, std::optional<Library> (*open)(QString &why)>
const Library &openedLibrary(const char *failure)
{
    struct Opened {
        std::optional<Library> library;
        QString why;
    };
    static const Opened opened = [] {
        Opened result;
        result.library = open(result.why);
        return result;
    }();
    if (!opened.library)
        throw KelzoException(QString::fromUtf8(failure) + opened.why);
    return *opened.library;
}

} // namespace kelzo
