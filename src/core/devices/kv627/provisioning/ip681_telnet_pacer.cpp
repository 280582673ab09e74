#include "core/devices/kv627/provisioning/ip681_telnet_pacer.h"

#include <QCoro/QCoroTimer>

namespace kelzo::kv627 {

QCoro::Task<> Ip681TelnetPacer::beforeConnect(QString host)
{
    if (!m_clock.isValid())
        m_clock.start();
    // Taken before waiting, so that two callers for one host queue one behind the other.
    const qint64 now = m_clock.elapsed();
    qint64 at = now;
    if (const auto last = m_lastConnectByHost.constFind(host); last != m_lastConnectByHost.constEnd())
        at = std::max(now, *last + kMinGap.count());
    m_lastConnectByHost.insert(host, at);
    if (at > now)
        co_await QCoro::sleepFor(std::chrono::milliseconds(at - now));
}

} // namespace kelzo::kv627
