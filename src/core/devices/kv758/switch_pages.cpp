#include "core/devices/kv758/switch_pages.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"


namespace kelzo::kv758 {

QString portTypeOfMode(const Json &mode)
{
    bool whole = mode.is_number_integer();
    int code = whole ? mode.get<int>() : -1;
    if (mode.is_string()) {
        code = QString::fromStdString(mode.get<std::string>()).trimmed().toInt(&whole);
    }
    if (whole && code == kInputMode)
        return QStringLiteral("Input");
    if (whole && code == kOutputMode)
        return QStringLiteral("Output");
    return QStringLiteral("Switch");
}

QString normalisedType(const QString &type)
{
    return type == QLatin1String("Mgmt") ? QStringLiteral("Switch") : type;
}

Json defaultMembership(int vlan, int mode)
{
    const std::string text = formatVlanString(vlan).toStdString();
    return Json{{"mode", mode}, {"adminVlans", text}, {"operVlans", text}};
}

Json defaultVlanPort(int mode, int pvid)
{
    return Json{{"mode", mode},         {"pvid", pvid},    {"accFrameType", 0},
                {"ingressFilter", true}, {"uplink", false}, {"tpid", "0x8100"}};
}

Json generatedSwitchPages(int portCount)
{
    // A 48-port layout: 23 inputs, 23 outputs, the last two ports for management.
    constexpr int inputs = kDefaultPortCount / 2 - 1;
    constexpr int outputs = kDefaultPortCount - 2 - inputs;
    Json membership = Json::array();
    Json panel = Json::array();
    Json vlanPorts = Json::array();
    Json portPorts = Json::array();
    for (int i = 0; i < portCount; ++i) {
        const bool input = i < inputs;
        const bool output = !input && i < inputs + outputs;
        membership.push_back(defaultMembership(input ? (i + 1) * 10 : 1));
        panel.push_back({{"autoNego", true}, {"linkup", true}});
        vlanPorts.push_back(defaultVlanPort(input ? kInputMode : output ? kOutputMode : kSwitchMode,
                                            input ? (i + 1) * 10 : 1));
        portPorts.push_back(vlanswitch::defaultPortSettings());
    }
    auto page = [](Json list) { return Json{{"data", {{"ports", std::move(list)}}}}; };
    Json pages = Json::object();
    pages[key(kMembershipPath)] = page(membership);
    pages[key(kPanelPath)] = page(panel);
    pages[key(kVlanPortPath)] = page(vlanPorts);
    pages[key(kPortPortPath)] = page(portPorts);
    pages[key(kAccountPath)] = vlanswitch::defaultSwitchAccounts();
    return pages;
}

int portCountOf(const Json &switchEntry)
{
    return vlanswitch::storedPortCount(switchEntry, kDefaultPortCount);
}

int switchOffset(const Json &switches, int switchId)
{
    return vlanswitch::switchOffset(switches, switchId, kDefaultPortCount);
}

QByteArray formInJson(const QByteArray &form)
{
    Json wrapped = Json::object();
    wrapped[form.toStdString()] = Json::object();
    return toJsonBytes(wrapped);
}

} // namespace kelzo::kv758
