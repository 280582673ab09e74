/*
 * Plays the matrix's web interface over a routing list, three lists of names and a set of stored
 * presets. handle() logs each target first, then deals with the login and the caption form, then
 * the reads, and passes command requests to command(), which changes the routing. The pages and
 * the routing list are built anew from that state for each reply, so a client reads back what it
 * changed. Only the caption page and the routing list ask for the session cookie.
 */
#include "peers/kv661/fake_kv661_matrix.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace kelzo::test {

namespace {

// Stands in `routes` for an output without an input; it lies outside the input range of any port
// count up to 80.
constexpr int kFakeUnrouted = 65535;

// The fields of a form body, decoded.
QHash<QString, QString> kv661FormFields(const QByteArray &body)
{
    QHash<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        // The pair is cut at its first '=', so a value may hold more of them. "scene1=" yields an
        // empty value, while a piece without '=' is skipped.
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        // Decoding comes after the splitting, so an encoded '&' or '=' stays inside its value. The
        // '+' has to be replaced before the percent codes: "a+b%2Bc" becomes "a b+c", and in the
        // other order the real plus would turn into a space too.
        const auto decode = [](QByteArray text) {
            text.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
        };
        // When a field occurs twice, the later value replaces the earlier one.
        fields.insert(decode(pair.left(eq)), decode(pair.mid(eq + 1)));
    }
    return fields;
}

// Numbers the inputs from 1 after the field's name, so the first scene is "scene1". The caption
// post in handle() looks up the same names, so the two must change together.
QByteArray kv661CaptionSection(const char *title, const char *field, const QStringList &values)
{
    QByteArray html = QByteArray("<h2>") + title + "</h2>\n<form>\n";
    for (int n = 1; n <= values.size(); ++n) {
        const QByteArray name = field + QByteArray::number(n);
        html += "<div>" + QByteArray::number(n) + " : <input id='" + name + "' name='" + name + "' type='text' value='"
                + values[n - 1].toUtf8() + "' maxlength='16' /></div>\n";
    }
    return html + "</form>\n";
}

} // namespace

// Starts with each output showing the input of its own number, stored from 0: output 1 holds 0.
// The 40 scenes do not depend on the port count; the same 40 is in loginPage() and in the preset
// range of command().
FakeKv661Matrix::FakeKv661Matrix(int ports, QObject *parent) : QObject(parent), m_ports(ports)
{
    for (int n = 1; n <= ports; ++n) {
        routes << n - 1;
        inputNames << QStringLiteral("Input%1").arg(n);
        outputNames << QStringLiteral("Output%1").arg(n);
    }
    for (int n = 1; n <= 40; ++n)
        sceneNames << QStringLiteral("Scene%1").arg(n);
    m_peer.setHandler([this](const HttpPeerRequest &request) { return handle(request); });
}

