/*
 * Builds the settings blocks of one switch as JSON objects keyed by the read paths, the shape that
 * portListOf reads. The port loops collect records made by portRecord, and block() puts the list
 * beside the management VLAN; the placeholder adds power and flow lists on top. Nothing is kept
 * between calls, and each builder returns a fresh object.
 */
#include "core/devices/fabric/switch_blocks.h"

#include "core/common/json_read.h"
#include "core/devices/fabric/switch_models.h"

#include <algorithm>

namespace kelzo::fabric {

namespace {

Json portRecord(int number, const QString &alias, const char *mode, qint64 pvid)
{
    return Json{{"portNumber", number}, {"portAlias", alias.toStdString()}, {"mode", mode},
                {"pvid", pvid},         {"jumboFrameSize", 9000},          {"taggedVlanIds", Json::array()}};
}

Json managementVlans()
{
    return Json{{"vlans", Json::array({Json{{"vlanId", 1},
                                             {"vlanAlias", "Management"},
                                             {"untaggedMembers", Json::array()},
                                             {"taggedMembers", Json::array()}}})}};
}

Json block(Json records)
{
    Json made = Json::object();
    made[kPortsPath.toStdString()] = Json{{"ports", std::move(records)}};
    made[kVlanPath.toStdString()] = managementVlans();
    return made;
}

} // namespace

// Both lists exist but are empty, so portListOf returns a list without ports for this block, not
// nullptr.
Json emptySwitchBlock()
{
    Json made = Json::object();
    made[kPortsPath.toStdString()] = Json{{"ports", Json::array()}};
    made[kVlanPath.toStdString()] = Json{{"vlans", Json::array()}};
    return made;
}

Json buildDemoSwitchSettings(int portCount, int switchId)
{
    // Below 4 ports the management loop would start at port 0 or lower, as 3 - 3 = 0.
    portCount = std::clamp(portCount, 4, maxSwitchPorts());
    const int n = (portCount - 4) / 2;
    // Any int may be an id: the VLANs are counted wide enough for all of them.
    const qint64 base = (qint64(switchId) - 1) * 100;
    Json records = Json::array();
    for (int k = 1; k <= n; ++k)
        records.push_back(portRecord(k, QString(), "access", base + k + 1));
    // Output n + k takes the VLAN of input k. For 28 ports on switch 2, n is 12 and base is 100:
    // ports 1 and 13 share VLAN 102, ports 12 and 24 share 113.
    for (int k = 1; k <= n; ++k)
        records.push_back(portRecord(n + k, QString(), "hybrid", base + k + 1));
    for (int port = portCount - 3; port <= portCount; ++port)
        records.push_back(portRecord(port, QString(), "access", 1));
    return block(std::move(records));
}

Json placeholderSwitchBlock()
{
    Json records = Json::array();
    Json poe = Json::array();
    Json flow = Json::array();
    for (int port = 1; port <= 24; ++port) {
        const QString alias = port <= 11   ? QStringLiteral("Input%1").arg(port)
                              : port <= 22 ? QStringLiteral("Output%1").arg(port - 11)
                                           : QStringLiteral("Management%1").arg(port - 22);
        // Port 12 gets 12 - 10 = 2, the VLAN of port 1, and port 22 gets 12, that of port 11;
        // ports 23 and 24 stay on VLAN 1.
        const int pvid = port <= 11 ? port + 1 : port <= 22 ? port - 10 : 1;
        records.push_back(portRecord(port, alias, port >= 12 && port <= 22 ? "hybrid" : "access", pvid));
        poe.push_back({{"portNumber", port}, {"portAlias", alias.toStdString()}, {"currentWatts", 0.0},
                       {"maxWatts", 30.0}, {"enabled", true}});
        flow.push_back({{"portNumber", port}, {"portAlias", alias.toStdString()}, {"currentTxKbps", 0},
                        {"currentRxKbps", 0}});
    }
    Json made = block(std::move(records));
    made[kPoePath.toStdString()] = Json{{"poe", std::move(poe)}};
    made[kFlowPath.toStdString()] = Json{{"flow", std::move(flow)}};
    return made;
}

// The pointer refers into the block, so it holds only while the block lives and is not changed.
const Json *portListOf(const Json &block)
{
    const Json &list = json::at(block, {kPortsPath.toStdString(), "ports"});
    return list.is_array() ? &list : nullptr;
}

} // namespace kelzo::fabric
