#pragma once

// A KV-638 on loopback: the login, "video.get" and "audio.get" wrapped in a
// call from its state, and the "#" commands posted to "video_set" and
// "audio_set" applied to it. Every request's path, body and cookie is logged.
#include "core/common/json.h"
#include "peers/http_peer.h"

#include <QStringList>

namespace kelzo::test {

class FakeKv638Matrix : public QObject
{
public:
    explicit FakeKv638Matrix(QObject *parent = nullptr);

    bool listen() { return m_peer.listen(); }
    QString address() const { return m_peer.hostAndPort(); }
    HttpPeer &peer() { return m_peer; }

    // "video.get" and "audio.get": each a map of text to text.
    Json state;
    // The account and password the login takes; another gets status "1".
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    // The status of the answer to a post; it is applied only on a 2xx.
    int writeStatus = 200;
    // "video.get" answered without the comma before its closing brace.
    bool dropComma = false;
    // The state requests answered with a web page.
    bool answerHtml = false;
    // The status of the "audio.get" answers.
    int audioStatus = 200;

    struct Logged {
        QByteArray method;
        QString path; // without the time stamp of a post
        QString body;
        QByteArray cookie;
    };
    QList<Logged> log;
    // The bodies posted to a path ("video_set", "audio_set", "video.set"), in order.
    QStringList bodies(const QString &path = QStringLiteral("/video_set")) const;
    QStringList readPaths() const;

private:
    HttpPeerReply handle(const HttpPeerRequest &request);

    HttpPeer m_peer;
};

} // namespace kelzo::test
