#pragma once

// A Vizio SmartCast TV on loopback for tests: HTTPS with a self-signed
// certificate on ports 7345 and 9000 of an address of its own in
// 127.0.0.0/8, either port can be shut. It pairs by PIN ("/pairing/start",
// "/pairing/pair"), checks the "AUTH" header, takes codeset keys and app
// launches, reports its power and answers with "STATUS" results; any path
// can be told to answer something else (a 500 with a JSON body, a body that
// is not JSON, no answer at all).
#include "core/common/json.h"
#include "peers/remote_tls_peer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSslServer;
class QSslSocket;

namespace kelzo::test {

struct FakeVizioRequest
{
    quint16 port = 0;
    QByteArray method;
    QString path;
    // Empty when the request carried none.
    QByteArray auth;
    QByteArray contentType;
    Json body;
};

struct FakeVizioReply
{
    int status = 200;
    QByteArray body;
    // Answers nothing and keeps the connection open.
    bool stall = false;
};

class FakeVizioTv : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kFirstPort = 7345;
    static constexpr quint16 kSecondPort = 9000;

    explicit FakeVizioTv(QObject *parent = nullptr);
    ~FakeVizioTv() override;

    // Both ports; false (with a reason in error()) when they could not be had.
    bool start();
    void stop();
    // Shuts one port: connections to it are refused from then on.
    void closePort(quint16 port);
    QString address() const { return m_address; }
    QString error() const { return m_error; }
    QString fingerprint() const { return m_fingerprint; }

    QString pin = QStringLiteral("4711");
    QString authToken = QStringLiteral("Zm9yLXRoZS10djE");
    // The request token and challenge type "/pairing/start" hands out, as JSON values.
    Json pairingRequestToken = 5551212;
    Json challengeType = 1;
    // The "RESULT" of a pairing with a wrong PIN.
    QString wrongPinResult = QStringLiteral("INVALID_PARAMETER");
    // The "VALUE" of the power state: 1 on, 0 off.
    Json powerValue = 1;
    // Answers that replace the TV's own for a path ("/key_command/"), each used once.
    QHash<QString, QList<FakeVizioReply>> scripted;

    const QList<FakeVizioRequest> &requests() const { return m_requests; }
    // "METHOD /path :port" of every request.
    QStringList log() const;
    // The (CODESET, CODE) of every key press, as "3/8".
    QStringList keys() const;
    void clearRecords() { m_requests.clear(); }

    static QByteArray statusBody(const QString &result, const Json &extra = Json::object());

Q_SIGNALS:
    void requestReceived();

private:
    struct Connection;
    void onConnection(QSslSocket *socket, quint16 port);
    void onReadyRead(QSslSocket *socket);
    FakeVizioReply answer(const FakeVizioRequest &request);

    TlsCertificateMaker m_maker;
    QHash<quint16, QSslServer *> m_servers;
    QHash<QSslSocket *, std::shared_ptr<Connection>> m_connections;
    QString m_address;
    QString m_error;
    QString m_fingerprint;
    QList<FakeVizioRequest> m_requests;
};

} // namespace kelzo::test
