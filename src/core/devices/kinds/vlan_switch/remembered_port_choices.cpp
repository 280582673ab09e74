#include "core/devices/kinds/vlan_switch/remembered_port_choices.h"

#include "core/common/json_read.h"

namespace kelzo::vlanswitch {

RememberedPortChoices::RememberedPortChoices(const Json &ports)
{
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        if (json::hasValue(it.value(), "show"))
            m_show.insert(it.key(), it.value()["show"]);
        if (json::hasValue(it.value(), "streamUrl"))
            m_stream.insert(it.key(), it.value()["streamUrl"]);
        if (json::hasValue(it.value(), "input"))
            m_input.insert(it.key(), it.value()["input"]);
    }
}

void RememberedPortChoices::restoreInto(Json &port, const std::string &key, const Json &portConfig) const
{
    if (m_show.contains(key))
        port["show"] = m_show.value(key);
    else if (json::hasValue(json::at(portConfig, {key}), "show"))
        port["show"] = portConfig[key]["show"];
    else
        port["show"] = true;
    if (m_stream.contains(key))
        port["streamUrl"] = m_stream.value(key);
}

Json RememberedPortChoices::input(const std::string &key) const
{
    return m_input.value(key);
}

} // namespace kelzo::vlanswitch
