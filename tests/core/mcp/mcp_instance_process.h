#pragma once

// Starts the headless instance with its agent endpoint (kelzo_mcp_instance)
// as a child process, optionally inside a network namespace, and waits until
// it listens.
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

namespace kelzo::test {

class McpInstanceProcess
{
public:
    ~McpInstanceProcess() { stop(); }
    // The instance's own folder: its settings, stores and documents.
    QString root() const { return m_root.path(); }
    qint64 pid() const { return m_process.processId(); }
    // The open files the instance may have, and the memory it may map, set
    // in the child before it runs.
    void setOpenFileLimit(rlim_t files)
    {
        m_files = files;
        applyLimits();
    }
    void setAddressSpaceLimit(rlim_t bytes)
    {
        m_addressSpace = bytes;
        applyLimits();
    }

    // False (with the reason in error) when the instance did not come up
    // within `ready_ms`.
    bool start(int port, const QString &user, const QString &password, const QString &bindJson,
               const QString &devicesFile = QString(), const QString &netns = QString(), int ready_ms = 30000)
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kelzo_mcp_instance");
        QStringList args{m_root.path(), QString::number(port), user, password, bindJson};
        if (!devicesFile.isEmpty())
            args << devicesFile;
        if (netns.isEmpty()) {
            m_process.setProgram(program);
            m_process.setArguments(args);
        } else {
            m_process.setProgram(QStringLiteral("ip"));
            m_process.setArguments(QStringList{"netns", "exec", netns, program} + args);
        }
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            error = m_process.errorString();
            return false;
        }
        QByteArray out;
        QDeadlineTimer deadline(ready_ms);
        while (!out.contains("ready ") && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
        }
        if (!out.contains("ready ")) {
            error = QString::fromUtf8(out + m_process.readAllStandardError());
            return false;
        }
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // What the instance wrote to its log (standard error) so far.
    QByteArray log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }

    QString error;

private:
    void applyLimits()
    {
        m_process.setChildProcessModifier([files = m_files, bytes = m_addressSpace] {
            if (files != RLIM_INFINITY) {
                const rlimit limit{files, files};
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            if (bytes != RLIM_INFINITY) {
                const rlimit limit{bytes, bytes};
                setrlimit(RLIMIT_AS, &limit);
            }
        });
    }

    rlim_t m_files = RLIM_INFINITY;
    rlim_t m_addressSpace = RLIM_INFINITY;
    QByteArray m_log;
    QTemporaryDir m_root;
    QProcess m_process;
};

} // namespace kelzo::test
