#pragma once

// The KV-759's device page: the switch matrix page of its kind over the
// family's device, which says where its lists, poll and save messages differ.
#include "ui/devices/kinds/vlan_switch/switch_matrix_page.h"

namespace kelzo::kv759 {

class MainPage : public vlanswitch::SwitchMatrixPage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
};

} // namespace kelzo::kv759
