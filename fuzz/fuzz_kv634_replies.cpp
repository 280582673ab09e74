// Feeds arbitrary status replies to the KV-634 reader. A reply that reads is
// a status map this family shows; written into the port map and back, it
// keeps its routing, and names in a request are percent-encoded.
#include "core/devices/kv634/parser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv634;
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Json> status = parseStatusReply(body);
    if (!status)
        return 0;
    if (!isStatusMap(*status))
        std::abort();
    Json ports = defaultPorts();
    writeStatusIntoPorts(*status, ports);
    Json written = sampleStatus();
    writePortsIntoStatus(ports, written);
    if (!isStatusMap(written))
        std::abort();
    for (int output = 1; output <= kPorts; ++output) {
        const std::string key = "i" + std::to_string(output);
        if (written.value(key, Json()) != status->value(key, Json()))
            std::abort();
    }
    // Names go out percent-encoded: a request never carries a raw "#", "?" or space.
    for (const char *side : {"inputs", "outputs"}) {
        const Json map = ports.value(side, Json::object());
        for (const auto &[number, entry] : map.items())
            if (entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
                const QString path = namePath(1, QString::fromStdString(entry["name"].get<std::string>()));
                if (path.mid(9).contains(u'#') || path.mid(9).contains(u' ') || path.mid(9).contains(u'?'))
                    std::abort();
            }
    }
    return 0;
}
