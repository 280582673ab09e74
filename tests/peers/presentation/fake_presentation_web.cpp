/*
 * Serves a small JSON web interface with sign-in sessions over three settings documents that a
 * test can set and read. A request passes the scripted failures and holds first, then sign-in,
 * then the session check, and only then reaches a document.
 */
#include "peers/presentation/fake_presentation_web.h"

namespace kelzo::test {

namespace {

HttpPeerReply jsonReply(const Json &body)
{
    return HttpPeerReply::text(200, toJsonBytes(body), "application/json");
}

} // namespace

FakePresentationWeb::FakePresentationWeb(QObject *parent) : QObject(parent)
{
    m_http.setHandler([this](const HttpPeerRequest &request) { return answer(request); });
}

HttpPeerReply FakePresentationWeb::answer(const HttpPeerRequest &request)
{
    const QString path = QString::fromUtf8(request.target).section(QLatin1Char('?'), 0, 0);
    if (failing.contains(path))
        return HttpPeerReply::text(500, "failure");
    // remove() is true only once per entry, so the held call of answer() passes this line and is
    // judged by the state at that time.
    if (request.method == "POST" && holdingNextPost.remove(path))
        return HttpPeerReply::held([this, request] { return answer(request); });
    if (request.method == "POST" && path == QLatin1String("/signIn")) {
        ++m_signIns;
        Json credentials;
        try {
            credentials = parseJson(request.body);
        } catch (...) {
            return HttpPeerReply::text(400, "bad request");
        }
        const bool match = credentials.value("username", QString()) == username
                           && credentials.value("password", QString()) == password;
        // The result travels in the JSON code, while the HTTP status stays 200. A set signInCode
        // overrides the credentials both ways.
        const int code = signInCode ? signInCode : match ? 200 : 404;
        HttpPeerReply reply = jsonReply({{"code", code}, {"msg", code == 200 ? "success" : "failure"}});
        if (code == 200 && sendCookie) {
            // The sign-in count makes each id new, and earlier sessions stay valid. With
            // sendCookie off, sign-in reports success but opens no session.
            m_lastSession = QStringLiteral("S%1X%2").arg(m_signIns).arg(quintptr(this) % 9973);
            m_sessions.insert(m_lastSession);
            reply.headers.append({"Set-Cookie", "JSESSIONID=" + m_lastSession.toLatin1() + "; Path=/; HttpOnly"});
        }
        return reply;
    }
    const QByteArray cookie = request.header("Cookie");
    // All that follows the 11-character prefix is taken as the id, so a second cookie behind it
    // would not match.
    const QString session = cookie.startsWith("JSESSIONID=") ? QString::fromLatin1(cookie.mid(11)) : QString();
    if (!m_sessions.contains(session))
        return jsonReply({{"code", 400}, {"msg", "not signed in"}});
    // Points at the member itself, so a POST changes what later GETs return.
    Json *target = path == QLatin1String("/system/buttons")           ? &buttons
                   : path == QLatin1String("/display/screenLayout")    ? &screenLayout
                   : path == QLatin1String("/display/homeDisplaysInfo") ? &homeDisplaysInfo
                                                                        : nullptr;
    if (request.method == "GET" && path == QLatin1String("/system/rebootNow"))
        return jsonReply({{"code", 200}});
    if (!target)
        return HttpPeerReply::text(404, "not found");
    if (request.method == "POST") {
        Json body;
        try {
            body = parseJson(request.body);
        } catch (...) {
            return HttpPeerReply::text(400, "bad request");
        }
        // Changes are matched by name, and unknown names are ignored yet still answered with 200.
        // Values are kept as text: the number 40 is stored as "40".
        for (const Json &change : body.value("params", Json::array()))
            for (Json &param : (*target)["params"])
                if (param["name"] == change.value("name", Json()))
                    param["val"] = change["val"].is_string() ? change["val"] : Json(toJsonText(change["val"]));
        return jsonReply({{"code", 200}});
    }
    return jsonReply({{"code", 200}, {"data", *target}});
}

} // namespace kelzo::test
