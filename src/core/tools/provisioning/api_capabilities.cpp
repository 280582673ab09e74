#include "core/tools/provisioning/api_capabilities.h"

#include "core/devices/fabric/switch_blocks.h"

#include <QHash>

namespace kelzo::provisioning {

namespace {

using A = ApiReadiness;

struct Capability {
    ApiReadiness readiness;
    QString reference;
};
using Table = QHash<QString, Capability>;

Capability at(const Table &table, const QString &operation, bool *found)
{
    const auto it = table.constFind(operation);
    *found = it != table.cend();
    return *found ? *it : Capability{A::missing, QString()};
}

Table switchTable(SwitchModel model)
{
    switch (model) {
    case SwitchModel::kv735:
        return {{"connect", {A::availableInApp, QStringLiteral("GET ") + fabric::kCgiName + QStringLiteral("?cmd=get&target=ports")}},
                {"getPortSnapshot", {A::availableInApp, QStringLiteral("GET ") + fabric::kCgiName + QStringLiteral("?cmd=get&target=ports|poe|vlan")}},
                {"setPortEnabled", {A::availableInApp, "Per-port debug VLAN PVID (3801+N); SSI L2 admin deferred"}},
                {"disablePorts", {A::availableInApp, "ensureVlan(debugN) + setPortAccessPvid per port"}},
                {"enablePort", {A::availableInApp, "access PVID management for provision window"}},
                {"enablePorts", {A::availableInApp, "Restore planned VLANs (access PVID)"}},
                {"setPortVlan", {A::availableInApp, "setInput/setPvid + setVlan commands map"}},
                {"ensureVlan", {A::availableInApp, "setVlan"}},
                {"setPortPoe", {A::availableInApp, "enPoePortCfg.do ssiPoePortAdminStatus=1|2 (cgi fallback)"}},
                {"saveToBoot", {A::availableInApp, "protected/enCurrentCfgFile.do?applyChanges=1"}},
                {"reboot", {A::availableInApp, "protected/enResetCfg.do?applyChanges=1"}}};
    case SwitchModel::kv736:
        return {{"connect", {A::availableInApp, "Same as KV-735"}},
                {"getPortSnapshot", {A::availableInApp, "Same as KV-735"}},
                {"setPortEnabled", {A::availableInApp, "Same as KV-735 (per-port debug VLAN)"}},
                {"disablePorts", {A::availableInApp, "Same as KV-735"}},
                {"enablePort", {A::availableInApp, "Same as KV-735"}},
                {"enablePorts", {A::availableInApp, "Same as KV-735"}},
                {"setPortVlan", {A::availableInApp, "setInput/setPvid + setVlan"}},
                {"ensureVlan", {A::availableInApp, "setVlan"}},
                {"setPortPoe", {A::availableInApp, "Same as KV-735"}},
                {"saveToBoot", {A::availableInApp, "enCurrentCfgFile.do"}},
                {"reboot", {A::availableInApp, "enResetCfg.do"}}};
    case SwitchModel::kv652:
        return {{"connect", {A::availableInApp, "POST /en/login_cookie.htm"}},
                {"getPortSnapshot", {A::partial, "poe_summary + vlan.cgi scrape"}},
                {"setPortEnabled", {A::missing, "No port admin CGI; batchSetPoe only"}},
                {"disablePorts", {A::missing, "Batch isolate — likely batchSetPoe or port mask CGI"}},
                {"enablePort", {A::missing, "Single port up for provisioning step"}},
                {"enablePorts", {A::missing, "Batch restore after run"}},
                {"setPortVlan", {A::partial, "vlan_modify.cgi PortMask — routing model"}},
                {"ensureVlan", {A::partial, "clientcookie/vlan_create.cgi"}},
                {"saveToBoot", {A::partial, "POST /en/save_config.cgi (main_page lifecycle only)"}},
                {"reboot", {A::availableInApp, "POST /en/reset.asp act=warm"}}};
    case SwitchModel::kv653:
        return {{"connect", {A::availableInApp, "Same as KV-652"}},
                {"getPortSnapshot", {A::partial, "Same as KV-652"}},
                {"setPortEnabled", {A::missing, "No port admin CGI"}},
                {"disablePorts", {A::missing, "Batch isolate — TBD on hardware"}},
                {"enablePort", {A::missing, "Single port up for provisioning step"}},
                {"enablePorts", {A::missing, "Batch restore after run"}},
                {"setPortVlan", {A::partial, "vlan_modify.cgi PortMask"}},
                {"ensureVlan", {A::partial, "vlan_create.cgi"}},
                {"saveToBoot", {A::partial, "save_config.cgi"}},
                {"reboot", {A::availableInApp, "reset.asp"}}};
    case SwitchModel::kv612:
        return {{"connect", {A::availableInApp, "RSA login home_loginAuth"}},
                {"getPortSnapshot", {A::missing, "panel_info link only — not L2"}},
                {"setPortEnabled", {A::missing, "Not in app — HDMI matrix only"}},
                {"disablePorts", {A::missing, "Not in app"}},
                {"enablePort", {A::missing, "Not in app"}},
                {"enablePorts", {A::missing, "Not in app"}},
                {"setPortVlan", {A::missing, "port_hdmiportVlan is matrix routing, not 802.1Q"}},
                {"ensureVlan", {A::missing, "Not in app"}},
                {"saveToBoot", {A::missing, "Not in app"}},
                {"reboot", {A::availableInApp, "POST sys_reboot"}}};
    case SwitchModel::kv613:
        return {{"connect", {A::availableInApp, "Same as KV-612 (48-port init)"}},
                {"getPortSnapshot", {A::missing, "Same — no L2 snapshot"}},
                {"setPortEnabled", {A::missing, "Not in app"}},
                {"disablePorts", {A::missing, "Not in app"}},
                {"enablePort", {A::missing, "Not in app"}},
                {"enablePorts", {A::missing, "Not in app"}},
                {"setPortVlan", {A::missing, "Not in app"}},
                {"ensureVlan", {A::missing, "Not in app"}},
                {"saveToBoot", {A::missing, "Not in app"}},
                {"reboot", {A::availableInApp, "sys_reboot"}}};
    }
    return {};
}

Table endpointTable(EndpointModel model)
{
    switch (model) {
    case EndpointModel::kv627:
        return {{"detect", {A::availableInApp, "telnet get_static_ip + get_mac_address"}},
                {"setStaticIp", {A::partial, "telnet set_static_ip + set_dhcp off + reboot + poll"}},
                {"setMac", {A::partial, "No-op — factory MAC per unit"}},
                {"setMulticastGroup", {A::availableInApp, "telnet set_group_id (encoder)"}},
                {"reboot", {A::availableInApp, "telnet reboot — after LAN apply in provisioner"}},
                {"factoryReset", {A::partial, "telnet factory_reset"}},
                {"verify", {A::partial, "telnet getters at assigned IP"}}};
    case EndpointModel::kv628:
        return {{"detect", {A::availableInApp, "Same as KV-627 (kvIdAlt 628)"}},
                {"setStaticIp", {A::partial, "Same as KV-627"}},
                {"setMac", {A::partial, "No-op — factory MAC per unit"}},
                {"setMulticastGroup", {A::availableInApp, "N/A (decoder)"}},
                {"reboot", {A::availableInApp, "Same as KV-627"}},
                {"factoryReset", {A::partial, "Same as KV-627"}},
                {"verify", {A::partial, "Same as KV-627"}}};
    case EndpointModel::kv604:
        return {{"detect", {A::availableInApp, "HTTP GET lanset.htm"}},
                {"setStaticIp", {A::availableInApp, "POST /tgi/lanset.tgi + poll"}},
                {"setMac", {A::availableInApp, "Same lanset POST (batched in provisioner)"}},
                {"setMulticastGroup", {A::missing, "N/A"}},
                {"reboot", {A::availableInApp, "No-op after lanset apply; else POST restart.tgi"}},
                {"factoryReset", {A::partial, "POST /tgi/defaultconfig.tgi"}},
                {"verify", {A::availableInApp, "GET lanset.htm at assigned IP"}}};
    case EndpointModel::kv605:
        return {{"detect", {A::availableInApp, "Same as RO-604"}},
                {"setStaticIp", {A::availableInApp, "Same as RO-604"}},
                {"setMac", {A::availableInApp, "Same as RO-604"}},
                {"setMulticastGroup", {A::missing, "N/A"}},
                {"reboot", {A::availableInApp, "Same as RO-604"}},
                {"factoryReset", {A::partial, "Same as RO-604"}},
                {"verify", {A::availableInApp, "Same as RO-604"}}};
    case EndpointModel::kv763:
        return {{"detect", {A::availableInApp, "UDP scan on 230.0.0.15 (channel id / mac)"}},
                {"setStaticIp", {A::availableInApp, "zuZe config allocate (mcast 230.0.0.15:13003 or unicast); no spoof"}},
                {"setMac", {A::partial, "No-op — zuZe channel id unique per unit"}},
                {"setMulticastGroup", {A::missing, "N/A for IP694 provision"}},
                {"reboot", {A::partial, "No-op — allocate does not require reboot"}},
                {"factoryReset", {A::missing, "Not implemented over decoder-direct zuZe"}},
                {"verify", {A::availableInApp, "ICMP ping at assigned IP + session channel match"}}};
    default: {
        // The lines that cannot be provisioned yet.
        const QString detect = QStringLiteral("TBD — %1 (%2)")
                                   .arg(EndpointModelExt::modelName(model), enumName(model)) +
                               (model == EndpointModel::kv713 ? QStringLiteral("; stub throws KelzoException") : QString());
        Table table;
        table.insert(QStringLiteral("detect"), {A::missing, detect});
        for (const char *op : {"setStaticIp", "setMac", "setMulticastGroup", "reboot", "factoryReset", "verify"})
            table.insert(QString::fromLatin1(op), {A::missing, QStringLiteral("TBD")});
        return table;
    }
    }
}

} // namespace

ApiReadiness SwitchApiCapabilities::readiness(SwitchModel model, const QString &operation)
{
    bool found = false;
    return at(switchTable(model), operation, &found).readiness;
}

std::optional<QString> SwitchApiCapabilities::appReference(SwitchModel model, const QString &operation)
{
    bool found = false;
    const Capability c = at(switchTable(model), operation, &found);
    return found ? std::optional<QString>(c.reference) : std::nullopt;
}

ApiReadiness EndpointApiCapabilities::readiness(EndpointModel model, const QString &operation)
{
    bool found = false;
    return at(endpointTable(model), operation, &found).readiness;
}

std::optional<QString> EndpointApiCapabilities::appReference(EndpointModel model, const QString &operation)
{
    bool found = false;
    const Capability c = at(endpointTable(model), operation, &found);
    return found ? std::optional<QString>(c.reference) : std::nullopt;
}

} // namespace kelzo::provisioning
