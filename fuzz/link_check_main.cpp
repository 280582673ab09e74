// The program of one target in the link check (fuzz/CMakeLists.txt): its
// entry point is the target's, named at the link. It is linked, never run.
#include <cstddef>
#include <cstdint>

extern "C" int kelzo_fuzz_link_entry(const uint8_t *data, size_t size);

int main()
{
    return kelzo_fuzz_link_entry(nullptr, 0);
}
