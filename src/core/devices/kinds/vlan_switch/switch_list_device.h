#pragma once

// What every matrix built from managed switches is, however it reaches
// them: a matrix device that routes, reboots and offers the port editor,
// keeps its switch list in its settings ("options" -> "switches") and
// derives the typed state the tabs read from what it keeps.
#include "core/common/json.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/kinds/vlan_switch/vlan_port_editing.h"

#include <QByteArray>

namespace kelzo::vlanswitch {

class SwitchListDevice : public MatrixDevice, public MatrixRouting, public Rebootable, public VlanPortEditing
{
    Q_OBJECT
public:
    using MatrixDevice::MatrixDevice;

    // The listed switches in stored order; an empty list when none is stored.
    const Json &switches() const;

protected:
    void viewOptionsChanged() override;
    // The typed state, from the settings and the port views.
    virtual MatrixState derive() const = 0;
    // A change made here: shown at once, and the next poll redraws.
    void localChange();
    // Tells the pages the switch list changed, when it did since they last heard.
    void announceSwitchList();

    // Set by init(); the first read runs it when nobody did.
    bool m_initialised = false;

private:
    QByteArray m_announcedSwitches;
};

} // namespace kelzo::vlanswitch
