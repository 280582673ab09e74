#include "app/library_warmup.h"

#include "core/crypto/aes_gcm.h"
#include "core/data/kv_store.h"
#include "ui/widgets/material_icon.h"

#include <QDBusConnection>

#include <dlfcn.h>
#include <system_error>

namespace kelzo {

namespace {

// The buses, which the session watch asks for first thing.
void connectBuses()
{
    // The first use of each bus makes its caller wait on the bus thread's
    // start and connection: the session watch (system bus) and the secret
    // store (session bus) then find them made, or being made.
    QDBusConnection::systemBus();
    QDBusConnection::sessionBus();
}

// What the device store opens first.
void loadStoreLibraries()
{
    KvStore::prepareDriver();
    crypto::aesGcmPrepare();
}

// fontconfig comes with the toolkit's font support: it is asked for only when
// the toolkit loaded it. Then the icon font's registration in the toolkit's
// font database, which the first window's app bar needs; a main thread that
// gets there first waits for this one inside the same one-time setup.
void loadFonts()
{
    using FcInitFunction = int (*)();
    if (auto fcInit = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit")))
        fcInit();
    materialIconsAvailable();
}

} // namespace

LibraryWarmup::LibraryWarmup()
{
    for (void (*work)() : {connectBuses, loadStoreLibraries, loadFonts}) {
        try {
            m_threads.emplace_back(work);
        } catch (const std::system_error &) {
            // No thread to be had: the main thread does the same work when it gets there.
        }
    }
}

LibraryWarmup::~LibraryWarmup()
{
    for (std::thread &thread : m_threads)
        thread.join();
}

} // namespace kelzo
