#pragma once

// Keeps connects to one IP681 unit at least a second apart: the units'
// consoles refuse a connection that follows the last one too closely. One
// pacer serves every client and session of an application instance.
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <chrono>

namespace kelzo::kv627 {

class Ip681TelnetPacer
{
public:
    static constexpr std::chrono::milliseconds kMinGap{1000};

    // Completes when a connect to `host` may start, and counts it as made now.
    QCoro::Task<> beforeConnect(QString host);

private:
    QElapsedTimer m_clock;
    // Milliseconds on m_clock of the last connect to each host (never forgotten: a site has few units).
    QHash<QString, qint64> m_lastConnectByHost;
};

} // namespace kelzo::kv627
