#include "ui/devices/kv638/status_tab.h"

#include "core/devices/kv638/device.h"

namespace kelzo::kv638 {

StatusTab::StatusTab(Device *device, QWidget *parent) : RoutedStatusTab(device, device->outputCount(), 24, parent)
{
    setObjectName(QStringLiteral("kv638StatusTab"));
}

} // namespace kelzo::kv638
