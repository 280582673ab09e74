/*
 * Runs the scripted Apple TV under node, sends it commands on its standard input and collects the
 * JSON events it prints. start() checks node and the packages, passes the options as one JSON
 * argument and waits for the "listening" event, which carries the real port. moveTo() later asks
 * for another port and waits for one more such event. Events are kept for the life of the object,
 * so waits count from the beginning.
 */
#include "peers/appletv/fake_apple_tv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QtTest>

namespace kelzo::test {

QString FakeAppleTv::modulesDir()
{
    // Beside the test output in the build folder; benchmarks look from their own folder.
    const QString output = qEnvironmentVariable("KELZO_TEST_OUTPUT");
    // With KELZO_TEST_OUTPUT set to /build/tests the result is
    // /build/test-peers/appletv/node_modules, once cleanPath() has removed the "..".
    const QString build = output.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                           : output + QStringLiteral("/..");
    return QDir::cleanPath(build + QStringLiteral("/test-peers/appletv/node_modules"));
}

FakeAppleTv::~FakeAppleTv()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing the child's standard input is the only request to end; a child still there after 2 s
    // is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString FakeAppleTv::start(const Options &options)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return QStringLiteral("node is not installed (Debian package nodejs)");
    const QString modules = modulesDir();
    // Checked before the launch so that the caller gets a reason it can act on, not just a missing
    // "listening" event.
    if (!QFile::exists(modules + QStringLiteral("/fast-srp-hap/package.json"))
        || !QFile::exists(modules + QStringLiteral("/tweetnacl/package.json")))
        return QStringLiteral("the fake Apple TV's packages are not installed in \"%1\" (scripts/setup.sh installs them)")
            .arg(modules);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The packages lie in the build folder and not beside the script, so node has to be told where
    // to look.
    env.insert(QStringLiteral("NODE_PATH"), modules);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { readLines(); });
    const QJsonObject config{{QStringLiteral("pin"), options.pin}, {QStringLiteral("mode"), options.mode},
                             {QStringLiteral("port"), int(options.port)}};
    m_process.start(node, {qEnvironmentVariable("KELZO_SOURCE_DIR") + QStringLiteral("/tests/peers/appletv/fake_apple_tv.cjs"),
                           QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact))});
    if (!m_process.waitForStarted(5000))
        return QStringLiteral("node did not start: ") + m_process.errorString();
    if (!waitForEvents(QStringLiteral("listening"), 1))
        return QStringLiteral("the fake Apple TV did not start listening");
    // The list cannot be empty after the successful wait. With port 0 in the options this is where
    // the chosen port becomes known.
    m_port = quint16(events(QStringLiteral("listening")).constFirst().value(QStringLiteral("port")).toInt());
    return QString();
}

bool FakeAppleTv::moveTo(quint16 port)
{
    // Earlier "listening" events stay in the list. After start() there is one, so the wait asks
    // for two; asking for one would succeed at once with the old port.
    const qsizetype before = events(QStringLiteral("listening")).size();
    m_process.write(QStringLiteral("move %1\n").arg(port).toUtf8());
    if (!waitForEvents(QStringLiteral("listening"), int(before) + 1))
        return false;
    m_port = quint16(events(QStringLiteral("listening")).constLast().value(QStringLiteral("port")).toInt());
    // Port 0 accepts whatever port was reported; any other request must be met exactly.
    return port == 0 || m_port == port;
}

void FakeAppleTv::readLines()
{
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    // One read may hold several lines or part of one; the rest after the last line feed waits for
    // the next read.
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(end);
        m_partial.remove(0, end + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            m_events.append(doc.object());
    }
}

QList<QJsonObject> FakeAppleTv::events(const QString &event)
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

bool FakeAppleTv::waitForEvents(const QString &event, int count, int timeout_ms)
{
    return QTest::qWaitFor([&] { return events(event).size() >= count; }, timeout_ms);
}

} // namespace kelzo::test
