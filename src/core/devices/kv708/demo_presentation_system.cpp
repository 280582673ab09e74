/*
 * Plays the unit from memory: the constructor fills the button lists and display parameters and
 * registers the web routes, while the line methods cut incoming bytes into commands and answer
 * them. Both sides work on the same members, so a button shared by command shows as sharing in the
 * next button list. The address ties the two together: the web data holds it as a signed number,
 * the command line as eight hex digits, and the helpers below convert between them. Nothing is
 * stored elsewhere, so a new object starts from the same state again.
 */
#include "core/devices/kv708/demo_presentation_system.h"

#include "core/data/device_item.h"

#include <QHostAddress>
#include <algorithm>

namespace kelzo::kv708 {

namespace {

// The unit sends addresses as signed 32-bit integers, first octet most significant.
qint32 demoAddressOf(const char *dotted)
{
    // An address whose first octet is 128 or more turns negative here; hexOfButton undoes this by
    // going back to unsigned.
    return static_cast<qint32>(QHostAddress(QString::fromLatin1(dotted)).toIPv4Address());
}

// `on` sets canShare, connected and sharing together. The other times derive from `base`: for
// 1701386485 the share starts at 1701386508, the stamp that sharingLineFor later prints.
Json connectedButton(const char *name, const char *ip, const char *mac, int type, bool on, qint64 base, const char *sn,
                     const char *version)
{
    return Json{{"canShare", on},
                {"connected", on},
                {"connectedTime", base},
                {"disconnectedTime", base - 6305},
                {"ip", demoAddressOf(ip)},
                {"mac", mac},
                {"name", name},
                {"sharing", on},
                {"sn", sn},
                {"startShareTime", base + 23},
                {"type", type},
                {"version", version}};
}

Json pairedButton(const char *name, qint32 ip, const char *mac, int type, const char *sn)
{
    return Json{{"ip", ip}, {"mac", mac}, {"name", name}, {"sn", sn}, {"type", type}};
}

Json demoParam(int dataType, const char *name, const char *val)
{
    return Json{{"dataType", dataType}, {"name", name}, {"val", val}};
}

// The HTTP status is 200 whatever `code` says; the outcome travels in the body. "data" is left out
// entirely when none is given.
HttpResponse codeReply(int code, std::optional<Json> data = std::nullopt)
{
    Json body = {{"code", code}, {"msg", code == 200 ? "success" : "failure"}};
    if (data)
        body["data"] = *data;
    return DemoEndpoint::reply(200, toJsonBytes(body));
}

QString hexOfButton(const Json &button)
{
    const auto ip = button.find("ip");
    if (ip == button.end() || !ip->is_number_integer())
        return QString();
    // The cast to unsigned keeps a negative address at eight digits. The zero padding matters too:
    // a first octet of 10 must give "0a", or the text would be seven digits long and match no
    // line.
    return QStringLiteral("%1").arg(quint32(ip->get<qint64>()), 8, 16, QLatin1Char('0'));
}

// The address field of a "#button" line.
QString hexOfLine(const QString &line)
{
    // Takes the third word, then what precedes its first comma: "#button 1701386508 0a000001,..."
    // gives "0a000001". Lower case matches what hexOfButton produces.
    return line.section(QLatin1Char(' '), 2, 2).section(QLatin1Char(','), 0, 0).toLower();
}

} // namespace

DemoPresentationSystem::DemoPresentationSystem()
{
    Json connected = Json::array();
    connected.push_back(connectedButton("KV-RMD10", "192.168.43.9", "30:7b:c9:b2:51:94", 2, true, 1701386485,
                                        "S002311001", "V0.7.5E.A1144"));
    connected.push_back(connectedButton("KV-RMD13", "192.168.43.12", "30:7b:c9:b2:51:97", 2, true, 1701386488,
                                        "S002311004", "V0.7.5E.A1147"));
    connected.push_back(connectedButton("KV-RMD11", "192.168.43.10", "30:7b:c9:b2:51:95", 3, false, 1701386486,
                                        "S002311002", "V0.7.5E.A1145"));
    connected.push_back(connectedButton("KV-RMD12", "192.168.43.11", "30:7b:c9:b2:51:96", 4, false, 1701386487,
                                        "S002311003", "V0.7.5E.A1146"));
    Json paired = Json::array();
    paired.push_back(pairedButton("", 0, "c4:3c:b0:ad:a5:05", 3, "S002311012"));
    paired.push_back(pairedButton("", 0, "3c:7a:aa:a4:f4:03", 3, "S002311010"));
    paired.push_back(pairedButton("", 0, "60:fb:00:a9:26:02", 2, "S002311009"));
    paired.push_back(pairedButton("", 0, "30:7b:c9:b2:4f:d0", 2, "S002311013"));
    paired.push_back(pairedButton("", 0, "c4:3c:b0:ad:9e:71", 3, "S002311014"));
    paired.push_back(pairedButton("KV-RMD10", demoAddressOf("192.168.43.9"), "30:7b:c9:b2:51:94", 2, "S002311001"));
    m_buttons = {{"connectedDevs", connected}, {"pairedDevs", paired}};
    m_screenLayout = {{"params",
                       {demoParam(1, "shareScreenLayout", "5"), demoParam(1, "threeScreenLayout", "5"),
                        demoParam(4, "enableScreenLayout", "true")}}};
    m_homeDisplaysInfo = {{"params", {demoParam(0, "userNameMode", "0")}}};

    // The request is not looked at, so any name and password sign in and get the same session
    // cookie.
    serve("POST", QStringLiteral("/signIn"), [](const Request &) {
        HttpResponse response = codeReply(200);
        response.headers.append({QByteArrayLiteral("Set-Cookie"), QByteArrayLiteral("JSESSIONID=demo; Path=/; HttpOnly")});
        return response;
    });
    // The handlers read the members when called, not when registered, so a later poll sees what
    // was changed in between.
    serve("GET", QStringLiteral("/system/buttons"), [this](const Request &) { return codeReply(200, m_buttons); });
    serve("GET", QStringLiteral("/display/screenLayout"), [this](const Request &) { return codeReply(200, m_screenLayout); });
    serve("GET", QStringLiteral("/display/homeDisplaysInfo"),
          [this](const Request &) { return codeReply(200, m_homeDisplaysInfo); });
    serve("POST", QStringLiteral("/display/screenLayout"),
          [this](const Request &request) { return takeParams(m_screenLayout, request); });
    serve("POST", QStringLiteral("/display/homeDisplaysInfo"),
          [this](const Request &request) { return takeParams(m_homeDisplaysInfo, request); });
    serve("GET", QStringLiteral("/system/rebootNow"), [](const Request &) { return codeReply(200); });
}

std::unique_ptr<DemoEndpoint> DemoPresentationSystem::make(const DeviceItem &)
{
    return std::make_unique<DemoPresentationSystem>();
}

// Changes are matched by name against the parameters already in `target`. Unknown names and
// entries without "val" are passed over and the answer is still success; only a body of the wrong
// shape gets 400, before anything is changed.
HttpResponse DemoPresentationSystem::takeParams(Json &target, const Request &request)
{
    Json body;
    try {
        body = parseJson(request.body);
    } catch (const std::exception &) {
        return text(QByteArrayLiteral("bad request"), 400);
    }
    if (!body.is_object() || !body.contains("params") || !body["params"].is_array())
        return text(QByteArrayLiteral("bad request"), 400);
    for (const Json &change : body["params"]) {
        if (!change.is_object() || !change.contains("val"))
            continue;
        const Json &val = change["val"];
        for (Json &param : target["params"])
            if (param["name"] == change.value("name", Json()))
                param["val"] = val.is_string() ? val : Json(toJsonText(val));
    }
    return codeReply(200);
}

std::optional<QByteArray> DemoPresentationSystem::lineOpened(const Line &)
{
    // Without this, half a command left by the previous connection would become the start of the
    // first command on the new one.
    m_partial.clear();
    return QByteArray();
}

QByteArray DemoPresentationSystem::lineReceived(const Line &, const QByteArray &bytes)
{
    m_partial += bytes;
    QByteArray answer;
    // Answers as many commands as the bytes complete and keeps the rest. "login x\nvolu" answers
    // the login and holds "volu" until "me ?\n" arrives. Decoding waits for the whole line, so a
    // character split between two reads is not damaged.
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n')) {
        const QString command = QString::fromUtf8(m_partial.left(end)).trimmed();
        m_partial.remove(0, end + 1);
        answer += answerLine(command);
    }
    return answer;
}

