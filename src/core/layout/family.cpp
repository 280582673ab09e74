#include "core/layout/family.h"

#include "core/layout/model/layout_device.h"

namespace kelzo::layout {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("layout"),
                                             {QString(kLayoutKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::LockEditor | FamilyOffer::InstallerLock,
                                             LoginRule::LogIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::layout
