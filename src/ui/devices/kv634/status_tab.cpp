#include "ui/devices/kv634/status_tab.h"

#include "core/devices/kv634/device.h"

namespace kelzo::kv634 {

StatusTab::StatusTab(Device *device, QWidget *parent) : RoutedStatusTab(device, kPorts, 30, parent)
{
    setObjectName(QStringLiteral("kv634StatusTab"));
}

} // namespace kelzo::kv634
