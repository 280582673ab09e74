#include "core/devices/kv751/family.h"

#include "core/devices/kv751/demo_endpoints.h"
#include "core/devices/kv751/device.h"

namespace kelzo::kv751 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{
        QStringLiteral("KV-751"), {QString::fromLatin1(kKv751)}, makeDevice<Device>,
        FamilyOffer::LockEditor | FamilyOffer::InstallerLock | FamilyOffer::HubMember, LoginRule::LogIn, nullptr,
        DemoEndpoints::make};
    return descriptor;
}

} // namespace kelzo::kv751
