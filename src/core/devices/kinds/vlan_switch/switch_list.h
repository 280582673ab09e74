#pragma once

// The switches a matrix built from managed switches spans, as Switch
// Management reads and writes them. The page edits copies and hands the new
// list over on save; the device keeps it and reads the new switches on its
// next poll.
#include "core/devices/kinds/vlan_switch/switch_entry.h"

#include <QList>
#include <QString>

namespace kelzo::vlanswitch {

class SwitchList
{
public:
    virtual ~SwitchList() = default;
    // The model a new switch gets, and the ports every switch is saved with.
    virtual QString switchModel() const = 0;
    virtual int switchPortCount() const = 0;
    // In stored order.
    virtual QList<SwitchEntry> switchEntries() const = 0;
    // Puts a new list in place: the data read from switch ids no longer
    // listed goes, and the ports are numbered anew.
    virtual void applySwitchEntries(const QList<SwitchEntry> &entries) = 0;
    // Whether any listed switch has an address the program can reach.
    virtual bool hasSwitchAddress() const = 0;
};

} // namespace kelzo::vlanswitch
