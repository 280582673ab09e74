/*
 * Runs the Python unit as a child process and exchanges data with it through two files in a
 * temporary folder, one for the request log and one for the scripted reply. start() returns true
 * only after the child has printed "ready", and stop() ends it by closing its stdin, with a kill
 * as fallback.
 */
#include "peers/kv627/fake_ip687_unit.h"

#include <QFile>
#include <QSaveFile>

namespace kelzo::test {

FakeIp687Unit::~FakeIp687Unit()
{
    stop();
}

bool FakeIp687Unit::start(const QString &bind, quint16 port, const QStringList &extra)
{
    const QString script = qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/tests/peers/kv627/fake_ip687_unit.py");
    const QStringList args = QStringList{script, QStringLiteral("--bind"), bind, QStringLiteral("--port"), QString::number(port),
                                         QStringLiteral("--log"), m_dir.filePath(QStringLiteral("requests.log")),
                                         QStringLiteral("--reply"), m_dir.filePath(QStringLiteral("reply.json"))}
                             + extra;
    // Errors go straight to the test's stderr, which leaves stdout to the "ready" line read below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"), args);
    if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(10000))
        return false;
    return m_process.readLine().trimmed() == "ready";
}

void FakeIp687Unit::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void FakeIp687Unit::setLansetReply(int status, const QString &body)
{
    // QSaveFile replaces the target only on commit(), so the script finds either the old reply or
    // the new one, never half of it.
    QSaveFile file(m_dir.filePath(QStringLiteral("reply.json")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray::fromStdString(Json{{"status", status}, {"body", body.toStdString()}}.dump()));
    file.commit();
}

QList<Json> FakeIp687Unit::requests() const
{
    QFile file(m_dir.filePath(QStringLiteral("requests.log")));
    QList<Json> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Parsing without exceptions: the empty piece after the last newline, or a line still
        // being written, is not an object and is skipped.
        const Json entry = Json::parse(line.toStdString(), nullptr, false);
        if (entry.is_object())
            out.append(entry);
    }
    return out;
}

} // namespace kelzo::test
