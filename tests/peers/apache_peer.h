#pragma once

// Apache httpd on loopback for tests, unprivileged and in the foreground: a
// config written into a temporary folder, one open file and one file behind
// HTTP Basic authentication for a single user; or, as a stream decoder, the
// decoder's CGI reads and writes behind HTTP Digest authentication.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kelzo::test {

class ApachePeer
{
public:
    ApachePeer();
    ~ApachePeer();

    // The httpd program, empty when none is installed.
    static QString httpdPath();
    // Starts the server at a free port; false (with a reason) when it does not come up.
    bool start(const QString &user, const QString &password);

    struct DecoderOptions {
        enum class Auth { Digest, Basic };
        Auth auth = Auth::Digest;
        QString realm = QStringLiteral("decoder");
        // A second challenge ("Basic") beside the Digest one on every 401.
        bool alsoBasic = false;
    };
    // A decoder's "/get_status", "/get_vopos", "/get_playlist", "/set_vopos" and
    // "/set_playlist" answered by a CGI program behind a login for one user
    // (Digest: qop "auth" with MD5, the only form httpd offers).
    bool startDecoder(const QString &user, const QString &password, const DecoderOptions &options);
    // What the CGI program saw, a line per request: the path, a space, the query.
    QStringList cgiLog() const;
    // A line per request the server answered: the status, a space, the
    // "Authorization" header as received ("-" for none).
    QStringList accessLog() const;
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    void stop();
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    // "/open/hello.txt" answers "hello"; "/secure/status.txt" answers "secure ok" after a login.
    QString url(const QString &path) const;

private:
    bool prepare();
    QString commonConfig(const QStringList &modules) const;
    bool launch(const QString &config);

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace kelzo::test
