/*
 * Records the calls on a switch API as lines of text and keeps the set of ports they leave off.
 * Each API method builds its line and awaits record, which counts the call as in flight, yields,
 * may wait on a latch, may throw, and at last appends the line and applies it with land. APIs from
 * one factory share the list, counters and latch of their RecordingSwitch.
 */
#include "peers/provisioning/recording_switch_api.h"

#include "core/tools/provisioning/switch/switch_unreachable_exception.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QTimer>

namespace kelzo::test {

using namespace provisioning;

namespace {

// Empty pieces are dropped, so "1,,2" gives 1 and 2, and an empty text gives no port rather than
// port 0.
QList<int> portsOf(const QString &list)
{
    QList<int> ports;
    for (const QString &port : list.split(u',', Qt::SkipEmptyParts))
        ports << port.toInt();
    return ports;
}

// What a call that landed leaves on the switch's ports.
void land(RecordingSwitch &target, const QString &line)
{
    // "setPortEnabled 3 off" splits into the call, the port and the state, so a port list has to
    // be a single word without blanks. A missing word reads as empty, and calls not named below
    // change nothing.
    const QStringList words = line.split(u' ');
    const QString call = words.value(0);
    if (call == QLatin1String("disablePorts"))
        for (int port : portsOf(words.value(1)))
            target.isolated.insert(port);
    else if (call == QLatin1String("enablePorts"))
        for (int port : portsOf(words.value(1)))
            target.isolated.remove(port);
    else if (call == QLatin1String("enablePort"))
        target.isolated.remove(words.value(1).toInt());
    else if (call == QLatin1String("setPortEnabled") && words.value(2) == QLatin1String("off"))
        target.isolated.insert(words.value(1).toInt());
    else if (call == QLatin1String("setPortEnabled"))
        target.isolated.remove(words.value(1).toInt());
}

} // namespace

void RecordingSwitch::releaseHeld()
{
    // holdOn is cleared first, so calls resumed or sent from here on are not held again. The new
    // latch is in place before the old one opens, so a later hold starts with a closed one.
    holdOn.clear();
    std::exchange(hold, std::make_shared<SignalLatch>())->release();
}

SwitchApiFactory RecordingSwitch::factory()
{
    return [this](SwitchModel, SwitchMutationLog &, SwitchDrive) -> std::unique_ptr<SwitchApi> {
        ++made;
        return std::make_unique<RecordingSwitchApi>(*this);
    };
}

QCoro::Task<> RecordingSwitchApi::record(QString line)
{
    // The switch outlives its APIs; this one may go while its call waits.
    RecordingSwitch &target = m_target;
    // The destructor lowers inFlight on each way out: a normal return, an exception, or the
    // coroutine being destroyed while it waits.
    struct Answered {
        RecordingSwitch &target;
        ~Answered() { --target.inFlight; }
    } answered{target};
    ++target.inFlight;
    // Every call yields to the event loop once, as a real request would.
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(0);
    co_await tick;
    if (!target.holdOn.isEmpty() && line.startsWith(target.holdOn)) {
        // The local pointer keeps the latch alive after releaseHeld has replaced it in the switch.
        const std::shared_ptr<SignalLatch> latch = target.hold;
        ++target.held;
        co_await qCoro(latch.get(), &SignalLatch::released);
        --target.held;
    }
    // Asked after the hold, so a test can choose the outcome while the call is waiting.
    const QString failure = target.failWith ? target.failWith(line) : QString();
    // The prefix is 13 characters long, so "unreachable: timeout" throws with the text "timeout".
    if (failure.startsWith(QStringLiteral("unreachable: ")))
        throw SwitchUnreachableException(failure.mid(13));
    if (!failure.isEmpty())
        throw KelzoException(failure);
    // Only calls that did not fail get here, so neither the list nor the isolated ports reflect a
    // failed one.
    target.calls.append(line);
    land(target, line);
}

QCoro::Task<> RecordingSwitchApi::connect(SwitchConnectionConfig config)
{
    co_await record(QStringLiteral("connect ") + config.ip);
}

QCoro::Task<SwitchPortSnapshot> RecordingSwitchApi::getPortSnapshot()
{
    co_await record(QStringLiteral("getPortSnapshot"));
    // The snapshot is read once the call has landed, so a change made during a hold is in the
    // answer.
    co_return SwitchPortSnapshot(m_target.snapshot);
}

QCoro::Task<> RecordingSwitchApi::setPortEnabled(int port, bool enabled)
{
    // land compares the word "off", so the wording here and there must stay the same.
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
