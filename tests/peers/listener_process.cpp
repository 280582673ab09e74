/*
 * Starts a server as the leader of its own session and polls its address until a connection
 * succeeds. The process group made at the start is what stop() signals, so processes the server
 * forked go with it if they stayed in the group. Output and errors are merged and collected, and a
 * server that stops or never listens has them added to error().
 */
#include "peers/listener_process.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <signal.h>
#include <unistd.h>

namespace kelzo::test {

ListenerProcess::~ListenerProcess()
{
    stop();
}

QString ListenerProcess::find(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // Daemons live in sbin, which a normal user's PATH may leave out.
    for (const QString &folder : {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}) {
        const QString path = folder + u'/' + name;
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QString();
}

QByteArray ListenerProcess::output()
{
    // readAll() empties the buffer, so the text is kept here and a call returns everything so far.
    m_output += m_process.readAll();
    return m_output;
}

bool ListenerProcess::start(const QString &program, const QStringList &args, const QString &address, quint16 port,
                            const QString &workingDirectory, std::function<void()> inChild)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        m_process.setWorkingDirectory(workingDirectory);
    // setsid() makes the child's process id its group id as well, which stop() relies on. The
    // modifier runs between fork and exec.
    m_process.setChildProcessModifier([inChild = std::move(inChild)] {
        ::setsid();
        if (inChild)
            inChild();
    });
    m_process.start(program, args);
    if (!m_process.waitForStarted(10000)) {
        m_error = QFileInfo(program).fileName() + QStringLiteral(" did not start: ") + m_process.errorString();
        return false;
    }
    bool listening = false;
    (void)QTest::qWaitFor([&] {
        // An ended program ends the wait at once, with listening still false.
        if (m_process.state() == QProcess::NotRunning)
            return true;
        QTcpSocket probe;
        probe.connectToHost(address, port);
        listening = probe.waitForConnected(200);
        probe.abort();
        return listening;
    }, 20000);
    if (listening)
        return true;
    m_error = QFileInfo(program).fileName() +
              (m_process.state() == QProcess::NotRunning ? QStringLiteral(" stopped: ")
                                                         : QStringLiteral(" did not listen on %1:%2: ").arg(address).arg(port)) +
              QString::fromUtf8(output());
    return false;
}

void ListenerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Read before the waits, because processId() is 0 once the process has ended. The minus sign
    // below addresses the whole group.
    const qint64 group = m_process.processId();
    if (group > 0)
        ::kill(-pid_t(group), SIGTERM);
    if (!m_process.waitForFinished(5000)) {
        if (group > 0)
            ::kill(-pid_t(group), SIGKILL);
        m_process.waitForFinished(2000);
    }
    // Children that outlived their leader (a server's workers).
    if (group > 0)
        ::kill(-pid_t(group), SIGKILL);
}

} // namespace kelzo::test
