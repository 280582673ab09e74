/*
 * Runs a Python peer script as a child process and turns its standard output into a growing list
 * of JSON events. start() launches it and waits for "listening"; afterwards readLines() runs both
 * on the process's signal and inside events(), so a query sees what has arrived by then. The
 * destructor ends the child.
 */
#include "peers/androidtv/script_peer.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

namespace kelzo::test {

ScriptPeer::~ScriptPeer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    m_process.terminate();
    // A child that ignores the request for 2 s is killed, so that a test cannot hang here.
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString ScriptPeer::start(const QString &script, const QJsonObject &config)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QStringLiteral("python3 is not installed");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { readLines(); });
    m_process.start(python, {qEnvironmentVariable("KELZO_SOURCE_DIR") + QStringLiteral("/tests/peers/") + script,
                             QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact))});
    if (!m_process.waitForStarted(5000))
        return QStringLiteral("python3 did not start: ") + m_process.errorString();
    if (!waitForEvents(QStringLiteral("listening"), 1, 20000)) {
        // A script that cannot run may print "missing" with a reason. Without that event value(0)
        // gives an empty object and the general text is returned.
        const QJsonObject missing = events(QStringLiteral("missing")).value(0);
        if (!missing.isEmpty())
            return missing.value(QStringLiteral("reason")).toString();
        return script + QStringLiteral(" did not start listening");
    }
    return QString();
}

void ScriptPeer::readLines()
{
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    // Only whole lines are parsed; a cut one stays in m_partial until its line feed arrives.
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(end);
        m_partial.remove(0, end + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            m_events.append(doc.object());
    }
}

QList<QJsonObject> ScriptPeer::events(const QString &event)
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

bool ScriptPeer::waitForEvents(const QString &event, int count, int timeout_ms)
{
    // The end of the process stops the wait early, so the count is checked again to tell the two
    // outcomes apart.
    return QTest::qWaitFor([&] { return events(event).size() >= count || m_process.state() == QProcess::NotRunning; },
                           timeout_ms)
           && events(event).size() >= count;
}

} // namespace kelzo::test
