#pragma once

// A real telnet daemon on loopback: each accepted connection is handed to a
// fresh telnetd process (inetd style) that runs the given program in place of
// login.
#include <QList>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

namespace kelzo::test {

class TelnetdPeer : public QTcpServer
{
    Q_OBJECT
public:
    explicit TelnetdPeer(QString loginProgram);
    ~TelnetdPeer() override;

    // The daemon's path, empty when none is installed.
    static QString telnetdPath();
    quint16 port() const { return serverPort(); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    QString m_program;
    QList<QProcess *> m_daemons;
};

// A login program for the daemon: it prints "Welcome", then `prompt`, and
// writes the first line it reads into a file the test reads back; it then
// stays `hold_s` seconds, as a device keeping its session open.
class TelnetLoginScript
{
public:
    QString program(const QString &prompt, int hold_s = 0);
    // The line the program read, trimmed; empty until then.
    QString received() const;

private:
    QTemporaryDir m_dir;
};

} // namespace kelzo::test
