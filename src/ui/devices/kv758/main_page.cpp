#include "ui/devices/kv758/main_page.h"

#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv758/device.h"

namespace kelzo::kv758 {

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : SwitchMatrixPage(services, pageDevice<Device>(services, arguments), parent)
{
    setObjectName(QStringLiteral("kv758MainPage"));
}

} // namespace kelzo::kv758
