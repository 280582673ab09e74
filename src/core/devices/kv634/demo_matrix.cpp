/*
 * Plays the matrix for the demo by keeping one status map and serving four kinds of GET request
 * from it. Login and status requests only read, while route and name change the map, so the next
 * status reply already shows the change. A request that does not fit gets status 400 and leaves
 * the map as it was.
 */
#include "core/devices/kv634/demo_matrix.h"

#include "core/devices/kv634/parser.h"

#include <QRegularExpression>

namespace kelzo::kv634 {

DemoMatrix::DemoMatrix() : m_status(sampleStatus())
{
    serve("GET", QStringLiteral("/LGI*"), [](const Request &) { return text("1"); });
    serve("GET", QLatin1Char('/') + QLatin1String(kStatusKey),
          [this](const Request &) { return text(statusReplyText(m_status).toUtf8()); });
    serve("GET", QStringLiteral("/@PORT*"), [this](const Request &request) {
        static const QRegularExpression form(QStringLiteral("^/@PORT(All|\\d+)=(\\d+)\\.0$"));
        const QRegularExpressionMatch match = form.match(request.path);
        return match.hasMatch() ? route(match.captured(1), match.captured(2)) : text("Bad Request", 400);
    });
    serve("GET", QStringLiteral("/MdyBtn*"), [this](const Request &request) { return name(queryOf(request)); });
}

HttpResponse DemoMatrix::route(const QString &outputs, const QString &input)
{
    const int in = input.toInt();
    const int out = outputs == QLatin1String("All") ? 0 : outputs.toInt();
    // An input that is no number or overflows int becomes 0 and is refused by the lower bound.
    if (in < 1 || in > kPorts || out < 0 || out > kPorts)
        return text("Bad Request", 400);
    for (int n = 1; n <= kPorts; ++n)
        if (out == 0 || out == n)
            m_status["i" + std::to_string(n)] = std::to_string(in);
    return text("OK");
}

HttpResponse DemoMatrix::name(const QString &query)
{
    const qsizetype equals = query.indexOf(QLatin1Char('='));
    const int slot = query.left(equals).toInt();
    if (equals < 0 || slot < 1 || slot > 2 * kPorts)
        return text("Bad Request", 400);
    // Slots 1 to 8 are inputs and 9 to 16 outputs, so slot 10 writes "o2name".
    const std::string key = slot <= kPorts ? "i" + std::to_string(slot) + "name" : "o" + std::to_string(slot - kPorts) + "name";
    m_status[key] = query.mid(equals + 1).toStdString();
    return text("OK");
}

} // namespace kelzo::kv634
