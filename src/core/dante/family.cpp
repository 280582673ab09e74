/*
 * Describes the Dante family to the device framework in one descriptor: its kind, device factory,
 * login rule, demo and needed service.
 */
#include "core/dante/family.h"

#include "core/dante/dante_demo_devices.h"
#include "core/dante/device.h"

namespace kelzo::dante {

const FamilyDescriptor &family()
{
    // Built on the first call; later calls return the same object.
    static const FamilyDescriptor descriptor{
        QStringLiteral("Dante"), {QString::fromLatin1(kDanteKind)}, makeDevice<Device>, FamilyOffer::none,
        LoginRule::logIn, nullptr, DanteDemoDevices::make, FamilyService::platform};
    return descriptor;
}

} // namespace kelzo::dante
