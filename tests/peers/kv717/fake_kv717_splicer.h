#pragma once

// A KV-717 splicer on loopback: it answers the login, serves the six
// resources as quoted pairs from its state, applies the commands it is sent
// (those the splicer takes with a session only with the login's cookie) and
// keeps every request's path, body and cookie. A resource can be made to
// answer 404, or 200 with an HTML page, as a splicer whose session ended does.
#include "core/devices/kv717/splicer_state.h"
#include "peers/http_peer.h"

#include <QMap>
#include <QStringList>

namespace kelzo::test {

class FakeKv717Splicer : public QObject
{
public:
    explicit FakeKv717Splicer(QObject *parent = nullptr);

    bool listen() { return m_peer.listen(); }
    QString address() const { return m_peer.hostAndPort(); }
    HttpPeer &peer() { return m_peer; }

    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    kv717::SplicerState state = kv717::SplicerState::demo();

    enum class Fault { None, NotFound, HtmlPage };
    // How a resource answers ("rotate.get"); the others answer their pairs.
    QMap<QString, Fault> faults;

    struct Command {
        QString path;
        QString body;
        QByteArray cookie;
        bool applied = false;
    };
    QList<Command> commands;
    QStringList bodies() const;
    QList<QByteArray> loginBodies;
    QList<QByteArray> loginTargets;
    // The resources read, in order.
    QStringList reads;
    // The Cookie header commands need after a login.
    QByteArray sessionCookie() const;

private:
    HttpPeerReply handle(const HttpPeerRequest &request);

    HttpPeer m_peer;
};

} // namespace kelzo::test
