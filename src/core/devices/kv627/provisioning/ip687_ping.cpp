#include "core/devices/kv627/provisioning/ip687_ping.h"

#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/net/reachability.h"

#include <QCoro/QCoroProcess>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

namespace kelzo::kv627 {

QCoro::Task<bool> ip687Ping(QString host)
{
    if (!isDeviceIpv4(host))
        co_return false;
    auto process = std::make_unique<QProcess>();
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // An argument list, never a shell; "-W" is in seconds on Linux.
    QStringList arguments;
    arguments << QStringLiteral("-c") << QStringLiteral("1") << QStringLiteral("-W") << QStringLiteral("1") << QStringLiteral("--") << host;
    // Looked up first: a start that fails is otherwise only noticed at the await's own time-out.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (!program.isEmpty())
        co_await qCoro(process.get()).start(program, arguments, QIODevice::ReadOnly, kIp687PingKill);
    if (program.isEmpty() || (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart)) {
        // No ping here: only a port that accepts counts, a refusal may come from anything on the way.
        const QList<quint16> ports{80, 443, 8080};
        const Reach reach = co_await probeDevice(host, ports, 1000);
        co_return reach == Reach::service;
    }
    if (process->state() != QProcess::NotRunning && !co_await qCoro(process.get()).waitForFinished(kIp687PingKill)) {
        process->kill();
        co_await qCoro(process.get()).waitForFinished(std::chrono::milliseconds(1000));
        co_return false;
    }
    co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

} // namespace kelzo::kv627
