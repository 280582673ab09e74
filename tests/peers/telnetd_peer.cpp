#include "peers/telnetd_peer.h"

#include <QFileInfo>
#include <unistd.h>

namespace kelzo::test {

TelnetdPeer::TelnetdPeer(QString loginProgram) : m_program(std::move(loginProgram))
{
    listen(QHostAddress::LocalHost, 0);
}

TelnetdPeer::~TelnetdPeer()
{
    close();
    for (QProcess *daemon : std::as_const(m_daemons)) {
        if (daemon->state() != QProcess::NotRunning) {
            daemon->kill();
            daemon->waitForFinished(2000);
        }
        delete daemon;
    }
}

QString TelnetdPeer::telnetdPath()
{
    for (const char *path : {"/usr/sbin/telnetd", "/usr/sbin/in.telnetd"})
        if (QFileInfo(QLatin1String(path)).isExecutable())
            return QLatin1String(path);
    return QString();
}

void TelnetdPeer::incomingConnection(qintptr socketDescriptor)
{
    const int fd = int(socketDescriptor);
    auto *daemon = new QProcess;
    daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The daemon talks to its client on standard input and output.
    daemon->setChildProcessModifier([fd] {
        ::dup2(fd, STDIN_FILENO);
        ::dup2(fd, STDOUT_FILENO);
    });
    daemon->start(telnetdPath(), {QStringLiteral("-h"), QStringLiteral("-E"), m_program});
    ::close(fd);
    m_daemons.append(daemon);
}

} // namespace kelzo::test
