#pragma once

// What the pages of a matrix built from managed switches ask of its device,
// beyond routing (MatrixRouting) and reboot (Rebootable): the port filter,
// the list of switches the matrix spans, switch ids in port labels, saving
// the switches' configuration, and its sessions and write queue. A family
// whose switches route by VLAN membership derives from it, and its pages are
// the ones of ui/devices/kv758.
#include "core/common/json.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/port_filtering.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace kelzo {
class CommandQueue;
}

namespace kelzo::kv758 {

class SwitchVlanMatrix : public PortFiltering
{
public:
    ~SwitchVlanMatrix() override = default;

    // The settings, port map and lists from the record (or demo data).
    virtual void init() = 0;
    // Logs out of every switch; 1 when all went, 0 one refused, -1 one did not answer.
    virtual QCoro::Task<int> logout() = 0;
    // Where the switch writes wait their turn; nullptr for none.
    virtual CommandQueue *writeQueue() const = 0;

    // The model a new switch gets and the ports it has.
    virtual QString switchModel() const = 0;
    virtual int switchPortCount() const = 0;
    // Copies of the stored switch entries ("switchId", "alias", "ipaddr",
    // "model", "portCount" and whatever else they carry), in stored order.
    virtual QList<Json> switchEntries() const = 0;
    // Puts a new switch list in place: the data read from switch ids no
    // longer listed goes, and the ports are numbered anew.
    virtual void applySwitchEntries(const QList<Json> &entries) = 0;
    // Whether any listed switch has an address the program can reach.
    virtual bool hasSwitchAddress() const = 0;

    // Port labels carry "S" + the switch id + "|" in front.
    virtual bool showsSwitchIds() const = 0;
    virtual void setShowSwitchIds(bool shown) = 0;

    // Has every switch store its running configuration.
    virtual QCoro::Task<Outcome> saveConfiguration() = 0;
};

} // namespace kelzo::kv758
