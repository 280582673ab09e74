/*
 * Plays a decoder whose settings live in three string maps. Each request passes authorised() first
 * and is answered with challenge() if that fails; then handle() looks for a forced failure,
 * decodes the query, and reads or updates the maps. What a write stores is what the next matching
 * read reports. The login fields are read afresh on each request, so a test can change them
 * between two requests.
 */
#include "peers/decoders/fake_decoder.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrlQuery>

namespace kelzo::test {

namespace {

// Returns lowercase hex text, not raw bytes, since Digest hashes the hex form again.
QByteArray md5(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
}

// Accepts quoted and bare values, such as uri="/get_status" and nc=00000001, and keeps a comma
// inside quotes. A repeated name keeps its last value.
QMap<QString, QString> authParams(const QByteArray &header)
{
    QMap<QString, QString> params;
    static const QRegularExpression re(QStringLiteral("(\\w+)=(?:\"([^\"]*)\"|([^\\s,]+))"));
    auto it = re.globalMatch(QString::fromUtf8(header));
    while (it.hasNext()) {
        const auto m = it.next();
        // The start of group 2 is set even for empty quotes, so it tells which form matched where
        // the text could not.
        params.insert(m.captured(1), m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3));
    }
    return params;
}

// Children come out in key order. Values are escaped but keys are not, so a key must already be a
// legal element name.
QByteArray xml(const QString &root, const QMap<QString, QString> &children)
{
    QString out = QStringLiteral("<?xml version=\"1.0\"?>\n<%1>").arg(root);
    for (auto it = children.cbegin(); it != children.cend(); ++it)
        out += QStringLiteral("<%1>%2</%1>").arg(it.key(), it.value().toHtmlEscaped());
    // Formatted apart from the children, so a %1 inside a value is not taken for a place marker.
    out += QStringLiteral("</%1>").arg(root);
    return out.toUtf8();
}

} // namespace

FakeDecoder::FakeDecoder(Auth auth, QObject *parent) : QObject(parent), m_auth(auth)
{
    // Four windows of 960 x 540 in a 2 x 2 grid: window 3 lands at x 960, y 540.
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i);
        vopos.insert(QStringLiteral("voposx") + n, QString::number(i % 2 * 960));
        vopos.insert(QStringLiteral("voposy") + n, QString::number(i / 2 * 540));
        vopos.insert(QStringLiteral("voposw") + n, QStringLiteral("960"));
        vopos.insert(QStringLiteral("voposh") + n, QStringLiteral("540"));
    }
    vopos.insert(QStringLiteral("wndnum"), QStringLiteral("4"));
    m_peer.setHandler([this](const HttpPeerRequest &request) { return handle(request); });
}

QList<QByteArray> FakeDecoder::targets() const
{
    QList<QByteArray> out;
    for (const HttpPeerRequest &r : m_peer.requests())
        out.append(r.target);
    return out;
}

HttpPeerReply FakeDecoder::challenge() const
{
    QString header = QStringLiteral("Digest realm=\"%1\", nonce=\"%2\"").arg(realm, nonce);
    if (!qop.isEmpty())
        header += QStringLiteral(", qop=\"%1\"").arg(qop);
    if (!algorithm.isEmpty())
        header += QStringLiteral(", algorithm=%1").arg(algorithm);
    if (!opaque.isEmpty())
        header += QStringLiteral(", opaque=\"%1\"").arg(opaque);
    HttpPeerReply reply = HttpPeerReply::text(401, "denied");
    reply.reason = "Unauthorized";
    reply.headers.append({"WWW-Authenticate", m_auth == Auth::Digest ? header.toUtf8()
                                                                      : QByteArray("Basic realm=\"decoder\"")});
    return reply;
}

