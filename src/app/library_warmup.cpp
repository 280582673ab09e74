#include "app/library_warmup.h"

#include "core/crypto/aes_gcm.h"

#include <QDBusConnection>

#include <dlfcn.h>
#include <system_error>

namespace kelzo {

namespace {

void warmLibraries()
{
    // The first use of each bus makes its caller wait on the bus thread's
    // start and connection: the session watch (system bus) and the secret
    // store (session bus) then find them made, or being made.
    QDBusConnection::systemBus();
    QDBusConnection::sessionBus();
    // fontconfig comes with the toolkit's font support: it is asked for only
    // when the toolkit loaded it.
    using FcInitFunction = int (*)();
    if (auto fcInit = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit")))
        fcInit();
    // The cipher of the device store.
    crypto::aesGcmPrepare();
}

} // namespace

LibraryWarmup::LibraryWarmup()
{
    try {
        m_thread = std::thread(warmLibraries);
    } catch (const std::system_error &) {
        // No thread to be had: the main thread does the same work when it gets there.
    }
}

LibraryWarmup::~LibraryWarmup()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace kelzo
