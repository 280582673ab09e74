#pragma once

// What the pages of a matrix built from managed switches that route by VLAN
// membership ask of its device, beyond routing (MatrixRouting), reboot
// (Rebootable) and its switch list: the port filter, switch ids in port
// labels, saving the switches' configuration, and its write queue. A family
// whose device offers it gets the kit's main page.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/port_filtering.h"
#include "core/devices/kinds/vlan_switch/switch_list.h"

#include <QCoro/QCoroTask>

namespace kelzo {
class CommandQueue;
}

namespace kelzo::vlanswitch {

// Where the pages of one family behave otherwise; the defaults are those of
// the switches that answer in CGI.
struct SwitchPagesRule
{
    // The Inputs and Outputs lists name the ports whose link is up, whatever
    // the port filter says; else the ports the filter shows, whatever their link.
    bool listsLinkedPorts = true;
    // The poll logs each change it finds in the settings.
    bool pollLogsChanges = true;
    // A failed save says "Failed to save configuration: " before the device's
    // reason; else the reason stands alone.
    bool saveReasonPrefixed = true;
};

class SwitchVlanMatrix : public SwitchList, public PortFiltering
{
public:
    ~SwitchVlanMatrix() override = default;

    // The settings, port map and lists from the record (or demo data).
    virtual void init() = 0;
    // Logs out of every switch; 1 when all went, 0 one refused, -1 one did not answer.
    virtual QCoro::Task<int> logout() = 0;
    // Where the switch writes wait their turn; nullptr for none.
    virtual CommandQueue *writeQueue() const = 0;

    // Port labels carry "S" + the switch id + "|" in front.
    virtual bool showsSwitchIds() const = 0;
    virtual void setShowSwitchIds(bool shown) = 0;

    // Has every switch store its running configuration.
    virtual QCoro::Task<Outcome> saveConfiguration() = 0;

    virtual SwitchPagesRule pagesRule() const { return {}; }
};

} // namespace kelzo::vlanswitch
