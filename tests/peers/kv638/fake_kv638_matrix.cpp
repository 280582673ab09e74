/*
 * Plays the matrix's HTTP side on top of the program's own KV-638 code: replies are built by
 * stateReplyText() and writes applied by DemoMatrix::applyBody(), both on the shared state.
 * handle() logs each request first, then treats it as a login, a state read or a write. Public
 * switches let a test force a web page, a malformed reply or an error status.
 */
#include "peers/kv638/fake_kv638_matrix.h"

#include "core/devices/kv638/demo_matrix.h"
#include "core/devices/kv638/parser.h"

#include <QRegularExpression>

namespace kelzo::test {

FakeKv638Matrix::FakeKv638Matrix(QObject *parent) : QObject(parent), state(kv638::defaultSettings(QStringLiteral("admin")))
{
    m_peer.setHandler([this](const HttpPeerRequest &request) { return handle(request); });
}

QStringList FakeKv638Matrix::bodies(const QString &path) const
{
    QStringList list;
    for (const Logged &l : log)
        if (l.path == path)
            list << l.body;
    return list;
}

QStringList FakeKv638Matrix::readPaths() const
{
    QStringList list;
    for (const Logged &l : log)
        if (l.method == "GET")
            list << l.path;
    return list;
}

HttpPeerReply FakeKv638Matrix::handle(const HttpPeerRequest &request)
{
    // Login and video writes carry digits after the path. They are cut off for the log, so
    // "/video_set123" is found by bodies("/video_set").
    static const QRegularExpression stamped(QStringLiteral("^/(login\\.set|video_set)\\d+$"));
    const QString target = QString::fromUtf8(request.target);
    const auto m = stamped.match(target);
    const QString body = QString::fromUtf8(request.body);
    log.append({request.method, m.hasMatch() ? QLatin1Char('/') + m.captured(1) : target, body, request.header("Cookie")});
    if (m.hasMatch() && m.captured(1) == QLatin1String("login.set")) {
        // The body must match to the letter. A refused login is also a 200; only the status in the
        // JSON tells them apart.
        const bool known = body == QStringLiteral("#login id=") + user + QStringLiteral(" psd=") + password;
        return HttpPeerReply::text(200, known ? "{\"status\":\"0\"}" : "{\"status\":\"1\"}");
    }
    if (target == QLatin1String("/video.get") || target == QLatin1String("/audio.get")) {
        // The page comes with status 200, so a client can notice it only by the content.
        if (answerHtml)
            return HttpPeerReply::text(200, "<html><body>Please log in</body></html>", "text/html");
        const QString path = target.mid(1);
        if (path == QLatin1String(kv638::kAudioPath) && audioStatus != 200)
            return HttpPeerReply::text(audioStatus, "busy");
        QByteArray text = kv638::stateReplyText(path, state[path.toStdString()]);
        // Removes the comma before the closing "})", in the video reply alone.
        if (dropComma && path == QLatin1String(kv638::kVideoPath))
            text.replace(",})", "})");
        return HttpPeerReply::text(200, text);
    }
    if ((m.hasMatch() && m.captured(1) == QLatin1String("video_set")) || target == QLatin1String("/audio_set")
        || target == QLatin1String("/video.set")) {
        // Integer division lets 200 to 299 through; with 302 or 503 the write is answered with
        // that status and the state stays unchanged.
        if (writeStatus / 100 != 2)
            return HttpPeerReply::text(writeStatus, "refused");
        // A "/video.set" request is acknowledged without its body being applied; the other two get
        // 400 when applyBody() rejects the body.
        if (target != QLatin1String("/video.set") && !kv638::DemoMatrix::applyBody(state, body))
            return HttpPeerReply::text(400, "bad command");
        return HttpPeerReply::text(200, "OK");
    }
    return HttpPeerReply::text(404, "not found");
}

} // namespace kelzo::test
