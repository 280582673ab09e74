/*
 * Runs curl while a local event loop turns, so a server living in the same thread can answer it.
 * The loop ends when curl finishes, fails or runs out of time, and the answer's body and status
 * are then cut apart at the last newline of the output.
 */
#include "support/curl_process.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace kelzo::test {

int CurlResult::status() const
{
    // For "ok\n200" the newline is at 2, leaving "200"; empty output gives 0.
    const qsizetype nl = out.lastIndexOf('\n');
    return out.mid(nl + 1).trimmed().toInt();
}

QByteArray CurlResult::body() const
{
    const qsizetype nl = out.lastIndexOf('\n');
    return nl < 0 ? QByteArray() : out.left(nl);
}

bool curlAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty();
}

CurlResult runCurl(const QStringList &args, int timeout_ms)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A curl that fails to start never emits finished().
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("curl"),
                  QStringList{QStringLiteral("-sS"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                              QStringLiteral("-w"), QStringLiteral("\n%{http_code}")} + args);
    loop.exec();
    CurlResult result;
    // Still running means the time ran out: the default result goes back, with exitCode -1 and no
    // output.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace kelzo::test
