/*
 * Runs the camera script as a child process and follows its standard output: start() waits for the
 * line "ready", and plays() later collects the "PLAY " lines from the same stream.
 */
#include "peers/kv752/unit_cameras.h"

#include <QDeadlineTimer>
#include <QFile>

namespace kelzo::test {

Kv752UnitCameras::~Kv752UnitCameras()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool Kv752UnitCameras::start(const QStringList &addresses, QString *whyNot)
{
    // The system's Python has the Debian GStreamer bindings.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    const QString script = qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/tests/peers/kv752/unit_cameras.py");
    // Standard error is kept apart so that it can supply the reason in whyNot and never mixes with
    // the lines read here.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(python, QStringList{script} + addresses);
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        if (m_process.canReadLine() && m_process.readLine().trimmed() == "ready")
            return true;
        // Short waits let the loop notice both the deadline and a script that has exited.
        m_process.waitForReadyRead(200);
    }
    if (whyNot)
        *whyNot = QStringLiteral("the unit cameras did not start: ") + QString::fromUtf8(m_process.readAllStandardError()).trimmed();
    return false;
}

QStringList Kv752UnitCameras::plays()
{
    // Takes only whole lines already received and does not wait; earlier results stay in m_plays,
    // so each call returns the full list.
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(QLatin1String("PLAY ")))
            m_plays << line.mid(5);
    }
    return m_plays;
}

} // namespace kelzo::test
