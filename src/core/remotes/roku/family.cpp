/*
 * Describes the Roku family to the device framework in one descriptor, built on the first call and
 * shared by later ones. It ties the kind id to the device factory and to the factory of the pad
 * settings, which reads the settings service the descriptor asks for.
 */
#include "core/remotes/roku/family.h"

#include "core/remotes/roku/device.h"
#include "core/remotes/roku/roku_pad_settings.h"

namespace kelzo::roku {

namespace {

// The pad layout and pinned channels the Roku pages share.
std::unique_ptr<FamilyObject> makePadSettings(const FamilyServices &services)
{
    return std::make_unique<HeldObject<RokuPadSettings>>(services.settings());
}

} // namespace

const FamilyDescriptor &family()
{
    // The initializers are positional, so their order has to follow the fields of
    // FamilyDescriptor.
    static const FamilyDescriptor descriptor{QStringLiteral("Roku"),
                                             {QString(kKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::hubMember,
                                             LoginRule::logIn,
                                             nullptr,
                                             nullptr,
                                             FamilyService::settings,
                                             makePadSettings};
    return descriptor;
}

} // namespace kelzo::roku