QString DemoPresentationSystem::sharingLineFor(const QString &hex) const
{
    for (const Json &button : m_buttons["connectedDevs"]) {
        if (hexOfButton(button) != hex)
            continue;
        // The four ones stand in the reserved, connected, sharing and ready fields. The texts go
        // in through one arg call, so a "%" followed by a digit in a name is not taken for a
        // placeholder.
        return QStringLiteral("#button %1 %2,%3,%4,1,1,1,1,%5")
            .arg(button.value("startShareTime", qint64(0)))
            .arg(hex, button.value("mac", QString()), button.value("version", QString()),
                 button.value("name", QString()));
    }
    return QString();
}

// The fixed queries are tested before the command is split, since "volume ?" would otherwise be
// taken for a volume change. A login with an empty code is trimmed to "login", misses the first
// test and gets the plain "OK" at the end.
QByteArray DemoPresentationSystem::answerLine(const QString &command)
{
    // Every login code opens the demo's command line.
    if (command.startsWith(QStringLiteral("login ")))
        return QByteArrayLiteral("+login\nOK\n");
    if (command == QLatin1String("button listsharing")) {
        QByteArray lines;
        for (const QString &line : std::as_const(m_sharing))
            lines += line.toUtf8() + '\n';
        return lines + "OK\n";
    }
    if (command == QLatin1String("volume ?"))
        return QStringLiteral("volume %1 %2\nOK\n").arg(m_muted ? QStringLiteral("mute") : QStringLiteral("unmute")).arg(m_volume).toUtf8();

    // Splits at the last space: "button share 0a000001" gives "button share" and the address,
    // "volume 40" gives "volume" and "40".
    const QString verb = command.section(QLatin1Char(' '), 0, -2);
    const QString value = command.section(QLatin1Char(' '), -1);
    if (verb == QLatin1String("button share") || verb == QLatin1String("button stop")) {
        const QString hex = value.toLower();
        // Sharing also removes the old line first, so a button shared twice is listed once and
        // moves to the end of the sharing order.
        m_sharing.erase(std::remove_if(m_sharing.begin(), m_sharing.end(),
                                       [&hex](const QString &line) { return hexOfLine(line) == hex; }),
                        m_sharing.end());
        const bool share = verb == QLatin1String("button share");
        if (share) {
            // An address that no connected button has adds no line, yet the command is still
            // answered "OK".
            if (const QString line = sharingLineFor(hex); !line.isEmpty())
                m_sharing << line;
        }
        // Keeps the web interface's button list in step with the sharing lines.
        for (Json &button : m_buttons["connectedDevs"])
            if (hexOfButton(button) == hex)
                button["sharing"] = share;
    } else if (verb == QLatin1String("volume")) {
        bool ok = false;
        const int level = value.toInt(&ok);
        // 130 becomes 100; a value that is not a number leaves the volume as it was.
        if (ok)
            m_volume = std::clamp(level, 0, 100);
    } else if (verb == QLatin1String("mute")) {
        m_muted = value == QLatin1String("on");
    }
    // The preview, home and power commands change nothing the demo reports.
    return QByteArrayLiteral("OK\n");
}

} // namespace kelzo::kv708
