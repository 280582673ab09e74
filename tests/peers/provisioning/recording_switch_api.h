#pragma once

// A switch API in memory for the engine's tests: every call is written as
// one line ("enablePort 3", "disablePorts 1,2") into a list the test shares,
// and a call can be made to fail. Sends nothing anywhere.
#include "core/tools/provisioning/switch/switch_api.h"
#include "core/tools/provisioning/switch/switch_port_snapshot.h"
#include "core/tools/provisioning/switch/switch_session.h"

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
