#pragma once

// A Roku's ECP server on loopback for tests: on port 8060 of an address of
// its own in 127.0.0.0/8, so a record's address reaches it as a Roku's
// would. Answers the device-info and apps queries, channel icons, key presses
// and launches; any of them can be told to answer another status (202, 403,
// 404, 503 ...), to answer late, or (key presses and launches) to hold the
// answer until the test lets it go. Logs every request as "POST /keypress/Home".
#include "peers/http_peer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelzo::test {

struct FakeRokuChannel {
    QString id;
    QString name;
    QString type = QStringLiteral("appl");
    QString version = QStringLiteral("1.0.0");
};

class FakeRokuEcp : public QObject
{
    Q_OBJECT
public:
    explicit FakeRokuEcp(QObject *parent = nullptr);

    // Listens on 8060 at a free loopback address; false when none was found.
    bool start();
    void stop() { m_peer.close(); }
    // The address to store in a record's "ipaddr".
    QString address() const { return m_address; }

    // "METHOD /path" of every request, in arrival order.
    QStringList log() const;
    // The paths of the key presses and launches only.
    QStringList commands() const;
    void clearLog() { m_peer.clearRecords(); }
    int requestCount() const { return int(m_peer.requests().size()); }
    const QList<HttpPeerRequest> &requests() const { return m_peer.requests(); }

    QList<FakeRokuChannel> channels;
    // The status of each kind of request; 200 unless set.
    int keypressStatus = 200;
    int launchStatus = 200;
    int deviceInfoStatus = 200;
    int appsStatus = 200;
    // Key presses and launches answer after this long; the device-info and apps queries after the other.
    int commandDelay_ms = 0;
    int queryDelay_ms = 0;
    // Key presses and launches wait for their answer until releaseHeldCommands().
    bool holdCommands = false;
    void releaseHeldCommands() { m_peer.releaseHeld(); }
    int heldCommands() const { return m_peer.heldCount(); }
    // Per path ("/keypress/Home"): the status for that path alone.
    QHash<QString, int> statusFor;

    // The most key presses and launches that were waiting for their answer at once.
    int maxInFlight() const { return m_maxInFlight; }

    static QByteArray appsXml(const QList<FakeRokuChannel> &channels);
    static QByteArray deviceInfoXml();
    static QByteArray iconPng(const QString &id);

Q_SIGNALS:
    void commandReceived(const QString &path);

private:
    HttpPeerReply reply(const HttpPeerRequest &request);

    HttpPeer m_peer;
    QString m_address;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
};

} // namespace kelzo::test
