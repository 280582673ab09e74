#pragma once

// A real telnet daemon on loopback: each accepted connection is handed to a
// fresh telnetd process (inetd style) that runs the given program in place of
// login.
#include <QList>
#include <QProcess>
#include <QString>
#include <QTcpServer>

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

} // namespace kelzo::test
