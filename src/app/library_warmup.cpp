#include "app/library_warmup.h"

#include "core/crypto/aes_gcm.h"
#include "core/data/kv_store.h"
#include "ui/widgets/material_icon.h"

#include <QDBusConnection>
#include <QFontDatabase>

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

// The toolkit's font database, then the icon font's registration in it,
// which the first window's app bar needs. The database's first use reads
// fontconfig's configuration and font list under the database's lock, so a
// main thread that asks for a font meanwhile waits for this one; started
// outside that lock (fontconfig's own first call), the same reading was done
// again, whole, by whichever thread asked second.
void loadFonts()
{
    QFontDatabase::families();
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
