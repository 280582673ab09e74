#pragma once

// Starts the headless instance with its agent endpoint (kelzo_mcp_instance)
// as a child process, optionally inside a network namespace, and waits until
// it listens.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELZO_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KELZO_TEST_ADDRESS_SANITIZER 1
#endif

namespace kelzo::test {

// Whether this build, the instance as much as the test program, carries
// AddressSanitizer: everything runs several times slower and takes more
// memory, and the instance reserves terabytes of address space at start.
#ifdef KELZO_TEST_ADDRESS_SANITIZER
inline constexpr bool kBuiltWithAddressSanitizer = true;
#else
inline constexpr bool kBuiltWithAddressSanitizer = false;
#endif

class McpInstanceProcess
{
public:
    ~McpInstanceProcess() { stop(); }
    // The instance's own folder: its settings, stores and documents.
    QString root() const { return m_root.path(); }
    qint64 pid() const { return m_process.processId(); }
    // The open files the instance may have, set in the child before it runs.
    void setOpenFileLimit(rlim_t files)
    {
        m_files = files;
        applyLimits();
    }
    // The memory the instance may take: the address space it may map, where
    // running out is an allocation that fails. Built with AddressSanitizer,
    // which cannot start in a bounded address space, it is the memory the
    // instance may have resident, past which the sanitizer ends it with a
    // report.
    void setMemoryLimit(rlim_t bytes)
    {
        if constexpr (kBuiltWithAddressSanitizer) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
            const QString limit = QStringLiteral("hard_rss_limit_mb=%1").arg(quint64(bytes >> 20));
            environment.insert(QStringLiteral("ASAN_OPTIONS"), options.isEmpty() ? limit : options + u':' + limit);
            m_process.setProcessEnvironment(environment);
        } else {
            m_addressSpace = bytes;
            applyLimits();
        }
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
