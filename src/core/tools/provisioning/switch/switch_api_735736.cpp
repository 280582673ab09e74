/*
 * Drives a real switch through Kv735SwitchClient and keeps, beside it, a record of where each port
 * belongs. The public methods mostly forward to coroutines in switch735, which take their own
 * shared pointer to the state and so do not depend on the API object while they wait. An operation
 * first takes the client from guard, then checks ports, sends its requests and logs last, so a
 * plain log entry means the requests succeeded. Isolation and restoring work one port at a time
 * over the planned VLANs and the set of isolated ports, which later calls and snapshots read.
 */
#include "core/tools/provisioning/switch/switch_api_735736.h"

#include "core/devices/fabric/switch_blocks.h"
#include "core/tools/provisioning/switch/kv735_switch_client.h"
#include "core/tools/provisioning/switch/switch_login_exception.h"
#include "core/tools/provisioning/switch/switch_unreachable_exception.h"
#include "core/tools/provisioning/switch_mutation_log.h"

#include <algorithm>
#include <optional>

namespace kelzo::provisioning {

struct SwitchApi735736::State
{
    SwitchMutationLog &log;
    HttpService &http;
    SwitchDrive drive;
    std::optional<SwitchConnectionConfig> config;
    // Shared with running operations: each holds the copy guard gave it, so the reset in
    // disconnect does not destroy a client that is still waiting for an answer.
    std::shared_ptr<Kv735SwitchClient> client;
    bool connected = false;
    // The VLAN a port returns to when enablePorts opens it. A port without an entry counts as
    // planned for VLAN 1.
    QMap<int, int> plannedVlanByPort;
    // Ports whose isolation went through. While a port is in here, setPortVlan changes only its
    // plan.
    QSet<int> isolatedPorts;
};

namespace switch735 {

using State = SwitchApi735736::State;
using Client = std::shared_ptr<Kv735SwitchClient>;
using PortStep = QCoro::Task<> (*)(std::shared_ptr<State>, Client, int);

Client guard(const State &state)
{
    if (!state.connected || !state.client)
        throw KelzoException(QStringLiteral("Switch not connected"));
    return state.client;
}

QList<int> sorted(QList<int> ports)
{
    std::sort(ports.begin(), ports.end());
    return ports;
}

// A number, or text that holds a decimal integer.
std::optional<int> lenientInt(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    // A number with a fraction part, even 12.0, is not an integer to the JSON library and falls
    // through to no value.
    if (found->is_number_integer())
        return found->get<int>();
    if (found->is_string()) {
        bool ok = false;
        // Outer blanks are dropped and the rest must be a whole number: " 12 " gives 12, while
        // "12a" and an empty text give no value.
        const int value = QString::fromStdString(found->get<std::string>()).trimmed().toInt(&ok, 10);
        if (ok)
            return value;
    }
    return std::nullopt;
}

QCoro::Task<> isolateOne(std::shared_ptr<State> state, Client client, int port)
{
    // An existing plan is kept, so isolating a port planned for VLAN 20 does not lose the 20. The
    // plan is written before the requests and stays even if they fail.
    if (!state->plannedVlanByPort.contains(port))
        state->plannedVlanByPort.insert(port, 1);
    // Port 7 gets VLAN 3807, with the text debug7. Each port has a VLAN of its own, so two
    // isolated ports never share one.
    const int vlan = SwitchApi::kIsolationVlanBase + port;
    // The VLAN has to exist before the port is assigned to it, so this order matters.
    co_await client->ensureVlan(vlan, QStringLiteral("debug") + QString::number(port));
    co_await client->setPortAccessPvid(port, vlan);
    // Reached only when both requests succeeded; a port that failed halfway is not counted as
    // isolated by this call.
    state->isolatedPorts.insert(port);
}

QCoro::Task<> restoreOne(std::shared_ptr<State> state, Client client, int port)
{
    const int vlan = state->plannedVlanByPort.value(port, 1);
    // VLAN 1 is the default VLAN of a switch, so only other VLANs are requested first.
    if (vlan != 1)
        co_await client->ensureVlan(vlan);
    co_await client->setPortAccessPvid(port, vlan);
    // The plan is left in place, so a later isolate and restore brings the port back to the same
    // VLAN.
    state->isolatedPorts.remove(port);
}

// The ports in turn. When one fails, the ports changed before it are still
// written to the log (it is the record of what the engine changed) and the
// error passes on; later ports are not touched.
QCoro::Task<> eachPort(std::shared_ptr<State> state, Client client, QList<int> ports, QString action, PortStep step)
{
    QList<int> done;
    for (int port : std::as_const(ports)) {
        // The error is held until the partial entry is written. With ports 3, 4, 5 and a failure
        // on 4, the log gets "partial: 3", port 5 is not touched, and the caller's own closing
        // entry is skipped by the rethrow. A failure on the first port logs nothing.
        std::exception_ptr failure;
        try {
            co_await step(state, client, port);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!done.isEmpty())
                state->log.add(action, std::nullopt, std::nullopt, QStringLiteral("partial: ") + SwitchApi::joinPorts(done));
            std::rethrow_exception(failure);
        }
        done.append(port);
    }
}

QCoro::Task<> connectSwitch(std::shared_ptr<State> state, SwitchConnectionConfig config)
{
    if (state->drive == SwitchDrive::preview)
        throw KelzoException(QStringLiteral("Switch at %1 is not driven in a preview").arg(config.ip));
    // Refuses an address that is not dotted IPv4 before anything is sent.
    auto client = std::make_shared<Kv735SwitchClient>(state->http, config.ip, config.username, config.password);
    bool answered = true;
    try {
        // The port table itself is thrown away; the request only proves that the switch answers
        // and accepts the login.
        co_await client->getPorts();
    } catch (const SwitchLoginException &) {
        // A wrong password is not a lost switch.
        throw;
    } catch (const std::exception &) {
        answered = false;
    }
    if (!answered)
        throw SwitchUnreachableException(QStringLiteral("Switch at %1 did not answer %2").arg(config.ip, fabric::kCgiName));
    // The state changes only after the probe succeeded, so a failed connect leaves an earlier
    // client and config as they were. A repeated connect replaces both but keeps plans and
    // isolated ports.
    state->config = config;
    state->client = std::move(client);
    state->connected = true;
    state->log.add(QStringLiteral("connect"), std::nullopt, std::nullopt, config.ip);
}

QCoro::Task<SwitchPortSnapshot> snapshot(std::shared_ptr<State> state)
{
    const Client client = guard(*state);
    const Json ports = co_await client->getPorts();
    // Read as the switch's own pages do; nothing of it goes into the snapshot.
    try {
        co_await client->getPoe();
    } catch (const std::exception &) {
    }
    // Plans and isolated ports are read after the requests, so the snapshot includes changes made
    // while they were waiting. A failed PoE request does not cost the caller the snapshot.
    co_return SwitchApi735736::snapshotOf(ports, state->isolatedPorts, state->plannedVlanByPort,
                                          state->config ? std::optional<int>(state->config->portCount) : std::nullopt);
}

// Serves both disable calls: singlePort selects the log form, with the number in the port field
// instead of a list in the detail. An empty list sends nothing, and disablePorts still logs it
// with an empty detail.
QCoro::Task<> isolate(std::shared_ptr<State> state, QList<int> ports, QString action, bool singlePort)
{
    if (ports.isEmpty()) {
        if (!singlePort)
            state->log.add(action, std::nullopt, std::nullopt, QString());
        co_return;
    }
    const Client client = guard(*state);
    // The whole list is checked before the first request, so a bad number at the end cannot leave
    // the earlier ports isolated.
    SwitchApi::checkPorts(ports);
    co_await eachPort(state, client, ports, action, isolateOne);
    if (singlePort)
        state->log.add(action, ports.first());
    else
        state->log.add(action, std::nullopt, std::nullopt, SwitchApi::joinPorts(ports));
}

// Ignores the plan but does not overwrite it: a port planned for VLAN 20 opens on VLAN 1 here, and
// a later enablePorts moves it to 20.
QCoro::Task<> openOnVlan1(std::shared_ptr<State> state, int port)
{
    const Client client = guard(*state);
    SwitchApi::checkPorts({port});
    co_await client->setPortAccessPvid(port, 1);
    state->isolatedPorts.remove(port);
    if (!state->plannedVlanByPort.contains(port))
        state->plannedVlanByPort.insert(port, 1);
    state->log.add(QStringLiteral("enablePort"), port, 1);
}

// Unlike openOnVlan1, this sends each port to its planned VLAN. An empty list still needs a
// connection and is logged with an empty detail.
QCoro::Task<> restore(std::shared_ptr<State> state, QList<int> ports)
{
    const Client client = guard(*state);
    SwitchApi::checkPorts(ports);
    const QString action = QStringLiteral("enablePorts");
    co_await eachPort(state, client, ports, action, restoreOne);
    state->log.add(action, std::nullopt, std::nullopt, SwitchApi::joinPorts(ports));
}

QCoro::Task<> moveToVlan(std::shared_ptr<State> state, int port, int vlan)
{
    const Client client = guard(*state);
    SwitchApi::checkPorts({port});
    // Recorded before the requests, so the new plan holds even when the move is deferred or fails.
    state->plannedVlanByPort.insert(port, vlan);
    const QString action = QStringLiteral("setPortVlan");
    // Moving the port now would end its isolation. If port 7 is isolated and VLAN 20 is asked for,
    // it stays on 3807, the log says deferred, and enablePorts later opens it on 20.
    if (state->isolatedPorts.contains(port)) {
        state->log.add(action, port, vlan, QStringLiteral("deferred"));
        co_return;
    }
    co_await client->ensureVlan(vlan);
    co_await client->setPortAccessPvid(port, vlan);
    state->log.add(action, port, vlan);
}

QCoro::Task<> makeVlan(std::shared_ptr<State> state, int vlan)
{
    const Client client = guard(*state);
    co_await client->ensureVlan(vlan);
    state->log.add(QStringLiteral("ensureVlan"), std::nullopt, vlan);
}

QCoro::Task<> save(std::shared_ptr<State> state)
{
    const Client client = guard(*state);
    co_await client->saveToBoot();
    state->log.add(QStringLiteral("saveToBoot"));
}

} // namespace switch735

