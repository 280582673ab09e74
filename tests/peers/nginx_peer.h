#pragma once

// nginx on a loopback address for tests, in the foreground with a config, a
// document folder and its logs in a temporary folder; the files put in are
// served at "/" + name.
#include "peers/listener_process.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kelzo::test {

class NginxPeer
{
public:
    // The nginx program, empty when none is installed.
    static QString nginxPath();
    bool addFile(const QString &name, const QByteArray &bytes);
    // Starts at a free port of `address`; false (with a reason) when it does not come up.
    bool start(const QString &address = QStringLiteral("127.0.0.1"));
    void stop() { m_server.stop(); }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString url(const QString &path) const;

private:
    QTemporaryDir m_dir;
    ListenerProcess m_server;
    QString m_address;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace kelzo::test
