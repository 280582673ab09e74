#pragma once

// A stream decoder's CGI interface on loopback: XML replies for the three
// reads, state changed by the two writes, a log of every request target as
// sent, and a login by HTTP Digest (qop "auth", a nonce that can be renewed)
// or Basic.
#include "peers/http_peer.h"

#include <QMap>
#include <QObject>
#include <QString>

namespace kelzo::test {

class FakeDecoder : public QObject
{
public:
    enum class Auth { Digest, Basic };

    explicit FakeDecoder(Auth auth, QObject *parent = nullptr);

    bool listen() { return m_peer.listen(); }
    QString address() const { return m_peer.hostAndPort(); }
    HttpPeer &peer() { return m_peer; }
    const QList<HttpPeerRequest> &requests() const { return m_peer.requests(); }
    // The request targets in order, e.g. "/get_status".
    QList<QByteArray> targets() const;

    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("s3cret");
    QString realm = QStringLiteral("decoder");
    QString nonce = QStringLiteral("n0nce-1");
    // The challenge's qop value; empty: a challenge without qop.
    QString qop = QStringLiteral("auth");
    QString algorithm;   // named in the challenge when not empty
    QString opaque = QStringLiteral("op4que");

    // The values the reads report; the writes replace them.
    QMap<QString, QString> status{{QStringLiteral("version"), QStringLiteral("1.2")},
                                  {QStringLiteral("devicename"), QStringLiteral("Lobby")},
                                  {QStringLiteral("wndnum"), QStringLiteral("2")}};
    QMap<QString, QString> vopos;
    QMap<QString, QString> playlist;
    // Replies a path with this status (and no change) instead of answering.
    QMap<QString, int> failPath;

private:
    HttpPeerReply handle(const HttpPeerRequest &request);
    bool authorised(const HttpPeerRequest &request) const;
    HttpPeerReply challenge() const;

    Auth m_auth;
    HttpPeer m_peer;
};

} // namespace kelzo::test
