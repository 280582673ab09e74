#pragma once

// The JSON web interface of a presentation system unit on loopback: POST
// "/signIn" answers code 200 with a JSESSIONID cookie, 404 for wrong
// credentials, or a code the test sets; the other endpoints answer code 400
// to a request without a live session, and "data" otherwise. Sessions can be
// made to run out. Every request is kept by the underlying HttpPeer.
#include "peers/http_peer.h"
#include "core/common/json.h"

#include <QSet>
#include <QString>

namespace kelzo::test {

class FakePresentationWeb : public QObject
{
    Q_OBJECT
public:
    explicit FakePresentationWeb(QObject *parent = nullptr);

    bool listen() { return m_http.listen(); }
    // "127.0.0.1:port", the device address of a record.
    QString address() const { return m_http.hostAndPort(); }
    HttpPeer &http() { return m_http; }
    const QList<HttpPeerRequest> &requests() const { return m_http.requests(); }

    QString username = QStringLiteral("admin");
    QString password = QStringLiteral("5566");
    // When set, the sign-in answers this code (in an HTTP 200 reply) whatever the credentials.
    int signInCode = 0;
    bool sendCookie = true;

    // The "data" of each endpoint.
    Json buttons = Json{{"connectedDevs", Json::array()}, {"pairedDevs", Json::array()}};
    Json screenLayout = Json{{"params", Json::array({Json{{"dataType", 1}, {"name", "shareScreenLayout"}, {"val", "7"}}})}};
    Json homeDisplaysInfo = Json{{"params", Json::array({Json{{"dataType", 0}, {"name", "userNameMode"}, {"val", "1"}}})}};
    // Endpoints that answer HTTP 500 instead.
    QSet<QString> failing;
    // Endpoints whose next POST is answered only at http().releaseHeld().
    QSet<QString> holdingNextPost;

    // Every session the unit gave out runs out.
    void expireSessions() { m_sessions.clear(); }
    QString lastSessionId() const { return m_lastSession; }
    int signIns() const { return m_signIns; }

private:
    HttpPeerReply answer(const HttpPeerRequest &request);

    HttpPeer m_http;
    QSet<QString> m_sessions;
    QString m_lastSession;
    int m_signIns = 0;
};

} // namespace kelzo::test
