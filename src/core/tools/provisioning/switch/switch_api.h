#pragma once

// The provisioning engine's one interface to a job's managed switch: connect,
// read the ports, isolate and open ports, move a port to a VLAN, make sure a
// VLAN exists, save to boot. One implementation per switch family; each
// writes what it changed into the job's switch mutation log.
#include "core/tools/provisioning/provisioning_models.h"
#include "core/tools/provisioning/switch/switch_connection_config.h"
#include "core/tools/provisioning/switch/switch_port_snapshot.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

namespace kelzo {
class HttpService;
}

namespace kelzo::provisioning {

class SwitchMutationLog;

// A live run changes the switch; a preview only writes into the log what a
// run would change, and the families that cannot be driven yet serve only it.
enum class SwitchDrive { live, preview };

class SwitchApi
{
public:
    // Isolation VLANs are 3800 + port, defined for these ports only.
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 52;
    static constexpr int kIsolationVlanBase = 3800;

    virtual ~SwitchApi() = default;

    // Operations while not connected throw "Switch not connected" before
    // anything is sent or logged. A port outside 1–52 is refused before any
    // request: a list holding one changes nothing.
    virtual QCoro::Task<> connect(SwitchConnectionConfig config) = 0;
    virtual QCoro::Task<SwitchPortSnapshot> getPortSnapshot() = 0;
    // False isolates the port; true opens it as enablePort does.
    virtual QCoro::Task<> setPortEnabled(int port, bool enabled) = 0;
    virtual QCoro::Task<> disablePorts(QList<int> ports) = 0;
    // Opens the port on VLAN 1, whatever is planned for it.
    virtual QCoro::Task<> enablePort(int port) = 0;
    // Opens the ports on their planned VLANs.
    virtual QCoro::Task<> enablePorts(QList<int> ports) = 0;
    virtual QCoro::Task<> setPortVlan(int port, int vlan) = 0;
    virtual QCoro::Task<> ensureVlan(int vlan) = 0;
    virtual QCoro::Task<> saveToBoot() = 0;
    virtual QCoro::Task<> disconnect() = 0;

    // The log and the HTTP service outlive the API and its operations.
    static std::unique_ptr<SwitchApi> forModel(SwitchModel model, SwitchMutationLog &log, HttpService &http,
                                               SwitchDrive drive);

    // Throws KelzoException ("Invalid port N: expected 1–52") for the first port outside the range.
    static void checkPorts(const QList<int> &ports);
    static QString joinPorts(const QList<int> &ports);
};

} // namespace kelzo::provisioning
