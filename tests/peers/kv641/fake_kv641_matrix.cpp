/*
 * Plays the matrix for tests by answering HTTP requests from an in-memory state that starts as the
 * demo defaults. Each request is logged before it is answered, so refused and unknown ones are in
 * the log too. A read formats one section of the state as pairs, and a posted body changes the
 * "video.get" section, so a later read shows what was posted.
 */
#include "peers/kv641/fake_kv641_matrix.h"

#include "core/devices/kv641/demo_matrix.h"
#include "core/devices/kv641/device.h"

#include <QRegularExpression>

namespace kelzo::test {

FakeKv641Matrix::FakeKv641Matrix(QObject *parent) : QObject(parent), state(kv641::defaultSettings())
{
    m_peer.setHandler([this](const HttpPeerRequest &request) { return handle(request); });
}

QStringList FakeKv641Matrix::bodies() const
{
    QStringList list;
    for (const Logged &l : log)
        if (l.path == QLatin1String("/video.set"))
            list << l.body;
    return list;
}

QStringList FakeKv641Matrix::readPaths() const
{
    QStringList list;
    for (const Logged &l : log)
        if (l.method == "GET")
            list << l.path;
    return list;
}

HttpPeerReply FakeKv641Matrix::handle(const HttpPeerRequest &request)
{
    // The digits are the time stamp: "/video.get123" is logged as "/video.get". A read without
    // digits does not match and ends in the 404.
    static const QRegularExpression read(QStringLiteral("^/(video|audio|edid)\\.get(\\d+)$"));
    const QString target = QString::fromUtf8(request.target);
    const auto m = read.match(target);
    log.append({request.method, m.hasMatch() ? QStringLiteral("/%1.get").arg(m.captured(1)) : target,
                QString::fromUtf8(request.body), request.header("Cookie"), request.header("User-Agent")});
    if (target.startsWith(QLatin1String("/login.set")))
        return HttpPeerReply::text(200, "{\"status\":\"0\"}");
    if (m.hasMatch()) {
        if (readsWithoutPairs)
            return HttpPeerReply::text(200, "<html><body>Please log in</body></html>", "text/html");
        return HttpPeerReply::text(200, kv641::DemoMatrix::pairsText(state[m.captured(1).toStdString() + ".get"]));
    }
    if (target == QLatin1String("/video.set")) {
        // Integer division leaves the status class: 204 gives 2 and the body is applied, 302 gives
        // 3 and the state stays as it was.
        if (writeStatus / 100 != 2)
            return HttpPeerReply::text(writeStatus, "refused");
        kv641::DemoMatrix::applyBody(state["video.get"], QString::fromUtf8(request.body));
        return HttpPeerReply::text(writeStatus, "OK");
    }
    return HttpPeerReply::text(404, "not found");
}

} // namespace kelzo::test
