#include "core/devices/kv612/family.h"

#include "core/devices/kv612/demo_switch.h"
#include "core/devices/kv612/device.h"

namespace kelzo::kv612 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-612/613"),
                                             {QString(k612), QString(k613)},
                                             makeDevice<Device>,
                                             FamilyOffer::lockEditor,
                                             LoginRule::logIn,
                                             nullptr,
                                             DemoSwitch::make};
    return descriptor;
}

int portCountOf(const DeviceItem &record)
{
    return record.kvId.isSet() && record.kvId.get() == k612 ? 24 : 48;
}

} // namespace kelzo::kv612
