// Feeds arbitrary bytes to the agent endpoint's readers: the Authorization
// header check, and the body framing with the acceptance test of each request.
#include "core/mcp/mcp_http_transport.h"
#include "core/mcp/mcp_jsonrpc.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)kelzo::mcpCheckBasicAuth(input, QStringLiteral("user"), QStringLiteral("pass:word"));
    (void)kelzo::mcpOriginAllowed(input);
    if (const auto payload = kelzo::parsePayload(input)) {
        for (const Json &request : payload->requests)
            (void)kelzo::validateRequest(request);
    }
    return 0;
}
