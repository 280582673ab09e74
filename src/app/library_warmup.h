#pragma once

#include <thread>

namespace kelzo {

// Pays, on a helper thread, first-use costs of libraries that the first paint
// waits for on the main thread otherwise: connecting to the message buses
// (waits on the bus thread, a few ms on a busy machine), fontconfig reading
// its configuration and font caches (the first font asked for, some 6 ms) and
// OpenSSL loading its default provider and cipher (the device store's first
// decryption, some 2 ms). The libraries make these steps safe to race, so
// whichever thread comes first does them and the other finds them done or
// waits for them. The thread is joined when the object goes.
class LibraryWarmup
{
public:
    LibraryWarmup();
    ~LibraryWarmup();
    LibraryWarmup(const LibraryWarmup &) = delete;
    LibraryWarmup &operator=(const LibraryWarmup &) = delete;

private:
    std::thread m_thread;
};

} // namespace kelzo
