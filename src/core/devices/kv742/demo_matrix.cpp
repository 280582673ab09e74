#include "core/devices/kv742/demo_matrix.h"

namespace kelzo::kv742 {

DemoMatrix::DemoMatrix()
{
    // Any account: "1" is the matrix's "logged in".
    serve("POST", QStringLiteral("/login.set*"), [](const Request &) { return text("{\"status\":\"1\"}"); });
    for (const char *path : {"/video.set", "/output.set", "/input.set", "/preset.set", "/cec.set", "/system_set"})
        serve("POST", QLatin1String(path), [this](const Request &request) {
            m_lines << QString::fromUtf8(request.body);
            return text("OK");
        });
}

std::unique_ptr<DemoEndpoint> DemoMatrix::make(const DeviceItem &)
{
    return std::make_unique<DemoMatrix>();
}

} // namespace kelzo::kv742
