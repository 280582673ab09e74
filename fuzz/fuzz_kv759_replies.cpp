// What a KV-759 switch answers to every request, the login's included. The
// first line is the reply's Location header and the rest its body, read as a
// success, a redirect and a refusal: the relaxed JSON decoder that reads every
// reply, the session id of the login's redirect, and the checks for a lost
// session. Nothing throws; a session id, when found, is never empty; a 401
// is always a lost session.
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
    const qsizetype newline = bytes.indexOf('\n');
    const QByteArray location = newline < 0 ? QByteArray() : bytes.left(newline);
    const QByteArray body = newline < 0 ? bytes : bytes.mid(newline + 1);

    decodeSwitchReply(QString::fromUtf8(body));
    if (const std::optional<QString> id = sessionIdOf(location); id && id->isEmpty())
        std::abort();
    if (const std::optional<QString> id = sessionIdOf(bytes); id && id->isEmpty())
        std::abort();

    for (const int status : {200, 302, 401}) {
        HttpResponse reply;
        reply.statusCode = status;
        reply.headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Location", location}};
        reply.body = body;
        const bool authed = _checkAuth(reply);
        const bool expired = _isSessionExpiredResponse(reply);
        // A refusal is never content, and always a lost session.
        if (status == 401 && (authed || !expired))
            std::abort();
    }
    return 0;
}
