/*
 * Ties the device class and its demo splicer to one shared descriptor.
 */
#include "core/devices/kv717/family.h"

#include "core/devices/kv717/demo_splicer.h"
#include "core/devices/kv717/device.h"

namespace kelzo::kv717 {

const FamilyDescriptor &family()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const FamilyDescriptor descriptor{QStringLiteral("KV-717"), {QString(k717)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor, LoginRule::logIn, nullptr, DemoSplicer::make};
    return descriptor;
}

} // namespace kelzo::kv717
