#pragma once

// The VLAN text the switches' membership pages write ("30UP": VLAN 30,
// untagged, PVID) and the switch ids their stored lists carry.
#include "core/common/json.h"

#include <QString>
#include <optional>

namespace kelzo::vlanswitch {

// VLAN 1 means unrouted; 4095 is reserved by the switches.
inline constexpr int kMinVlan = 2;
inline constexpr int kMaxVlan = 4094;
inline bool vlanInRange(qint64 vlan)
{
    return vlan >= kMinVlan && vlan <= kMaxVlan;
}

struct VlanText
{
    int vlanId = 1;
    bool tagged = false;
    bool pvid = false;
};
// "30UP": VLAN 30, untagged, PVID. No leading digits reads as VLAN 1.
VlanText parseVlanString(const QString &text);
// The VLAN as an untagged PVID member: "30UP".
QString formatVlanString(int vlan);

// A reply that is a web page (the switch's login or error page) rather than
// the JSON a page read asks for.
bool isHtmlPage(const QString &text);

// An int as it stands, decimal text parsed; nothing for anything else.
std::optional<int> switchIdFrom(const Json &value);

} // namespace kelzo::vlanswitch