// The braces fill State in the order its fields are declared, so a new or moved field must be
// matched here.
SwitchApi735736::SwitchApi735736(SwitchMutationLog &log, HttpService &http, SwitchDrive drive)
    : m_state(std::shared_ptr<State>(new State{log, http, drive, std::nullopt, nullptr, false, {}, {}}))
{
}

QCoro::Task<> SwitchApi735736::connect(SwitchConnectionConfig config)
{
    return switch735::connectSwitch(m_state, std::move(config));
}

// Uses nothing but its arguments, so a snapshot can be computed without a connection.
SwitchPortSnapshot SwitchApi735736::snapshotOf(const Json &portTable, const QSet<int> &isolatedPorts,
                                               const QMap<int, int> &plannedVlanByPort, std::optional<int> portCount)
{
    SwitchPortSnapshot out;
    const QList<Json> listed = Kv735SwitchClient::portsList(portTable);
    for (const Json &entry : listed) {
        const std::optional<int> number = switch735::lenientInt(entry, "portNumber");
        // An entry without a readable port number is left out; one without a readable PVID counts
        // as being on VLAN 1.
        if (!number)
            continue;
        const int pvid = switch735::lenientInt(entry, "pvid").value_or(1);
        // The bounds work out to 3801 through 3852, so 3800 itself is not isolation. The PVID test
        // also catches ports isolated before this instance existed, whose numbers are not in
        // isolatedPorts.
        const bool isolated = isolatedPorts.contains(*number)
                              || (pvid > SwitchApi::kIsolationVlanBase + SwitchApi::kFirstPort - 1
                                  && pvid <= SwitchApi::kIsolationVlanBase + SwitchApi::kLastPort);
        out.ports.append({*number, !isolated, pvid});
    }
    // Depends on the listed entries, not on the result: a table whose entries were all skipped
    // stays empty. With a count of 3, port 2 isolated and port 3 planned for VLAN 20, the result
    // is 1 enabled on 1, 2 disabled on 3802, and 3 enabled on 20.
    if (listed.isEmpty() && portCount) {
        for (int port = 1; port <= *portCount; ++port) {
            if (isolatedPorts.contains(port)) {
                // portCount may be above 52, where no isolation VLAN is defined, so an isolated
                // port beyond the range throws instead of getting a made-up VLAN.
                SwitchApi::checkPorts({port});
                out.ports.append({port, false, SwitchApi::kIsolationVlanBase + port});
            } else {
                out.ports.append({port, true, plannedVlanByPort.value(port, 1)});
            }
        }
    }
    return out;
}

