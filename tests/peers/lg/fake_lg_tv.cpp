/*
 * Drives the TV script over its standard streams: commands go in as one JSON object per line, and
 * events come back the same way. readLines() sorts what arrives, counting "done" lines as
 * acknowledgements and keeping the others in the log that events() and the waits read. The waits
 * run the Qt event loop, so the code under test goes on working meanwhile. start() has to succeed
 * before a command can have an effect.
 */
#include "peers/lg/fake_lg_tv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

namespace kelzo::test {

namespace {

// The system's interpreter carries the distribution's python3-websockets.
QString pythonInterpreter()
{
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

} // namespace

FakeLgTv::FakeLgTv() = default;

FakeLgTv::~FakeLgTv()
{
    stop();
}

QString FakeLgTv::start(const Config &config, std::optional<TlsIdentity> identity)
{
    m_identity = identity ? *identity : m_certificates.selfSigned(QStringLiteral("lg-tv"));
    if (m_identity.certPath.isEmpty())
        return m_certificates.error();
    const QString python = pythonInterpreter();
    if (python.isEmpty())
        return QStringLiteral("python3 is not installed");
    // The settings travel as one command-line argument. An unset powerState is sent as null, which
    // differs from an empty text.
    QJsonObject json{{"cert", m_identity.certPath},
                     {"key", m_identity.keyPath},
                     {"clientKey", config.clientKey},
                     {"newKey", config.newKey},
                     {"approval", config.approval},
                     {"powerState", config.powerState ? QJsonValue(*config.powerState) : QJsonValue()},
                     {"mute", config.mute},
                     {"pointer", config.pointer},
                     {"silent", QJsonArray::fromStringList(config.silent)},
                     {"errorUris", QJsonArray::fromStringList(config.errorUris)},
                     {"port", int(config.port)}};
    // Errors of the script go straight to the test's own error output, which keeps them out of the
    // JSON lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { readLines(); });
    m_process.start(python, {qEnvironmentVariable("KELZO_SOURCE_DIR") + QStringLiteral("/tests/peers/lg/fake_lg_tv.py"),
                             QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))});
    if (!m_process.waitForStarted(5000))
        return QStringLiteral("python3 did not start: ") + m_process.errorString();
    // The wait also returns early when the script ends, so a "missing" event with its reason is
    // looked for before the general message is used.
    if (!waitForEvents(QStringLiteral("listening"), 1, 20000)) {
        const QJsonObject missing = events(QStringLiteral("missing")).value(0);
        if (!missing.isEmpty())
            return missing.value(QStringLiteral("reason")).toString();
        return QStringLiteral("the fake LG TV did not start listening");
    }
    // Config::port may be 0 for a free port, so the number in use comes from the script.
    m_port = quint16(events(QStringLiteral("listening")).value(0).value(QStringLiteral("port")).toInt());
    return QString();
}

void FakeLgTv::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString FakeLgTv::fingerprint()
{
    return m_certificates.opensslSha1Fingerprint(m_identity);
}

void FakeLgTv::readLines()
{
    // A read can end in the middle of a line; the rest waits in m_partial until its newline
    // arrives.
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(end);
        m_partial.remove(0, end + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject())
            continue;
        if (doc.object().value(QStringLiteral("event")).toString() == QLatin1String("done"))
            ++m_done;
        else
            m_events.append(doc.object());
    }
}

QList<QJsonObject> FakeLgTv::events(const QString &event)
{
    readLines();
    if (event.isEmpty())
        return m_events;
    QList<QJsonObject> out;
    for (const QJsonObject &item : std::as_const(m_events))
        if (item.value(QStringLiteral("event")).toString() == event)
            out.append(item);
    return out;
}

// Counts from the last clearEvents(), not from the call: with one request already logged, a wait
// for two needs just one more. It stops early when the script ends, and the second count then
// decides the result.
bool FakeLgTv::waitForEvents(const QString &event, int count, int timeout_ms)
{
    const bool arrived = QTest::qWaitFor(
        [&] { return events(event).size() >= count || m_process.state() == QProcess::NotRunning; }, timeout_ms);
    return arrived && events(event).size() >= count;
}

void FakeLgTv::clearEvents()
{
    // Lines already received are taken in first, or they would turn up in the log after the
    // clearing.
    readLines();
    m_events.clear();
}

QStringList FakeLgTv::requestUris()
{
    QStringList uris;
    for (const QJsonObject &request : events(QStringLiteral("request")))
        uris << request.value(QStringLiteral("uri")).toString();
    return uris;
}

QStringList FakeLgTv::pointerFrames()
{
    QStringList frames;
    for (const QJsonObject &frame : events(QStringLiteral("pointer")))
        frames << frame.value(QStringLiteral("frame")).toString();
    return frames;
}

void FakeLgTv::set(const QString &key, const QJsonValue &value)
{
    command(QJsonObject{{"cmd", "set"}, {"key", key}, {"value", value}});
}

void FakeLgTv::command(const QJsonObject &command)
{
    // Each command is acknowledged, so the next step of a test sees its effect.
    ++m_commands;
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    const bool done = QTest::qWaitFor(
        [this] {
            readLines();
            // Both counts are running totals, so the third command waits for three
            // acknowledgements, including one that came too late for an earlier command.
            return m_done >= m_commands || m_process.state() == QProcess::NotRunning;
        },
        5000);
    Q_UNUSED(done);
}

} // namespace kelzo::test
