/*
 * Serves the account list and the status from the panel state it inherits, and hands posted
 * commands back to that state, so a later status read reflects them. The handler compares method
 * and path, and what it does not know gets a 404.
 */
#include "peers/kv649/fake_kv649_matrix.h"

namespace kelzo::test {

FakeKv649Matrix::FakeKv649Matrix(QObject *parent) : QObject(parent)
{
    accounts = {{QStringLiteral("admin"), QStringLiteral("s3cret-admin")}, {QStringLiteral("guest"), QStringLiteral("guest-pw")}};
    for (int n = 1; n <= 8; ++n) {
        inputNames << QStringLiteral("In%1").arg(n);
        outputNames << QStringLiteral("Out%1").arg(n);
        presetNames << QStringLiteral("P%1").arg(n);
    }
    m_clock.start();
    m_peer.setHandler([this](const HttpPeerRequest &request) { return handle(request); });
}

QStringList FakeKv649Matrix::lines() const
{
    QStringList list;
    // A body may carry several commands: "#a 1#b 2" gives "#a 1" and "#b 2". The split removes
    // each '#', so it is put back.
    for (const Kv649Command &c : commands)
        for (const QString &part : c.body.split(QLatin1Char('#'), Qt::SkipEmptyParts))
            list << QLatin1Char('#') + part;
    return list;
}

HttpPeerReply FakeKv649Matrix::handle(const HttpPeerRequest &request)
{
    const QString target = QString::fromLatin1(request.target);
    if (request.method == "GET" && target == QLatin1String("/all_dat.get")) {
        QByteArray list = accountReply();
        if (!accountListHasStart)
            list.replace("lod", "usr");
        return HttpPeerReply::text(accountStatus, list);
    }
    if (request.method == "GET" && target.startsWith(QLatin1String("/video.get")))
        return HttpPeerReply::text(200, statusReply());
    if (request.method == "POST" && (target == QLatin1String("/video.set") || target == QLatin1String("/audio.set")
                                     || target == QLatin1String("/cec.set"))) {
        const QString body = QString::fromUtf8(request.body);
        // Every text contains the empty string, so without the isEmpty() test all posts would be
        // refused while no text is set.
        if (!refused.isEmpty() && body.contains(refused))
            return HttpPeerReply::text(500, "refused");
        // The leading slash is dropped, so "/video.set" is logged as "video.set".
        commands.append({target.mid(1), body, m_clock.elapsed()});
        take(body);
        return HttpPeerReply::text(200, "OK");
    }
    return HttpPeerReply::text(404, "not found");
}

} // namespace kelzo::test
