#pragma once

// A switch API in memory for the engine's tests: every call is written as
// one line ("enablePort 3", "disablePorts 1,2") into a list the test shares,
// a call can be made to fail or to wait until the test lets it land, and the
// ports the switch keeps off are kept. Sends nothing anywhere.
#include "core/common/signal_latch.h"
#include "core/tools/provisioning/switch/switch_api.h"
#include "core/tools/provisioning/switch/switch_port_snapshot.h"
#include "core/tools/provisioning/switch/switch_session.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

namespace kelzo::test {

struct RecordingSwitch
{
    QStringList calls;
    // Asked with each call's line before it is recorded; a text throws it as
    // the call's error ("unreachable: …" throws SwitchUnreachableException).
    std::function<QString(const QString &)> failWith;
    int made = 0;
    // What getPortSnapshot answers.
    provisioning::SwitchPortSnapshot snapshot;
    // Calls whose line starts so wait, as a request in flight does, until
    // releaseHeld(); then they land (or fail) as any call does.
    QString holdOn;
    // How many calls wait now.
    int held = 0;
    // Calls sent and not answered yet, the held ones among them.
    int inFlight = 0;
    std::shared_ptr<SignalLatch> hold = std::make_shared<SignalLatch>();
    void releaseHeld();
    // The ports disabled by a call that landed and not enabled since.
    QSet<int> isolated;

    // A factory making APIs that record here; `this` outlives them.
    provisioning::SwitchApiFactory factory();
};

class RecordingSwitchApi : public provisioning::SwitchApi
{
public:
    explicit RecordingSwitchApi(RecordingSwitch &target) : m_target(target) {}

    QCoro::Task<> connect(provisioning::SwitchConnectionConfig config) override;
    QCoro::Task<provisioning::SwitchPortSnapshot> getPortSnapshot() override;
    QCoro::Task<> setPortEnabled(int port, bool enabled) override;
    QCoro::Task<> disablePorts(QList<int> ports) override;
    QCoro::Task<> enablePort(int port) override;
    QCoro::Task<> enablePorts(QList<int> ports) override;
    QCoro::Task<> setPortVlan(int port, int vlan) override;
    QCoro::Task<> ensureVlan(int vlan) override;
    QCoro::Task<> saveToBoot() override;
    QCoro::Task<> disconnect() override;

private:
    QCoro::Task<> record(QString line);
    RecordingSwitch &m_target;
};

} // namespace kelzo::test
