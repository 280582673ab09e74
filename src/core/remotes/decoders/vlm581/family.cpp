#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/decoders/device.h"

// The VLM-581 shares the decoder code; its kind is kept for setup and not
// offered in its catalog category.
namespace kelzo::vlm581 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("VLM-581"),
                                             {QString::fromLatin1(decoders::kVlm581)},
                                             makeDevice<decoders::Vlm581Device>,
                                             FamilyOffer::lockEditor | FamilyOffer::installerLock
                                                 | FamilyOffer::hubMember | FamilyOffer::unlisted,
                                             LoginRule::logIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::vlm581
