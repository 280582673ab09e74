#include "ui/devices/kv633/status_tab.h"

#include "core/devices/kv633/device.h"

namespace kelzo::kv633 {

StatusTab::StatusTab(Device *device, QWidget *parent) : RoutedStatusTab(device, kPorts, 24, parent)
{
    setObjectName(QStringLiteral("kv633StatusTab"));
}

} // namespace kelzo::kv633
