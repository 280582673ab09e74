#include "core/devices/framework/family_descriptor.h"
#include "core/devices/kv661/demo_matrix.h"
#include "core/devices/kv661/device.h"
#include "core/devices/kv661/family.h"

// The KV-657 and KV-664 are KV-661s with more ports: the same device object,
// logged in by the dispatch, but not built by the user-lock editor.
namespace kelzo::kv657 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-657/664"),
                                             {QString(kv661::k657), QString(kv661::k664)},
                                             makeDevice<kv661::Device>,
                                             FamilyOffer::none,
                                             LoginRule::logIn,
                                             nullptr,
                                             kv661::DemoMatrix::make};
    return descriptor;
}

} // namespace kelzo::kv657
