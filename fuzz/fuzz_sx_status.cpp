// Feeds arbitrary status replies to the compact matrices' binary status
// parser, once per family. A reply either gives a record whose groups hold at
// most the family's sizes (a group cut off by the end of the reply comes out
// short), or no record and a reason; it never crashes or reads past the reply.
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::sxmatrix;
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const SxDialect &family : allDialects()) {
        const SxParseResult result = parseStatus(family, reply);
        if (!result.record && result.error.isEmpty())
            std::abort();
        if (result.record)
            for (const SxGroup &group : family.groups) {
                const qsizetype expected = family.keepPerGroup > 0 ? qMin(family.keepPerGroup, group.size) : group.size;
                const QList<int> values = result.record->group(QString::fromLatin1(group.name));
                if (values.size() > expected)
                    std::abort();
            }
    }
    return 0;
}
