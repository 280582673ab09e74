/*
 * Describes the single-kind decoder family to the device framework; the descriptor is built on the
 * first call, and later calls return a reference to that same object.
 */
#include "core/remotes/decoders/family.h"

#include "core/remotes/decoders/device.h"

namespace kelzo::decoders {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("VLM-4417"),
                                             {QString::fromLatin1(kVlm4417)},
                                             makeDevice<Vlm4417Device>,
                                             FamilyOffer::lockEditor | FamilyOffer::installerLock
                                                 | FamilyOffer::hubMember,
                                             LoginRule::logIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::decoders
