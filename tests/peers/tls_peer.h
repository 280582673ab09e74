#pragma once

// An HTTPS server on loopback for tests: `openssl s_server` with a
// self-signed certificate made for 127.0.0.1, serving the files put into its
// folder. No client that checks certificates trusts it.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kelzo::test {

class TlsPeer
{
public:
    TlsPeer();
    ~TlsPeer();

    // The openssl program, empty when none is installed.
    static QString opensslPath();
    // A file served at "/" + name.
    bool addFile(const QString &name, const QByteArray &bytes);
    // The certificate's subject, "/CN=127.0.0.1" unless set before start().
    void setSubject(const QString &subject) { m_subject = subject; }
    // Makes the certificate and starts the server at a free port; false (with
    // a reason) when it does not come up.
    bool start();
    void stop();
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString url(const QString &path) const;
    // What the server printed, among it the alerts of refused handshakes.
    QByteArray output();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
    QString m_subject = QStringLiteral("/CN=127.0.0.1");
    quint16 m_port = 0;
    QString m_error;
};

} // namespace kelzo::test
