// Feeds arbitrary controller text to the KV-670 framer in two pieces, files
// every frame it cuts under its reply kind as the device does, and builds the
// port model from what was filed, twice, so the second parse starts from the first.
#include "core/devices/kv670/kv670_framer.h"
#include "core/devices/kv670/parser.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::kv670;
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    KV670Framer framer;
    framer.readGreeting(text);
    Json settings = Json::object();
    QString buffer;
    for (const QString &piece : {text.left(text.size() / 2), text.mid(text.size() / 2)}) {
        buffer += piece;
        while (const auto cut = framer.cutReply(buffer)) {
            if (cut->consumed <= 0 || cut->consumed > buffer.size() || cut->replyStart > cut->replyEnd)
                std::abort();
            const QString frame = buffer.mid(cut->replyStart, cut->replyEnd - cut->replyStart);
            buffer.remove(0, cut->consumed);
            if (frame.isEmpty())
                continue;
            try {
                ParsedReply reply = parseReply(frame);
                settings[reply.kind.toStdString()] = std::move(reply.value);
            } catch (const std::exception &) {
                // A frame that looks like JSON and is none is dropped.
            }
        }
    }
    Json ports = parsePortModel(emptyPortModel(), settings);
    ports = parsePortModel(ports, settings);
    refreshGroupMembers(ports);
    return 0;
}
