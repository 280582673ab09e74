#include "ui/devices/kv759/main_page.h"

#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv759/device.h"

namespace kelzo::kv759 {

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : SwitchMatrixPage(services, pageDevice<Device>(services, arguments), parent)
{
    setObjectName(QStringLiteral("kv759MainPage"));
}

} // namespace kelzo::kv759
