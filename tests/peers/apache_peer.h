#pragma once

// Apache httpd on loopback for tests, unprivileged and in the foreground: a
// config written into a temporary folder, one open file and one file behind
// HTTP Basic authentication for a single user.
#include <QProcess>
#include <QString>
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
    void stop();
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    // "/open/hello.txt" answers "hello"; "/secure/status.txt" answers "secure ok" after a login.
    QString url(const QString &path) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace kelzo::test
