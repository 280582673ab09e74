// Feeds arbitrary datagrams to the multicast DNS message reader of the DNS-SD
// browser: it must refuse what does not hold together, never read outside
// the packet nor follow a name pointer in a circle.
#include "platform/mdns_message.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::mdns;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto message = parseMessage(bytes);
    if (!message)
        return 0;
    for (const Record &record : message->records) {
        qsizetype length = 0;
        for (const QByteArray &label : record.name)
            length += label.size() + 1;
        if (length > 255)
            std::abort();
        nameKey(record.target);
    }
    return 0;
}
