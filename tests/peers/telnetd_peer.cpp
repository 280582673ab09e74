/*
 * Hands each accepted socket to a new telnetd process as its standard input and output, after
 * which the session runs between client and daemon alone. TelnetLoginScript writes the shell
 * script that the daemon can run as its login program; script and test share a file in a temporary
 * folder, so that object must outlive the session.
 */
#include "peers/telnetd_peer.h"

#include <QFile>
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
    // start() forks the child with its own copy of the descriptor, so the parent's copy can be
    // closed right after. Left open, it could hold the connection up after the daemon has exited.
    daemon->start(telnetdPath(), {QStringLiteral("-h"), QStringLiteral("-E"), m_program});
    ::close(fd);
    m_daemons.append(daemon);
}

QString TelnetLoginScript::program(const QString &prompt, int hold_s)
{
    const QString script = m_dir.filePath(QStringLiteral("login.sh"));
    QFile file(script);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The prompt becomes part of a single-quoted printf format, so the shell expands backslash
    // escapes and percent signs in it. "IFS=" and "-r" keep blanks and backslashes of the line
    // read.
    QString text = QStringLiteral("#!/bin/sh\nprintf 'Welcome\\r\\n%1'\nIFS= read -r line\nprintf '%s' \"$line\" > '%2'\n")
                       .arg(prompt, m_dir.filePath(QStringLiteral("received")));
    if (hold_s > 0)
        text += QStringLiteral("sleep %1\n").arg(hold_s);
    file.write(text.toUtf8());
    // Linux refuses to execute a file that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Drops the line of an earlier run, so received() is empty until this script has read one.
    QFile::remove(m_dir.filePath(QStringLiteral("received")));
    return script;
}

QString TelnetLoginScript::received() const
{
    QFile file(m_dir.filePath(QStringLiteral("received")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

} // namespace kelzo::test
