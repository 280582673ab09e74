#pragma once

// The descriptor of a family whose device is a SwitchMatrixDevice: it logs
// in to its switches, offers the installer's lock and its editor, and has a
// demo of its own.
#include "core/devices/framework/family_descriptor.h"

namespace kelzo::vlanswitch {

template <class Device, class Demo>
FamilyDescriptor switchMatrixFamily(QString name, QStringList kinds)
{
    return FamilyDescriptor{std::move(name),
                            std::move(kinds),
                            makeDevice<Device>,
                            FamilyOffer::lockEditor | FamilyOffer::installerLock,
                            LoginRule::logIn,
                            nullptr,
                            Demo::make};
}

} // namespace kelzo::vlanswitch
