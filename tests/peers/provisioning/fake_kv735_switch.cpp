/*
 * Runs a Python script as a child process and shares two files with it in a temporary directory.
 * start launches the script and takes the port from its first output line; after that forceStatus
 * writes status.json and requests reads requests.log, the same paths that the command line named.
 */
#include "peers/provisioning/fake_kv735_switch.h"

#include <QFile>
#include <QSaveFile>

namespace kelzo::test {

FakeKv735Switch::~FakeKv735Switch()
{
    stop();
}

bool FakeKv735Switch::start(const QString &user, const QString &password)
{
    const QString script = qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/tests/peers/provisioning/fake_kv735_switch.py");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"), {script, QStringLiteral("--log"), m_dir.filePath(QStringLiteral("requests.log")),
                                                QStringLiteral("--status"), m_dir.filePath(QStringLiteral("status.json")),
                                                QStringLiteral("--user"), user, QStringLiteral("--password"), password});
    if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(10000))
        return false;
    // A line such as "40123\n" is trimmed and gives 40123; text that is no number converts to 0,
    // which counts as a failed start.
    m_port = quint16(m_process.readLine().trimmed().toUInt());
    return m_port != 0;
}

void FakeKv735Switch::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing the child's standard input lets it end by itself; kill follows only if it still runs
    // after three seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void FakeKv735Switch::forceStatus(int status, const QString &only, const QString &body)
{
    // QSaveFile puts the new content in place at commit, so a reader does not meet a half-written
    // file.
    QSaveFile file(m_dir.filePath(QStringLiteral("status.json")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray::fromStdString(Json{{"status", status}, {"only", only.toStdString()}, {"body", body.toStdString()}}.dump()));
    file.commit();
}

QList<Json> FakeKv735Switch::requests() const
{
    QFile file(m_dir.filePath(QStringLiteral("requests.log")));
    QList<Json> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // With exceptions off, the empty piece after the last newline or an incomplete line parses
        // to a non-object and is skipped.
        const Json entry = Json::parse(line.toStdString(), nullptr, false);
        if (entry.is_object())
            out.append(entry);
    }
    return out;
}

} // namespace kelzo::test
