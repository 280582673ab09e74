#pragma once

#include <thread>
#include <vector>

namespace kelzo {

// Pays, on helper threads, first-use costs of libraries that the first paint
// waits for on the main thread otherwise, each on a thread of its own since
// the main thread needs each within milliseconds: connecting to the message
// buses (waits on the bus thread, a few ms on a busy machine); the database
// driver (loading the plugin and SQLite, some 3 ms) and OpenSSL loading its
// default provider and cipher (the device store's first decryption, some
// 2 ms); the toolkit's font database reading fontconfig's configuration and
// font caches (the first font asked for, some 8 ms), then the icon font's
// registration. The libraries make these steps safe to race (the font
// database under its own lock), so whichever thread comes first does them
// and the other finds them done or waits for them. The threads are joined
// when the object goes.
class LibraryWarmup
{
public:
    LibraryWarmup();
    ~LibraryWarmup();
    LibraryWarmup(const LibraryWarmup &) = delete;
    LibraryWarmup &operator=(const LibraryWarmup &) = delete;

private:
    std::vector<std::thread> m_threads;
};

} // namespace kelzo
