#include "core/devices/kv612/device.h"

#include "core/devices/switch_cgi/switch_cgi_session.h"

#include <QPointer>

namespace kelzo::kv612 {

namespace {

// A port edit is given up after this long.
constexpr int kPortEditMs = 4000;

} // namespace

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    QPointer<Device> self(this);
    const Outcome ready = co_await readyToChange();
    if (!self || !ready)
        co_return ready;
    Feeds feeds = pages().feeds();
    for (const MatrixPort &output : outputs) {
        if (input)
            feeds[output.port] = input->port;
        else
            feeds.remove(output.port);
    }
    co_return co_await sendRoutes(feeds);
}

QCoro::Task<Outcome> Device::routeAllOutputs(MatrixPort input)
{
    QPointer<Device> self(this);
    const Outcome ready = co_await readyToChange();
    if (!self || !ready)
        co_return ready;
    Feeds feeds = pages().feeds();
    for (const int output : pages().outputs())
        feeds[output] = input.port;
    co_return co_await sendRoutes(feeds);
}

QCoro::Task<Outcome> Device::sendRoutes(Feeds feeds)
{
    const int mode = state().admin ? pages().activeMode() : 1;
    Json before = settings;
    pages().setRoutes(feeds, mode, m_portCount);
    publishLocal(derive());
    // No poll reads the switch while it takes the change.
    const PollHold hold = holdPolling();
    co_return co_await sendChange(std::move(before), kRoutingEditPath, routingBody(mode, feeds, pages().outputs()));
}

QCoro::Task<Outcome> Device::recallPreset(int number)
{
    if (number < 1 || number > kModeCount)
        co_return Outcome::failure(QStringLiteral("The switch has no mode %1.").arg(number));
    if (number == pages().activeMode())
        co_return Outcome::success();
    QPointer<Device> self(this);
    const Outcome ready = co_await readyToChange();
    if (!self || !ready)
        co_return ready;
    Json before = settings;
    if (!pages().recall(number))
        co_return Outcome::failure(
            QStringLiteral("Mode %1 has not been read from the switch yet. Wait for the next update, then try again.")
                .arg(number));
    publishLocal(derive());
    const PollHold hold = holdPolling();
    co_return co_await sendChange(std::move(before), kRoutingEditPath,
                                  routingBody(number, pages().feeds(), pages().outputs()), 5000, true);
}

QCoro::Task<Outcome> Device::setPortRole(MatrixPort port, PortRole role, QString name)
{
    QPointer<Device> self(this);
    const Outcome ready = co_await readyToChange();
    if (!self || !ready)
        co_return ready;
    if (!pages().setRole(port.port, role, name))
        co_return Outcome::failure(QStringLiteral("Port P%1 is not on this switch.").arg(port.port + 1));
    publishLocal(derive());
    const PollHold hold = holdPolling();
    const QByteArray body = SwitchCgiSession::formBody({{QStringLiteral("portList"), QStringLiteral("P%1").arg(port.port + 1)},
                                                        {QStringLiteral("descp"), name},
                                                        {QStringLiteral("modetype"), roleWord(role)}});
    co_return co_await send(kPortEditPath, body, kPortEditMs, true);
}

QCoro::Task<Outcome> Device::resetPortRoles()
{
    QPointer<Device> self(this);
    const Outcome ready = co_await readyToChange();
    if (!self || !ready)
        co_return ready;
    pages().resetRoles(m_portCount);
    publishLocal(derive());
    co_await storeRecord();
    if (!self)
        co_return Outcome::success();
    const PollHold hold = holdPolling();
    // The factory split: inputs, outputs, then the two management ports.
    const int half = m_portCount / 2;
    const QList<std::tuple<int, int, PortRole>> ranges = {{1, half - 1, PortRole::input},
                                                          {half, m_portCount - 2, PortRole::output},
                                                          {m_portCount - 1, m_portCount, PortRole::management}};
    for (const auto &[first, last, role] : ranges) {
        const QByteArray body = SwitchCgiSession::formBody(
            {{QStringLiteral("portList"), QStringLiteral("P%1-P%2").arg(first).arg(last)},
             {QStringLiteral("descp"), QString()},
             {QStringLiteral("modetype"), roleWord(role)}});
        const Outcome sent = co_await send(kPortEditPath, body, kPortEditMs, true);
        if (!self || !sent)
            co_return sent;
    }
    co_return Outcome::success();
}

} // namespace kelzo::kv612
