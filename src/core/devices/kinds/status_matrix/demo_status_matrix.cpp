#include "core/devices/kinds/status_matrix/demo_status_matrix.h"

#include <QRegularExpression>

namespace kelzo::sxmatrix {

DemoStatusMatrix::DemoStatusMatrix(const SxDialect &dialect, SxStatusRecord status, const QStringList &paths)
    : m_status(std::move(status))
{
    serve("GET", QStringLiteral("/binary*"), [this, &dialect](const Request &) {
        return reply(200, statusReply(dialect, m_status), QByteArrayLiteral("application/octet-stream"));
    });
    // Any account: "1" is the matrix's "logged in".
    serve("POST", QStringLiteral("/login.set*"), [](const Request &) { return reply(200, "{\"status\":\"1\"}"); });
    for (const QString &path : paths)
        serve("POST", path, [this](const Request &request) { return take(request.body); });
}

HttpResponse DemoStatusMatrix::take(const QByteArray &body)
{
    static const QRegularExpression start(QStringLiteral("(?=#)"));
    for (const QString &part : QString::fromUtf8(body).split(start, Qt::SkipEmptyParts)) {
        const QString line = part.trimmed();
        if (const std::optional<HttpResponse> refused = refusal(line))
            return *refused;
        if (!apply(line))
            return text("Bad Request", 400);
    }
    return text("OK");
}

std::optional<HttpResponse> DemoStatusMatrix::refusal(const QString &) const
{
    return std::nullopt;
}

bool DemoStatusMatrix::takeName(int k, const QString &name, int inputs, int outputs, int presets)
{
    if (k < 0 || k >= inputs + outputs + presets || !m_status.names)
        return false;
    const QString key = k < inputs ? QStringLiteral("inputs") : k < inputs + outputs ? QStringLiteral("outputs") : QStringLiteral("presets");
    const int index = k < inputs ? k : k < inputs + outputs ? k - inputs : k - inputs - outputs;
    QStringList &names = (*m_status.names)[key];
    while (names.size() <= index)
        names << QString();
    names[index] = name;
    return true;
}

} // namespace kelzo::sxmatrix
