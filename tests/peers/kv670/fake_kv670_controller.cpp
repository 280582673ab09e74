/*
 * Runs the Python fake as a child process, or writes a shell script that runs it for one
 * connection, and learns what happened from the log file the Python side is told to write. Both
 * ways take their arguments from options(), so the setters have to be called before listen() or
 * stdioProgram(). The log lies in a temporary directory that goes away with the object.
 */
#include "peers/kv670/fake_kv670_controller.h"

#include "core/common/json.h"

#include <QDeadlineTimer>
#include <QFile>

namespace kelzo::test {

namespace {

QString scriptPath()
{
    // Without KELZO_SOURCE_DIR the path is relative, so the tests must then run from the source
    // root.
    return qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/tests/peers/kv670/fake_kv670_controller.py");
}

} // namespace

FakeKv670Controller::FakeKv670Controller(Replies replies) : m_replies(replies) {}

FakeKv670Controller::~FakeKv670Controller()
{
    // Ends only the process listen() started, and waits for it so that it no longer writes to the
    // log when the temporary directory is removed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QStringList FakeKv670Controller::options() const
{
    // Indexed by the value of Replies, so the order must match the enum: Replies::split is 1 and
    // gives "split".
    static const char *const names[] = {"whole", "split", "joined", "late"};
    QStringList options{QStringLiteral("--log"), m_dir.filePath(QStringLiteral("commands.log")), QStringLiteral("--replies"),
                        QString::fromLatin1(names[int(m_replies)])};
    for (const QString &ip : m_encoderIps)
        options << QStringLiteral("--encoder-ip") << ip;
    for (const QString &ip : m_decoderIps)
        options << QStringLiteral("--decoder-ip") << ip;
    // Zero means not set: the option is left out and the script uses its own installation.
    if (m_units > 0)
        options << QStringLiteral("--units") << QString::number(m_units);
    for (const QString &rename : m_renames)
        options << QStringLiteral("--rename") << rename;
    if (m_bannerDelay_ms > 0)
        options << QStringLiteral("--banner-delay") << QString::number(m_bannerDelay_ms);
    return options;
}

bool FakeKv670Controller::listen()
{
    // Error output goes to the test's own, while standard output stays readable here for the port
    // line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    m_process.start(QStringLiteral("python3"), QStringList{scriptPath(), QStringLiteral("--port"), QStringLiteral("0")} + options());
    if (!m_process.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Waits for a whole line, since the number could otherwise be read half sent. "PORT 40123"
        // gives 40123, and an unreadable number gives 0, which counts as a failure.
        if (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                m_port = quint16(line.mid(5).toUInt());
                return m_port != 0;
            }
        }
        // Each wait gets only what is left of the 10 seconds, and it also ends when the script
        // exits.
        if (!m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
    }
    return false;
}

QString FakeKv670Controller::stdioProgram()
{
    const QString path = m_dir.filePath(QStringLiteral("controller.sh"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // With exec, Python takes the place of the shell, so the caller's child process is the fake
    // itself. The quotes keep an option with spaces, such as "Laptop=Big Room", one argument.
    QString command = QStringLiteral("exec python3 '%1' --stdio").arg(scriptPath());
    for (const QString &option : options())
        command += QStringLiteral(" '") + option + QLatin1Char('\'');
    file.write((QStringLiteral("#!/bin/sh\n") + command + QLatin1Char('\n')).toUtf8());
    file.close();
    // The file is closed first, as Linux refuses to run a program that is still open for writing.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QList<FakeKv670Controller::Arrival> FakeKv670Controller::log() const
{
    // Read afresh on each call, so a test can poll it; before the file exists the list is empty.
    QFile file(m_dir.filePath(QStringLiteral("commands.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Arrival> entries;
    // Only the first space divides a line: "1520 a b" is the text "a b" at 1520 ms.
    for (const QString &line : QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        entries.append({line.section(QLatin1Char(' '), 0, 0).toLongLong(), line.section(QLatin1Char(' '), 1)});
    return entries;
}

QList<FakeKv670Controller::Arrival> FakeKv670Controller::arrivals() const
{
    QList<Arrival> commands;
    // Entries that begin with '<', such as "<connect>", are events and not commands.
    for (const Arrival &entry : log())
        if (!entry.line.startsWith(QLatin1Char('<')))
            commands.append(entry);
    return commands;
}

QStringList FakeKv670Controller::commands() const
{
    QStringList lines;
    for (const Arrival &entry : arrivals())
        lines << entry.line;
    return lines;
}

int FakeKv670Controller::connections() const
{
    int count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const Arrival &entry : log())
        count += entry.line == QLatin1String("<connect>");
    return count;
}

int FakeKv670Controller::closedConnections() const
{
    int count = 0;
    for (const Arrival &entry : log())
        count += entry.line == QLatin1String("<close>");
    return count;
}

DeviceItem kv670Record(const QString &address)
{
    Json map = {{"id", 670},        {"tag", "Controller"}, {"ipaddr", address},    {"username", ""},
                {"password", ""},   {"modelid", 670},      {"kvId", "670"},        {"kvIdAlt", ""},
                {"displayName", "KV-670"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{}"},     {"layoutData", ""},    {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace kelzo::test
