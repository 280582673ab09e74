#pragma once

// OpenSSH's sshd on a high loopback port for tests, with its own host key and
// config in a temporary folder. It runs as the test's user; as root it runs
// as "nobody" instead, since a root sshd insists on the system's privilege
// separation folder.
#include "peers/listener_process.h"

#include <QString>
#include <QTemporaryDir>

namespace kelzo::test {

class SshdPeer
{
public:
    // The sshd and ssh-keygen programs, empty when either is missing.
    static QString sshdPath();
    static QString keygenPath();
    bool start();
    void stop() { m_server.stop(); }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    ListenerProcess m_server;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace kelzo::test
