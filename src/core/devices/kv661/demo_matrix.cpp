#include "core/devices/kv661/demo_matrix.h"

#include "core/data/device_item.h"
#include "core/devices/kv661/device.h"
#include "core/devices/kv661/parser.h"

#include <QStringList>
#include <QUrlQuery>

namespace kelzo::kv661 {

namespace {

QByteArray captionSection(const char *title, int count)
{
    QByteArray html = QByteArray("<h2>") + title + "</h2>\n<form>\n";
    for (int n = 1; n <= count; ++n) {
        const QByteArray number = QByteArray::number(n);
        html += "<div>" + QString::number(n).rightJustified(3, QLatin1Char('0')).toLatin1() + " : <input id='" + number
                + "' name='" + number + "' type='text' value='" + number + "' maxlength='16' /></div>\n";
    }
    return html + "</form>\n";
}

} // namespace

DemoMatrix::DemoMatrix(int ports, int scenes) : m_scenes(scenes), m_routes(ports, kUnrouted) {}

std::unique_ptr<DemoEndpoint> DemoMatrix::make(const DeviceItem &record)
{
    const std::optional<ModelCounts> counts = modelCounts(record.kvId.isSet() ? record.kvId.get() : QString());
    return std::make_unique<DemoMatrix>(counts ? counts->inputs : 18, kPresets);
}

QByteArray DemoMatrix::loginPage() const
{
    return "<html><script>\nvar mx_port=" + QByteArray::number(m_routes.size()) + ";\nvar mx_scene="
           + QByteArray::number(m_scenes) + ";\nvar mx_keypad=0;\nvar mx_host=\"192.168.0.80\";\nvar mx_login=1;\n"
           "</script></html>";
}

QByteArray DemoMatrix::captionPage() const
{
    return "<html><body>\n" + captionSection("Scene", m_scenes) + captionSection("Input", int(m_routes.size()))
           + captionSection("Output", int(m_routes.size())) + "</body></html>";
}

QByteArray DemoMatrix::routingList() const
{
    QStringList entries;
    for (const int route : m_routes)
        entries << QString::number(route);
    return '[' + entries.join(QLatin1Char(',')).toLatin1() + ']';
}

HttpResponse DemoMatrix::answer(const Request &request)
{
    if (request.method == "POST" && request.path == QLatin1String("/login.php")) {
        // Any account: the demo keeps no secret.
        HttpResponse reply = DemoEndpoint::reply(302, loginPage(), "text/html");
        reply.headers.append({QByteArrayLiteral("Location"), QByteArrayLiteral("/index.php")});
        reply.headers.append({QByteArrayLiteral("Set-Cookie"), QByteArrayLiteral("PHPSESSID=demo; path=/")});
        return reply;
    }
    if (request.method == "GET" && request.path == QLatin1String("/caption.php"))
        return DemoEndpoint::reply(200, captionPage(), "text/html");
    if (request.method == "GET" && request.path == QLatin1String("/get_json_scene.php?id=0"))
        return DemoEndpoint::reply(200, routingList());
    if (request.method == "GET" && request.path.startsWith(QLatin1String("/get_json_cmd.php?"))) {
        const QUrlQuery query(request.path.mid(request.path.indexOf(QLatin1Char('?')) + 1));
        const int status = command(query.queryItemValue(QStringLiteral("cmd")), query.queryItemValue(QStringLiteral("prm")));
        return DemoEndpoint::reply(status, status == 200 ? QByteArrayLiteral("{\"result\":1}") : QByteArray());
    }
    // Names and preset storage: read only in the demo.
    if (request.path == QLatin1String("/caption.php") || request.path.startsWith(QLatin1String("/update_json_splice.php")))
        return DemoEndpoint::reply(403, QByteArray(), "text/plain");
    return DemoEndpoint::reply(404, QByteArray(), "text/plain");
}

int DemoMatrix::command(const QString &cmd, const QString &parameters)
{
    const QStringList given = parameters.split(QLatin1Char(','));
    QList<int> numbers;
    for (const QString &text : given) {
        bool number = false;
        const int n = text.toInt(&number);
        if (number)
            numbers << n;
        else if (!text.isEmpty())
            return 400;
    }
    const int ports = int(m_routes.size());
    const auto isPort = [ports](int n) { return n >= 0 && n < ports; };
    if (cmd == QLatin1String("o2ox") && given.size() == 3 && numbers.size() == 2) {
        // "o,o,": output o (from 1) shows no input.
        if (numbers[0] < 1 || numbers[0] > ports)
            return 400;
        m_routes[numbers[0] - 1] = kUnrouted;
    } else if (cmd == QLatin1String("o2ox") && numbers.size() == 2) {
        if (!isPort(numbers[0]) || !isPort(numbers[1]))
            return 400;
        m_routes[numbers[1]] = numbers[0];
    } else if (cmd == QLatin1String("a2a")) {
        for (int i = 0; i < ports; ++i)
            m_routes[i] = i;
    } else if (cmd == QLatin1String("a2n")) {
        m_routes.fill(kUnrouted);
    } else if (cmd == QLatin1String("o2a") && numbers.size() == 1 && isPort(numbers[0])) {
        m_routes.fill(numbers[0]);
    } else if (cmd == QLatin1String("save") || cmd == QLatin1String("load")) {
        return 403;
    } else {
        return 400;
    }
    return 200;
}

} // namespace kelzo::kv661
