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

// How a switch's JSON reply is mended before it is read. The KV-759's pages
// write script object literals (single quotes, bare names, closing braces
// left off), read as any JSON value; the KV-758's write JSON that may lack
// its last closing brace (and carry trailing commas), read as an object.
enum class SwitchReplyForm { scriptLiteral, jsonShortOfOneBrace };
// The reply as the form reads it; a web page, or a reply that does not
// read, is an empty object.
Json decodeSwitchReply(const QString &body, SwitchReplyForm form);

// An int as it stands, decimal text parsed; nothing for anything else.
std::optional<int> switchIdFrom(const Json &value);

} // namespace kelzo::vlanswitch
