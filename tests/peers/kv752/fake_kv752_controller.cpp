/*
 * Runs the Python script as a child process, or writes a shell wrapper that runs it on standard
 * input and output. Both ways are given the same log file in the temporary directory, and
 * commands() reads that file, so it works for either.
 */
#include "peers/kv752/fake_kv752_controller.h"

#include "core/common/json.h"

#include <QDeadlineTimer>
#include <QFile>

namespace kelzo::test {

FakeKv752Controller::FakeKv752Controller() = default;

FakeKv752Controller::~FakeKv752Controller()
{
    // Ends the child before the members go, so that no running process is left when QProcess and
    // then the directory with the log are destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString FakeKv752Controller::scriptPath()
{
    // Without KELZO_SOURCE_DIR the path is relative to the working directory, which then has to be
    // the source root.
    return qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/tests/peers/kv752/fake_kv752_controller.py");
}

bool FakeKv752Controller::listen(const QStringList &options)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 leaves the choice of port to the system; the script reports it on standard output,
    // and "PORT 40123" sets m_port to 40123. Other lines before it are skipped.
    m_process.start(QStringLiteral("python3"), QStringList{scriptPath(), QStringLiteral("--port"), QStringLiteral("0"),
                                                           QStringLiteral("--log"), m_dir.filePath(QStringLiteral("commands.log"))}
                                                   + options);
    if (!m_process.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                m_port = quint16(line.mid(5).toUInt());
                return m_port != 0;
            }
        }
        // Waits for the rest of the ten seconds at most, and at least 1 ms since the deadline may
        // pass after the loop's test. False also means the script has ended.
        if (!m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
    }
    return false;
}

QString FakeKv752Controller::stdioProgram()
{
    const QString path = m_dir.filePath(QStringLiteral("controller.sh"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(QStringLiteral("#!/bin/sh\nexec python3 '%1' --stdio --log '%2'\n")
                   .arg(scriptPath(), m_dir.filePath(QStringLiteral("commands.log")))
                   .toUtf8());
    // Closed before use, since this writes out the buffered text and Linux refuses to execute a
    // file still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList FakeKv752Controller::commands() const
{
    QFile file(m_dir.filePath(QStringLiteral("commands.log")));
    // No log file yet counts as no commands.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

DeviceItem kv752Record(const QString &address)
{
    Json map = {{"id", 752},        {"tag", "Controller"}, {"ipaddr", address},    {"username", ""},
                {"password", ""},   {"modelid", 752},      {"kvId", "752"},        {"kvIdAlt", ""},
                {"displayName", "KV-752"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{}"},     {"layoutData", ""},    {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace kelzo::test
