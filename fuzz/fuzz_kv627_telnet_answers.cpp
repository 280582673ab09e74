// What a KV-627 unit's console sends back before and after a command: the
// text as it arrives, read for the first answer to one of the four commands
// whose answers are taken (its name, its group id, a name or a group id set).
// The reader sees the text grow line by line, as the exchange hands it on.
// An answer is never an empty name, and a group id is the digits it read.
#include "core/devices/kv627/device.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(const std::optional<kelzo::kv627::TelnetAnswer> &answer)
{
    using Kind = kelzo::kv627::TelnetAnswer::Kind;
    if (!answer)
        return;
    switch (answer->kind) {
    case Kind::name:
        if (answer->text.isEmpty() || answer->text != answer->text.trimmed())
            std::abort();
        break;
    case Kind::groupId: {
        bool ok = false;
        if (answer->groupId < 0 || answer->text.toInt(&ok) != answer->groupId || !ok)
            std::abort();
        break;
    }
    case Kind::groupIdSet:
    case Kind::nameSet:
        if (answer->text.isEmpty())
            std::abort();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::kv627;
    const QString received = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first lines one by one, then the whole text.
    qsizetype from = 0;
    for (int line = 0; line < 32; ++line) {
        const qsizetype end = received.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            break;
        check(parseTelnetBuffer(received.left(end + 1)));
        from = end + 1;
    }
    check(parseTelnetBuffer(received));
    return 0;
}
