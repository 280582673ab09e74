#include "core/layout/family.h"

#include "core/layout/model/layout_device.h"

namespace kelzo::layout {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor = [] {
        FamilyDescriptor d{QStringLiteral("layout"),
                           {QString(kLayoutKind)},
                           makeDevice<Device>,
                           FamilyOffer::lockEditor | FamilyOffer::installerLock | FamilyOffer::layout,
                           LoginRule::logIn,
                           nullptr};
        // Layout records were written with this kind before layouts had their own.
        d.formerKinds = {QStringLiteral("10000")};
        return d;
    }();
    return descriptor;
}

} // namespace kelzo::layout
