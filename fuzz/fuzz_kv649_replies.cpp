// The two replies a KV-649 sends: the status of "/video.get" and the account
// list of "/all_dat.get", both from the same bytes. A status gives the map of
// the eight outputs or says why not, and its names, when given, are eight of
// each kind; the accounts are compared without ever throwing.
#include "core/devices/kv649/parser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv649;
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const StatusRead read = parseStatusReply(body);
    if (read.tooShort && (read.received || read.names || !read.error.isEmpty()))
        std::abort();
    if (!read.received && !read.tooShort && read.error.isEmpty())
        std::abort();
    if (read.names && !read.received)
        std::abort();
    if (read.received) {
        for (int n = 1; n <= kPorts; ++n)
            if (!read.received->contains(std::to_string(n)) || !(*read.received)[std::to_string(n)].is_object())
                std::abort();
    }
    if (read.names) {
        for (const char *list : {"inputs", "outputs", "presets"}) {
            const Json &names = read.names->value(list, Json());
            if (!names.is_array() || names.size() != kPorts)
                std::abort();
        }
    }

    // The first account of the list, and credentials it cannot hold.
    const qsizetype start = body.indexOf(QLatin1String("lod1:"));
    const QString user = start < 0 ? QString() : body.mid(start + 5).section(QLatin1Char(';'), 0, 0);
    const qsizetype secret = body.indexOf(QLatin1String("pwd1:"));
    const QString password = secret < 0 ? QString() : body.mid(secret + 5).section(QLatin1Char(';'), 0, 0);
    checkAccounts(body, user, password);
    checkAccounts(body, QString(), QString());
    checkAccounts(body, QStringLiteral("admin"), QStringLiteral("a;b:c"));
    return 0;
}