bool FakeDecoder::authorised(const HttpPeerRequest &request) const
{
    const QByteArray header = request.header("Authorization");
    if (m_auth == Auth::Basic)
        return header == "Basic " + (user + u':' + password).toUtf8().toBase64();
    if (!header.startsWith("Digest "))
        return false;
    const QMap<QString, QString> p = authParams(header);
    // The uri must equal the target as sent, query included. Once a test changes nonce, a login
    // made with the old one fails here and the new challenge carries the new value.
    if (p.value(QStringLiteral("uri")).toUtf8() != request.target || p.value(QStringLiteral("nonce")) != nonce
        || p.value(QStringLiteral("username")) != user || p.value(QStringLiteral("realm")) != realm)
        return false;
    const QByteArray ha1 = md5(user + u':' + realm + u':' + password);
    const QByteArray ha2 = md5(QString::fromLatin1(request.method) + u':' + p.value(QStringLiteral("uri")));
    // The shorter formula leaves out nc and cnonce, which belong to qop logins. The choice follows
    // this decoder's own qop, not the one in the request.
    const QByteArray expected = qop.isEmpty()
        ? md5(QString::fromLatin1(ha1 + ':' + nonce.toUtf8() + ':' + ha2))
        : md5(QString::fromLatin1(ha1 + ':' + nonce.toUtf8() + ':' + p.value(QStringLiteral("nc")).toLatin1() + ':'
                                  + p.value(QStringLiteral("cnonce")).toLatin1() + ":auth:" + ha2));
    return p.value(QStringLiteral("response")).toLatin1() == expected;
}

HttpPeerReply FakeDecoder::handle(const HttpPeerRequest &request)
{
    if (!authorised(request))
        return challenge();
    const qsizetype q = request.target.indexOf('?');
    const QString path = QString::fromUtf8(q >= 0 ? request.target.left(q) : request.target);
    // This status is local to the if and its else and hides the member that /get_status reports
    // below. A path without an entry gives 0 and is answered normally; 302 redirects, 500 fails
    // plainly, and neither stores anything.
    if (const int status = failPath.value(path); status >= 300 && status < 400)
        return HttpPeerReply::redirect("/login.html", status);
    else if (status != 0)
        return HttpPeerReply::text(status, "failed");
    // The decoder's CGI reads "+" as a blank, like a form.
    QByteArray rawQuery = q >= 0 ? request.target.mid(q + 1) : QByteArray();
    // Must come before the decoding: a+b%2Bc becomes "a b+c", while replacing afterwards would
    // blank the real plus too.
    rawQuery.replace('+', "%20");
    const QUrlQuery query{QString::fromUtf8(rawQuery)};
    // Merges into the map: keys sent are replaced or added, the others keep their values.
    auto store = [&query](QMap<QString, QString> &into) {
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            into.insert(key, value);
    };
    if (path == QLatin1String("/get_status"))
        return HttpPeerReply::text(200, xml(QStringLiteral("status"), status), "text/xml");
    if (path == QLatin1String("/get_vopos"))
        return HttpPeerReply::text(200, xml(QStringLiteral("vopos"), vopos), "text/xml");
    if (path == QLatin1String("/get_playlist")) {
        QString out = QStringLiteral("<playlist wnd=\"%1\">").arg(playlist.value(QStringLiteral("wnd"), QStringLiteral("4")));
        for (int i = 0; i < 4; ++i) {
            // Entry 0 is the key uri0, with its attributes under uri0_cache, uri0_audio and
            // uri0_pindex. An entry never set is left out; one set to an empty value still
            // appears.
            const QString key = QStringLiteral("uri") + QString::number(i);
            if (!playlist.contains(key))
                continue;
            out += QStringLiteral("<%1 cache=\"%2\" audio=\"%3\" pindex=\"%4\">%5</%1>")
                       .arg(key, playlist.value(key + QStringLiteral("_cache")),
                            playlist.value(key + QStringLiteral("_audio")),
                            playlist.value(key + QStringLiteral("_pindex")), playlist.value(key).toHtmlEscaped());
        }
        out += QStringLiteral("</playlist>");
        return HttpPeerReply::text(200, out.toUtf8(), "text/xml");
    }
    if (path == QLatin1String("/set_vopos")) {
        store(vopos);
        return HttpPeerReply::text(200, "<result>ok</result>", "text/xml");
    }
    if (path == QLatin1String("/set_playlist")) {
        store(playlist);
        return HttpPeerReply::text(200, "<result>ok</result>", "text/xml");
    }
    return HttpPeerReply::text(404, "not found");
}

} // namespace kelzo::test
