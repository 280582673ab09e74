#pragma once

// A KV-641 on loopback: the login, the quoted pairs of "video.get",
// "audio.get" and "edid.get" from its state, and the "#" commands posted to
// "video.set" applied to it. Every request's path and body is logged.
#include "core/common/json.h"
#include "peers/http_peer.h"

#include <QStringList>

namespace kelzo::test {

class FakeKv641Matrix : public QObject
{
public:
    explicit FakeKv641Matrix(QObject *parent = nullptr);

    bool listen() { return m_peer.listen(); }
    QString address() const { return m_peer.hostAndPort(); }
    HttpPeer &peer() { return m_peer; }

    // "video.get", "audio.get", "edid.get": each a map of text to text.
    Json state;
    // The status of the answer to a post; it is applied only on a 2xx.
    int writeStatus = 200;
    // True: the reads answer 200 with a page that holds no pair.
    bool readsWithoutPairs = false;

    struct Logged {
        QByteArray method;
        QString path;   // without the time stamp of a read
        QString body;
        QByteArray cookie;
        QByteArray userAgent;
    };
    QList<Logged> log;
    // The bodies posted to "video.set", in order.
    QStringList bodies() const;
    QStringList readPaths() const;

private:
    HttpPeerReply handle(const HttpPeerRequest &request);

    HttpPeer m_peer;
};

} // namespace kelzo::test
