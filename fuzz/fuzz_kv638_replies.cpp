// Feeds arbitrary state replies to the KV-638 reader, as either path. A
// reply that reads is a map; its routing written into the port map leaves
// every input listing exactly the outputs that show it.
#include "core/devices/kv638/parser.h"

#include "core/common/json_read.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv638;
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *path : {kVideoPath, kAudioPath}) {
        QString why;
        const std::optional<Json> state = parseStateReply(QLatin1String(path), body, &why);
        if (!state) {
            if (why.isEmpty())
                std::abort();
            continue;
        }
        if (!state->is_object())
            std::abort();
        Json settings = defaultSettings(QString());
        settings[path] = *state;
        Json ports = defaultPorts();
        writeRoutingIntoPorts(settings, ports);
        int listed = 0;
        for (int j = 1; j <= kPorts; ++j)
            for (const Json &o : json::at(ports, {"inputs", std::to_string(j)})["out"]) {
                const QString in = json::memberText(json::at(ports, {"outputs", o.get<std::string>()}), "in");
                if (in != QString::number(j))
                    std::abort();
                ++listed;
            }
        if (listed > kPorts)
            std::abort();
    }
    return 0;
}
