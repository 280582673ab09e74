#include "core/devices/kv746/family.h"

#include "core/devices/kv746/demo_audio_matrix.h"
#include "core/devices/kv746/device.h"

namespace kelzo::kv746 {

const FamilyDescriptor &family()
{
    // One device object serves both models; it takes its sizes from the record.
    static const FamilyDescriptor descriptor{QStringLiteral("KV-746/737"), {QString(k746), QString(k737)},
                                             makeDevice<Device>, FamilyOffer::lockEditor | FamilyOffer::installerLock,
                                             LoginRule::logIn, nullptr, DemoAudioMatrix::make};
    return descriptor;
}

} // namespace kelzo::kv746