DeviceItem FakeKv661Matrix::record(const QString &kvId, const QString &address, const QString &user,
                                   const QString &password)
{
    // The model number is the kind read as a number, "661" giving 661; a text that is not a number
    // would give 0.
    const Json map = {{"id", -1},
                      {"tag", "Matrix " + kvId.toStdString()},
                      {"ipaddr", address},
                      {"username", user},
                      {"password", password},
                      {"modelid", kvId.toInt()},
                      {"kvId", kvId},
                      {"kvIdAlt", ""},
                      {"displayName", "KV-" + kvId.toStdString()},
                      {"modenamelist", ""},
                      {"portnamelist", ""},
                      {"savemodelist", ""},
                      {"data", "{}"},
                      {"layoutData", ""},
                      {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

QStringList FakeKv661Matrix::commands() const
{
    // `targets` is filled before a request is judged, so commands answered with 400 or 500 are
    // listed here too.
    QStringList list;
    for (const QString &t : targets)
        if (t.startsWith(QLatin1String("/get_json_cmd.php")) || t.startsWith(QLatin1String("/update_json_splice.php")))
            list << t;
    return list;
}

QList<HttpPeerRequest> FakeKv661Matrix::captionPosts() const
{
    // Read from the peer's own requests because `targets` keeps no bodies.
    QList<HttpPeerRequest> posts;
    for (const HttpPeerRequest &request : m_peer.requests())
        if (request.method == "POST" && request.target == "/caption.php")
            posts << request;
    return posts;
}

QByteArray FakeKv661Matrix::loginPage() const
{
    // What counts is whether a script is set, not what it holds: an empty one still replaces the
    // variables, giving a page without any.
    if (loginScript)
        return "<html><script>\n" + *loginScript + "\n</script></html>";
    return "<html><script>\nvar mx_port=" + QByteArray::number(m_ports) + ";\nvar mx_scene=40;\nvar mx_keypad=0;\n"
           "var mx_host=\"127.0.0.1\";\nvar mx_key=0123456789abcdef0123456789abcdef;\nvar mx_login=1;\nvar mx_lang=0;\n"
           "</script></html>";
}

QByteArray FakeKv661Matrix::captionPage() const
{
    return "<html><body>\n" + kv661CaptionSection("Scene", "scene", sceneNames)
           + kv661CaptionSection("Input", "input", inputNames) + kv661CaptionSection("Output", "output", outputNames)
           + "<input type='submit' name='btn_save' value='Save' /></body></html>";
}

QByteArray FakeKv661Matrix::routingJson() const
{
    // Entries are in output order: routes 0, 65535, 2 give "[0,65535,2]".
    QStringList entries;
    for (const int r : routes)
        entries << QString::number(r);
    return "[" + entries.join(QLatin1Char(',')).toLatin1() + "]";
}

bool FakeKv661Matrix::hasSession(const HttpPeerRequest &request) const
{
    if (!requireSession)
        return true;
    // Only the part before the first ';' is compared, here "PHPSESSID=kv661session", since a
    // client does not send the attributes back. With no cookie configured the session is empty,
    // and the isEmpty() test then denies access, where contains() alone would accept every
    // request.
    const QByteArray session = setCookies.value(0).split(';').first().trimmed();
    return !session.isEmpty() && request.header("Cookie").contains(session);
}

HttpPeerReply FakeKv661Matrix::handle(const HttpPeerRequest &request)
{
    const QString target = QString::fromLatin1(request.target);
    targets << target;
    if (request.method == "POST" && target == QLatin1String("/login.php")) {
        const QHash<QString, QString> form = kv661FormFields(request.body);
        // A failed login is a plain 200 with the login page; what marks a good one is the redirect
        // and its cookies, not the body.
        if (form.value(QStringLiteral("username")) != user || form.value(QStringLiteral("password")) != password)
            return HttpPeerReply::text(200, loginPage(), "text/html");
        HttpPeerReply reply = HttpPeerReply::redirect("/index.php");
        // Each cookie goes in a header of its own, in list order, because the first one is the
        // session hasSession() checks.
        for (const QByteArray &cookie : setCookies)
            reply.headers.append(qMakePair(QByteArray("Set-Cookie"), cookie));
        reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
        reply.body = loginPage();
        return reply;
    }
    if (request.method == "POST" && target == QLatin1String("/caption.php")) {
        if (!takeCommands)
            return HttpPeerReply::text(500, "busy");
        const QHash<QString, QString> form = kv661FormFields(request.body);
        // The pairs hold pointers, so the loop writes to the member lists although each pair is
        // copied. A field missing from the form keeps its old name, while one sent empty clears
        // it. Fields numbered past the end of a list are ignored.
        for (auto [list, field] : {std::pair{&sceneNames, "scene"}, std::pair{&inputNames, "input"},
                                   std::pair{&outputNames, "output"}})
            for (int n = 1; n <= list->size(); ++n)
                if (const QString key = QLatin1String(field) + QString::number(n); form.contains(key))
                    (*list)[n - 1] = form.value(key);
        return HttpPeerReply::text(200, captionPage(), "text/html");
    }
    // The two posts the matrix takes have returned by now, so a POST to any other path also gets
    // the 405.
    if (request.method != "GET")
        return HttpPeerReply::text(405, "not allowed");
    // The whole target is compared, query included, so another scene id ends in the 404.
    if (target == QLatin1String("/caption.php") || target == QLatin1String("/get_json_scene.php?id=0")) {
        if (!hasSession(request))
            return HttpPeerReply::redirect("/login.php");
        return target == QLatin1String("/caption.php") ? HttpPeerReply::text(200, captionPage(), "text/html")
                                                      : HttpPeerReply::text(200, routingJson(), "application/json");
    }
    if (target == QLatin1String("/login.php"))
        return HttpPeerReply::text(200, loginPage(), "text/html");
    if (target.startsWith(QLatin1String("/get_json_cmd.php?")) || target.startsWith(QLatin1String("/update_json_splice.php?")))
        return command(target);
    return HttpPeerReply::text(404, "not found");
}

HttpPeerReply FakeKv661Matrix::command(const QString &target)
{
    if (!takeCommands)
        return HttpPeerReply::text(500, "busy");
    const QUrlQuery query(target.mid(target.indexOf(QLatin1Char('?')) + 1));
    // Saving the splice layout is only acknowledged; nothing in the state changes.
    if (target.startsWith(QLatin1String("/update_json_splice.php?")))
        return query.queryItemValue(QStringLiteral("action")) == QLatin1String("save")
                   ? HttpPeerReply::text(200, "{\"result\":1}", "application/json")
                   : HttpPeerReply::text(400, "bad action");
    const QString cmd = query.queryItemValue(QStringLiteral("cmd"));
    const QStringList prm = query.queryItemValue(QStringLiteral("prm")).split(QLatin1Char(','));
    QList<int> numbers;
    // Empty pieces are passed over but still count in `prm`: "3,3," has three pieces and two
    // numbers. Any other text that is not a number rejects the command.
    for (const QString &p : prm) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (ok)
            numbers << n;
        else if (!p.isEmpty())
            return HttpPeerReply::text(400, "bad parameter");
    }
    const auto isInput = [this](int n) { return n >= 0 && n < m_ports; };
    // This test must come before the next one, as "3,3," also yields two numbers and would be
    // taken as a routing.
    if (cmd == QLatin1String("o2ox") && prm.size() == 3 && numbers.size() == 2) {
        // "o,o,": the output (from 1) shows no input.
        if (numbers[0] < 1 || numbers[0] > m_ports)
            return HttpPeerReply::text(400, "bad output");
        // Outputs count from 1 in this form, so "3,3," clears routes[2]. Only the first number is
        // used.
        routes[numbers[0] - 1] = kFakeUnrouted;
    } else if (cmd == QLatin1String("o2ox") && numbers.size() == 2) {
        if (!isInput(numbers[0]) || !isInput(numbers[1]))
            return HttpPeerReply::text(400, "bad port");
        // Here both ports count from 0, input first: "4,2" makes the third output show the fifth
        // input.
        routes[numbers[1]] = numbers[0];
    } else if (cmd == QLatin1String("a2a")) {
        for (int i = 0; i < routes.size(); ++i)
            routes[i] = i;
    } else if (cmd == QLatin1String("a2n")) {
        for (int &r : routes)
            r = kFakeUnrouted;
    } else if (cmd == QLatin1String("o2a") && numbers.size() == 1 && isInput(numbers[0])) {
        for (int &r : routes)
            r = numbers[0];
    } else if ((cmd == QLatin1String("save") || cmd == QLatin1String("load")) && numbers.size() == 1
               && numbers[0] >= 1 && numbers[0] <= 40) {
        // Saving copies the current routing over what the preset held. Loading a preset that was
        // never saved leaves the routing alone and still answers 200.
        if (cmd == QLatin1String("save"))
            presets.insert(numbers[0], routes);
        else if (presets.contains(numbers[0]))
            routes = presets.value(numbers[0]);
    } else {
        // Numbers out of range for "o2a", "save" and "load" end up here too, because their
        // conditions include the range.
        return HttpPeerReply::text(400, "bad command");
    }
    return HttpPeerReply::text(200, "{\"result\":1}", "application/json");
}

} // namespace kelzo::test
