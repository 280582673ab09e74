/*
 * One handler answers every request: a GET of the status, a login, or a POST body split into
 * command lines. Each line is first recorded in commands and then applied to groups and names, the
 * same maps from which the next status reply is built, so a sent command shows up in later status
 * reads. The public fields are read anew at each request, which lets a test change the
 * credentials, status codes or state between two requests.
 */
#include "peers/sxmatrix/fake_sx_matrix.h"

#include "core/common/value_helpers.h"

#include <QRegularExpression>
#include <QUrl>

namespace kelzo::test {

// m_dialect is a reference, so the table that dialect() returns has to outlive the fake.
FakeSxMatrix::FakeSxMatrix(sxmatrix::SxFamily family, QObject *parent)
    : QObject(parent), m_dialect(sxmatrix::dialect(family))
{
    // Each group starts with as many zeros as the table gives it. setAt() relies on this: a group
    // the family lacks has no key, and the list size is the limit for an index.
    for (const sxmatrix::SxGroup &g : m_dialect.groups)
        groups[QLatin1String(g.name)] = QList<int>(g.size, 0);
    // Started before the handler is set, because handle() stamps each command with the elapsed
    // time and an unstarted QElapsedTimer has no defined reading.
    m_clock.start();
    m_peer.setHandler([this](const HttpPeerRequest &request) { return handle(request); });
}

// The family decides the coding: base64url with codedCookie, percent-encoding otherwise, where "a
// b" becomes "a%20b". It is computed from the present user and password, so changing either makes
// a cookie from an earlier login invalid.
QByteArray FakeSxMatrix::sessionCookie() const
{
    const auto value = [this](const QString &text) {
        return m_dialect.codedCookie ? base64UrlEncode(text).toUtf8() : QUrl::toPercentEncoding(text);
    };
    return "sx_login_name=" + value(user) + "; sx_login_pwd=" + value(password);
}

QStringList FakeSxMatrix::lines() const
{
    QStringList all;
    for (const Command &c : commands)
        all << c.line;
    return all;
}

// The order of the checks matters: status reads and the login come before the cookie test, so both
// are answered without a session.
HttpPeerReply FakeSxMatrix::handle(const HttpPeerRequest &request)
{
    const QString target = QString::fromLatin1(request.target);
    if (request.method == "GET" && target.startsWith(QLatin1String("/binary"))) {
        ++statusRequests;
        HttpPeerReply reply = HttpPeerReply::text(200, buildSxStatus(m_dialect, groups, names).bytes, "application/octet-stream");
        return reply;
    }
    if (request.method != "POST")
        return HttpPeerReply::text(404, "not found");
    if (target.startsWith(QLatin1String("/login.set"))) {
        loginTargets << request.target;
        loginBodies << request.body;
        loginCookies << request.header("Cookie");
        // Body and Cookie header must both match byte for byte. The login cookie is base64url here
        // for every family, whatever codedCookie says. A refused login still answers 200 and
        // differs only in the JSON status, and it is recorded like an accepted one.
        const QByteArray expected = ("#login id=" + base64UrlEncode(user) + " psd=" + base64UrlEncode(password)).toUtf8();
        const QByteArray cookie =
            ("sx_login_name=" + base64UrlEncode(user) + "; sx_login_pwd=" + base64UrlEncode(password)).toUtf8();
        const bool accepted = request.body == expected && request.header("Cookie") == cookie;
        return HttpPeerReply::text(200, accepted ? R"({"status":"1"})" : R"({"status":"0"})", "application/json");
    }
    const QString path = target.mid(1);
    const QString body = QString::fromUtf8(request.body);
    // The start of the body decides for the whole body: it lifts the cookie check and selects
    // presetStatus for the reply.
    const bool preset = body.startsWith(QLatin1String("#preset:"));
    if (requireSession && !preset && request.header("Cookie") != sessionCookie())
        return HttpPeerReply::text(401, "login first");
    // Lines are split where a new "#" command begins; ";" ends a line too.
    static const QRegularExpression start(QStringLiteral("(?=#)"));
    // The split point is a lookahead, so it consumes nothing and each piece keeps its "#": "#a;#b"
    // gives "#a;" and "#b".
    for (QString line : body.split(start, Qt::SkipEmptyParts)) {
        // The patterns are anchored at the end, so "onoff=1;" would not match, and a name would
        // keep the ";" as part of its text.
        if (line.endsWith(QLatin1Char(';')))
            line.chop(1);
        // Recording does not depend on the reply: with commandStatus 500 the line is still kept
        // and applied, and only the answer differs.
        commands.append({path, line, request.header("Cookie"), m_clock.elapsed()});
        // A set applyLine replaces apply() entirely, so it has to update groups and names itself.
        if (applyLine)
            applyLine(line);
        else
            apply(line);
    }
    if (preset)
        return HttpPeerReply::text(presetStatus, "");
    return HttpPeerReply::text(commandStatus, "");
}

// A line that matches none of the patterns, such as a preset command, changes no state.
void FakeSxMatrix::apply(const QString &line)
{
    if (m_dialect.family == sxmatrix::SxFamily::kv645) {
        applyKv645(line);
        return;
    }
    // The two settings are optional and may come together: "#video_d out2 matrix=3 onoff=1" stores
    // 2 in video_mx[1] and 1 in video_nf[1].
    static const QRegularExpression video(QStringLiteral("^#video_d out(\\d+)(?: matrix=(\\d+))?(?: onoff=(\\d))?$"));
    static const QRegularExpression audio(QStringLiteral("^#audio_d out(\\d+) (hdmi|dec)=(\\d)$"));
    static const QRegularExpression name(QStringLiteral("^#name(\\d+) str=(.*)$"));
    // Lines of another family's language that look alike leave groups it lacks alone.
    const auto setAt = [this](const QString &group, int index, int value) {
        // find() is used because operator[] would add the missing group to the map. The range
        // check also drops index -1, which an audio line for out0 produces.
        const auto found = groups.find(group);
        if (found != groups.end() && index >= 0 && index < found->size())
            (*found)[index] = value;
    };
    if (const auto m = video.match(line); m.hasMatch()) {
        const int out = m.captured(1).toInt();
        // Output 0 stands for all four outputs, while a number above 4 matches none of them.
        for (int o = 1; o <= 4; ++o) {
            if (out != 0 && out != o)
                continue;
            // An absent part is captured as empty text. Without this test it would read as 0 and
            // store input -1.
            if (!m.captured(2).isEmpty())
                setAt(QStringLiteral("video_mx"), o - 1, m.captured(2).toInt() - 1);
            if (!m.captured(3).isEmpty())
                setAt(QStringLiteral("video_nf"), o - 1, m.captured(3).toInt());
        }
    } else if (const auto a = audio.match(line); a.hasMatch()) {
        const QString group = a.captured(2) == QLatin1String("hdmi") ? QStringLiteral("audio_hdmi") : QStringLiteral("audio_dec");
        setAt(group, a.captured(1).toInt() - 1, a.captured(3).toInt());
    } else if (const auto n = name.match(line); n.hasMatch()) {
        // One number space covers all three lists: 0 to 3 are inputs, 4 to 7 outputs, and 8
        // onwards presets, so "#name9" is the preset at index 1.
        const int k = n.captured(1).toInt();
        const QString key = k < 4 ? QStringLiteral("inputs") : k < 8 ? QStringLiteral("outputs") : QStringLiteral("presets");
        const int index = k < 4 ? k : k < 8 ? k - 4 : k - 8;
        QStringList &list = names[key];
        // The gap before the index is filled with "<key><n>", the same default that
        // buildSxStatus() uses for missing names, so padding does not alter the other names in a
        // reply.
        while (list.size() <= index)
            list << key + QString::number(list.size() + 1);
        list[index] = n.captured(2);
    }
}

// Outputs 1 to 4 take an input; output n+4 keeps its switches in the "2"
// groups; "#name" k numbers inputs from 0, outputs from 4, presets from 12.
void FakeSxMatrix::applyKv645(const QString &line)
{
    // The digit ranges in these patterns are the only bounds check, since the branches below index
    // the lists directly. Widening a range needs groups with enough entries in the family's table.
    static const QRegularExpression route(QStringLiteral("^#video_d out([1-4]) matrix=([1-4])$"));
    static const QRegularExpression output(QStringLiteral("^#(?:video_d|audio_d) out([1-8]) (onoff|hdmi|dec)=(\\d)$"));
    static const QRegularExpression embed(QStringLiteral("^#audio_d in([1-4]) enc=(\\d)$"));
    static const QRegularExpression name(QStringLiteral("^#name(\\d+) str=(.*)$"));
    if (const auto m = route.match(line); m.hasMatch()) {
        // Both numbers count from 1 on the wire and from 0 in the state: "out2 matrix=3" stores 2
        // at index 1.
        groups[QStringLiteral("out_souece")][m.captured(1).toInt() - 1] = m.captured(2).toInt() - 1;
    } else if (const auto o = output.match(line); o.hasMatch()) {
        const int n = o.captured(1).toInt();
        QString group = o.captured(2) == QLatin1String("onoff")  ? QStringLiteral("out_onff")
                        : o.captured(2) == QLatin1String("hdmi") ? QStringLiteral("out_audio_hdmi")
                                                                 : QStringLiteral("out_audio_dec");
        // Output 6 with onoff lands in "out_onff2" at index (6 - 1) % 4 = 1.
        if (n > 4)
            group += QLatin1Char('2');
        groups[group][(n - 1) % 4] = o.captured(3).toInt();
    } else if (const auto e = embed.match(line); e.hasMatch()) {
        groups[QStringLiteral("in_audio_embed")][e.captured(1).toInt() - 1] = e.captured(2).toInt();
    } else if (const auto n = name.match(line); n.hasMatch()) {
        const int k = n.captured(1).toInt();
        // There are eight output names here, so 5 is the output at index 1 and 13 the preset at
        // index 1.
        const QString key = k < 4 ? QStringLiteral("inputs") : k < 12 ? QStringLiteral("outputs") : QStringLiteral("presets");
        const int index = k < 4 ? k : k < 12 ? k - 4 : k - 12;
        QStringList &list = names[key];
        while (list.size() <= index)
            list << key + QString::number(list.size() + 1);
        list[index] = n.captured(2);
    }
}

} // namespace kelzo::test
