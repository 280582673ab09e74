/*
 * Opens libmpv at run time and looks its functions up by name. loadMpv() yields a complete
 * function table or none with a reason, mpvLibrary() hands the table out, and createMpvHandle()
 * uses it to make a handle or to explain why there is none.
 */
#include "platform/mpv_library.h"

#include "platform/opened_library.h"

#include <QString>
#include <clocale>
#include <cstring>
#include <dlfcn.h>
#include <optional>

namespace kelzo {

namespace {

// The library of the client API these headers describe.
constexpr const char *kMpvSoname = "libmpv.so.2";
// The major version sits above the low 16 bits. It has to match because dlsym() checks no
// signatures: the pointer types come from the headers alone.
static_assert(MPV_CLIENT_API_VERSION >> 16 == 2, "the headers are of another libmpv than kMpvSoname");

std::optional<MpvLibrary> loadMpv(QString &why)
{
    void *handle = dlopen(kMpvSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        why = QString::fromUtf8(dlerror());
        return std::nullopt;
    }
    MpvLibrary library;
    bool complete = true;
#define KELZO_MPV_RESOLVE(name)                                                                                        \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                          \
    if (!library.name) {                                                                                               \
        complete = false;                                                                                              \
        why = QStringLiteral("%1 lacks %2").arg(QString::fromUtf8(kMpvSoname), QStringLiteral(#name));                 \
    }
    // Every function is tried, so with several missing, the reason names the last one.
    KELZO_MPV_FUNCTIONS(KELZO_MPV_RESOLVE)
#undef KELZO_MPV_RESOLVE
    if (!complete) {
        dlclose(handle);
        return std::nullopt;
    }
    // The handle stays open, since closing it would invalidate the function pointers.
    return library;
}

} // namespace

const MpvLibrary &mpvLibrary()
{
    return openedLibrary<MpvLibrary, &loadMpv>("The video engine libmpv could not be loaded: ");
}

mpv_handle *createMpvHandle()
{
    if (mpv_handle *mpv = mpvLibrary().mpv_create())
        return mpv;
    // A null argument only queries the locale. Either way this ends in an exception, so callers
    // never receive null.
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (numeric && std::strcmp(numeric, "C") != 0 && std::strcmp(numeric, "C.UTF-8") != 0)
        throw KelzoException(
            QStringLiteral("The video engine libmpv works only under the numeric locale \"C\", and the program's is \"%1\"")
                .arg(QString::fromLocal8Bit(numeric)));
    throw KelzoException(QStringLiteral("mpv_create failed"));
}

} // namespace kelzo
