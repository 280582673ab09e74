#pragma once

// TLS peers for the remote transports: certificates made with openssl (self-
// signed ones, and ones issued by a test authority), `openssl s_server`
// serving one of them, and a TLS WebSocket server on loopback.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocketServer>
#include <memory>

class QWebSocket;

namespace kelzo::test {

struct TlsIdentity
{
    QString certPath;
    QString keyPath;
    // The issuing authority's certificate, which the servers send after their own.
    QString chainPath;
    QSslCertificate certificate() const;
    QSslKey key() const;
};

class TlsCertificateMaker
{
public:
    // Empty when openssl is missing or failed; error() says why.
    TlsIdentity selfSigned(const QString &name);
    // The test authority, made on first use.
    TlsIdentity authority();
    TlsIdentity issuedByAuthority(const QString &name);
    // What `openssl x509 -fingerprint -sha1` prints, as 40 lower-case hex digits.
    QString opensslSha1Fingerprint(const TlsIdentity &identity);
    QString error() const { return m_error; }

private:
    bool runOpenssl(const QStringList &arguments);
    QString path(const QString &file) const;
    QTemporaryDir m_dir;
    TlsIdentity m_authority;
    QString m_error;
};

// `openssl s_server` on 127.0.0.1 with one identity.
class OpensslTlsServer
{
public:
    ~OpensslTlsServer();
    bool start(const TlsIdentity &identity);
    void stop();
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }

private:
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
    QString m_error;
};

// A wss:// server on 127.0.0.1 that keeps the sockets it accepted and the
// request paths they asked for.
class TlsWebSocketServer
{
public:
    TlsWebSocketServer();
    ~TlsWebSocketServer();
    bool start(const TlsIdentity &identity);
    void stop();
    quint16 port() const;
    int accepted() const { return m_accepted; }

private:
    std::unique_ptr<QWebSocketServer> m_server;
    QList<QWebSocket *> m_sockets;
    int m_accepted = 0;
};

} // namespace kelzo::test