QCoro::Task<SwitchPortSnapshot> SwitchApi735736::getPortSnapshot()
{
    return switch735::snapshot(m_state);
}

QCoro::Task<> SwitchApi735736::setPortEnabled(int port, bool enabled)
{
    if (enabled)
        return switch735::openOnVlan1(m_state, port);
    return switch735::isolate(m_state, {port}, QStringLiteral("disablePort"), true);
}

QCoro::Task<> SwitchApi735736::disablePorts(QList<int> ports)
{
    return switch735::isolate(m_state, switch735::sorted(std::move(ports)), QStringLiteral("disablePorts"), false);
}

QCoro::Task<> SwitchApi735736::enablePort(int port)
{
    return switch735::openOnVlan1(m_state, port);
}

QCoro::Task<> SwitchApi735736::enablePorts(QList<int> ports)
{
    return switch735::restore(m_state, switch735::sorted(std::move(ports)));
}

QCoro::Task<> SwitchApi735736::setPortVlan(int port, int vlan)
{
    return switch735::moveToVlan(m_state, port, vlan);
}

QCoro::Task<> SwitchApi735736::ensureVlan(int vlan)
{
    return switch735::makeVlan(m_state, vlan);
}

QCoro::Task<> SwitchApi735736::saveToBoot()
{
    return switch735::save(m_state);
}

QCoro::Task<> SwitchApi735736::disconnect()
{
    // Sends nothing to the switch: isolated ports stay isolated, and their plans are kept for the
    // next connect.
    m_state->connected = false;
    m_state->client.reset();
    m_state->log.add(QStringLiteral("disconnect"));
    co_return;
}

bool SwitchApi735736::isConnected() const
{
    return m_state->connected;
}

QMap<int, int> SwitchApi735736::plannedVlanByPort() const
{
    return m_state->plannedVlanByPort;
}

QSet<int> SwitchApi735736::isolatedPorts() const
{
    return m_state->isolatedPorts;
}

} // namespace kelzo::provisioning
