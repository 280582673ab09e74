#include "peers/provisioning/recording_switch_api.h"

#include "core/tools/provisioning/switch/switch_unreachable_exception.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace kelzo::test {

using namespace provisioning;

SwitchApiFactory RecordingSwitch::factory()
{
    return [this](SwitchModel, SwitchMutationLog &, SwitchDrive) -> std::unique_ptr<SwitchApi> {
        ++made;
        return std::make_unique<RecordingSwitchApi>(*this);
    };
}

QCoro::Task<> RecordingSwitchApi::record(QString line)
{
    // Every call yields to the event loop once, as a real request would.
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(0);
    co_await tick;
    const QString failure = m_target.failWith ? m_target.failWith(line) : QString();
    if (failure.startsWith(QStringLiteral("unreachable: ")))
        throw SwitchUnreachableException(failure.mid(13));
    if (!failure.isEmpty())
        throw KelzoException(failure);
    m_target.calls.append(line);
}

QCoro::Task<> RecordingSwitchApi::connect(SwitchConnectionConfig config)
{
    co_await record(QStringLiteral("connect ") + config.ip);
}

QCoro::Task<SwitchPortSnapshot> RecordingSwitchApi::getPortSnapshot()
{
    co_await record(QStringLiteral("getPortSnapshot"));
    co_return SwitchPortSnapshot(m_target.snapshot);
}

QCoro::Task<> RecordingSwitchApi::setPortEnabled(int port, bool enabled)
{
    co_await record(QStringLiteral("setPortEnabled %1 %2").arg(port).arg(enabled ? "on" : "off"));
}

QCoro::Task<> RecordingSwitchApi::disablePorts(QList<int> ports)
{
    co_await record(QStringLiteral("disablePorts ") + joinPorts(ports));
}

QCoro::Task<> RecordingSwitchApi::enablePort(int port)
{
    co_await record(QStringLiteral("enablePort %1").arg(port));
}

QCoro::Task<> RecordingSwitchApi::enablePorts(QList<int> ports)
{
    co_await record(QStringLiteral("enablePorts ") + joinPorts(ports));
}

QCoro::Task<> RecordingSwitchApi::setPortVlan(int port, int vlan)
{
    co_await record(QStringLiteral("setPortVlan %1 %2").arg(port).arg(vlan));
}

QCoro::Task<> RecordingSwitchApi::ensureVlan(int vlan)
{
    co_await record(QStringLiteral("ensureVlan %1").arg(vlan));
}

QCoro::Task<> RecordingSwitchApi::saveToBoot()
{
    co_await record(QStringLiteral("saveToBoot"));
}

QCoro::Task<> RecordingSwitchApi::disconnect()
{
    co_await record(QStringLiteral("disconnect"));
}

} // namespace kelzo::test
