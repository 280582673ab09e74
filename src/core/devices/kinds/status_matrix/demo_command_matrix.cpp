#include "core/devices/kinds/status_matrix/demo_command_matrix.h"

namespace kelzo::sxmatrix {

DemoCommandMatrix::DemoCommandMatrix(const QStringList &paths)
{
    // Any account: "1" is the matrix's "logged in".
    serve("POST", QStringLiteral("/login.set*"), [](const Request &) { return text("{\"status\":\"1\"}"); });
    for (const QString &path : paths)
        serve("POST", path, [this](const Request &request) {
            m_lines << QString::fromUtf8(request.body);
            return text("OK");
        });
}

} // namespace kelzo::sxmatrix
