/*
 * Plays the splicer over a SplicerState: a GET serves one of its sections, a login is checked
 * against the user and password, and any other POST is tried as a command on the state. Commands
 * are kept whether they were applied or not, with a flag that tells which.
 */
#include "peers/kv717/fake_kv717_splicer.h"

#include "core/common/value_helpers.h"
#include "core/devices/kv717/demo_splicer.h"

namespace kelzo::test {

FakeKv717Splicer::FakeKv717Splicer(QObject *parent) : QObject(parent)
{
    m_peer.setHandler([this](const HttpPeerRequest &request) { return handle(request); });
}

QByteArray FakeKv717Splicer::sessionCookie() const
{
    // Built from the current user and password on each call, so changing either one makes the
    // cookie a client already holds invalid.
    return ("sx_login_name=" + base64UrlEncode(user) + "; sx_login_pwd=" + base64UrlEncode(password)).toUtf8();
}

QStringList FakeKv717Splicer::bodies() const
{
    QStringList all;
    for (const Command &c : commands)
        all << c.body;
    return all;
}

HttpPeerReply FakeKv717Splicer::handle(const HttpPeerRequest &request)
{
    const QString path = QString::fromLatin1(request.target).mid(1);
    if (request.method == "GET") {
        if (!kv717::SplicerState::resources().contains(path))
            return HttpPeerReply::text(404, "not found");
        // Noted before the fault is looked up, so a read that is made to fail is listed, while an
        // unknown resource is not.
        reads << path;
        switch (faults.value(path, Fault::None)) {
        case Fault::NotFound:
            return HttpPeerReply::text(404, "not found");
        case Fault::HtmlPage:
            return HttpPeerReply::text(200, "<html><body>Please log in</body></html>", "text/html");
        case Fault::None:
            break;
        }
        return HttpPeerReply::text(200, kv717::DemoSplicer::quoted(state.section(path)), "text/plain");
    }
    if (request.method != "POST")
        return HttpPeerReply::text(405, "method");
    if (path.startsWith(QLatin1String("login.set"))) {
        loginTargets << request.target;
        loginBodies << request.body;
        const QByteArray expected = ("#login id=" + base64UrlEncode(user) + " psd=" + base64UrlEncode(password)).toUtf8();
        // The login request must already carry the cookie. A refusal is also a 200; only the
        // status in the body differs.
        const bool accepted = request.body == expected && request.header("Cookie") == sessionCookie();
        return HttpPeerReply::text(200, accepted ? R"({"status":"0"})" : R"({"status":"6"})", "application/json");
    }
    Command command{path, QString::fromUtf8(request.body), request.header("Cookie")};
    const bool sessionless = path == QLatin1String("splicing_set");
    // "splicing_set" is taken without a session. Any other command with the wrong cookie is logged
    // with `applied` false and never reaches the state.
    if (!sessionless && command.cookie != sessionCookie()) {
        commands << command;
        return HttpPeerReply::text(401, "login first");
    }
    command.applied = kv717::DemoSplicer::apply(state, command.body);
    commands << command;
    return command.applied ? HttpPeerReply::text(200, "OK") : HttpPeerReply::text(400, "bad command");
}

} // namespace kelzo::test
