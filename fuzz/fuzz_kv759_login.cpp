// A KV-759 switch's answer to the login and to any request of a session, as
// a whole reply: its status on the first line, then header lines up to an
// empty line, then the body. The reply is read as the session reads it:
// whether it is the content asked for, whether it says the session is gone,
// and the session id of a redirect. A refusal (401, 403) is never content and
// always a lost session; nothing but a 200 is content; a session id found is
// never empty.
#include "core/devices/kv759/parser.h"
#include "core/services/http/http_types.h"

#include <cstdint>
#include <cstdlib>

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv759;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    HttpResponse reply;
    qsizetype at = bytes.indexOf('\n');
    reply.statusCode = (at < 0 ? bytes : bytes.left(at)).trimmed().toInt();
    while (at >= 0) {
        const qsizetype next = bytes.indexOf('\n', at + 1);
        const QByteArray line = bytes.mid(at + 1, next < 0 ? -1 : next - at - 1);
        at = next;
        if (line.trimmed().isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        reply.headers.append({line.left(colon).trimmed(), colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed()});
    }
    reply.body = at < 0 ? QByteArray() : bytes.mid(at + 1);

    const bool content = _checkAuth(reply);
    const bool lost = _isSessionExpiredResponse(reply);
    if ((reply.statusCode == 401 || reply.statusCode == 403) && (content || !lost))
        std::abort();
    if (content && reply.statusCode != 200)
        std::abort();
    for (const auto &[name, value] : reply.headers)
        if (const std::optional<QString> id = sessionIdOf(value); id && id->isEmpty())
            std::abort();
    if (const std::optional<QString> id = sessionIdOf(reply.header("location").value_or(QByteArray())); id && id->isEmpty())
        std::abort();
    return 0;
}
