#pragma once

// A Samsung Tizen TV's remote channel on loopback for tests: a TLS WebSocket
// server on port 8002 of an address of its own in 127.0.0.0/8, with a
// self-signed certificate. It admits a connection that presents its token at
// once and, after the "user" allowed the app, one without, issuing the token;
// or it refuses the app, reports an error, or says nothing. It keeps the
// query of every connection and the frames it received.
#include "peers/remote_tls_peer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <memory>

class QWebSocket;
class QWebSocketServer;

namespace kelzo::test {

class FakeSamsungTv : public QObject
{
    Q_OBJECT
public:
    enum class Answer { admit, unauthorized, error, silent };

    explicit FakeSamsungTv(QObject *parent = nullptr);
    ~FakeSamsungTv() override;

    // False (with a reason in error()) when no certificate or address could be had.
    bool start();
    void stop();
    QString address() const { return m_address; }
    QString error() const { return m_error; }
    QString fingerprint() const { return m_fingerprint; }

    // How the TV answers a connection.
    Answer answer = Answer::admit;
    // Issued to a connection without a token, and sent back to one that presents it.
    QString token = QStringLiteral("71463592");
    // The "data" of an "ms.error" frame.
    QByteArray errorData = R"({"message":"remote key rejected"})";
    // How long the user takes to allow the app on a connection without a token.
    int approvalDelay_ms = 0;

    // The query of every connection, in order: "name" and, when given, "token".
    const QList<QUrlQuery> &queries() const { return m_queries; }
    // The path every connection asked for.
    const QStringList &paths() const { return m_paths; }
    // Text frames received, in order.
    const QList<QByteArray> &frames() const { return m_frames; }
    // The "DataOfCmd" of every key frame.
    QStringList keyCodes() const;
    void clearRecords();
    // Closes every open channel from the TV's side.
    void dropConnections();
    int openConnections() const;

Q_SIGNALS:
    void frameReceived(const QByteArray &frame);

private:
    void onConnection(QWebSocket *socket);
    void reply(QPointer<QWebSocket> socket, const QString &presented);

    TlsCertificateMaker m_maker;
    std::unique_ptr<QWebSocketServer> m_server;
    QList<QPointer<QWebSocket>> m_sockets;
    QString m_address;
    QString m_error;
    QString m_fingerprint;
    QList<QUrlQuery> m_queries;
    QStringList m_paths;
    QList<QByteArray> m_frames;
};

} // namespace kelzo::test
