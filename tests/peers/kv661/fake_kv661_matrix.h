#pragma once

// A KV-661, KV-657 or KV-664 on loopback: the form login answered with a
// redirect that sets the session cookie, the caption page and routing list
// (read with that cookie), the command requests and the caption form post,
// all applied to its state, and every request logged as it arrived.
#include "core/data/device_item.h"
#include "peers/http_peer.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace kelzo::test {

class FakeKv661Matrix : public QObject
{
public:
    // `ports`: 18, 36 or 80 inputs and as many outputs.
    explicit FakeKv661Matrix(int ports = 18, QObject *parent = nullptr);

    bool listen() { return m_peer.listen(); }
    QString address() const { return m_peer.hostAndPort(); }
    HttpPeer &peer() { return m_peer; }
    int ports() const { return m_ports; }

    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    // The Set-Cookie headers of a good login; the first one's name=value is the session.
    QList<QByteArray> setCookies{"PHPSESSID=kv661session; path=/"};
    // False: the caption page and the routing list are served without a session too.
    bool requireSession = true;
    // Replaces the page variables script of the login reply.
    std::optional<QByteArray> loginScript;
    // For each output, the input it shows from 0, or 65535 for none.
    QList<int> routes;
    QStringList inputNames;
    QStringList outputNames;
    QStringList sceneNames;
    // The routing the matrix stored with each preset, by preset number.
    QHash<int, QList<int>> presets;
    // False: command requests and the caption post are answered 500 and not applied.
    bool takeCommands = true;

    // Every target as sent ("/caption.php", ...), and the command requests alone.
    QStringList targets;
    QStringList commands() const;
    QList<HttpPeerRequest> captionPosts() const;
    QByteArray captionPage() const;
    QByteArray routingJson() const;
    QByteArray loginPage() const;

    // A record of the kind ("661", "657", "664") for a matrix at `address`.
    static DeviceItem record(const QString &kvId, const QString &address, const QString &user = QStringLiteral("admin"),
                             const QString &password = QStringLiteral("admin"));

private:
    HttpPeerReply handle(const HttpPeerRequest &request);
    HttpPeerReply command(const QString &target);
    bool hasSession(const HttpPeerRequest &request) const;

    int m_ports = 18;
    HttpPeer m_peer;
};

} // namespace kelzo::test
