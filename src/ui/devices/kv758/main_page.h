#pragma once

// The KV-758's device page: the switch matrix page of its kind over the
// family's device.
#include "ui/devices/kinds/vlan_switch/switch_matrix_page.h"

namespace kelzo::kv758 {

using vlanswitch::portFilterLook;

class MainPage : public vlanswitch::SwitchMatrixPage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
};

} // namespace kelzo::kv758
