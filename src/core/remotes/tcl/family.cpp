#include "core/remotes/tcl/family.h"

#include "core/remotes/tcl/device.h"

namespace kelzo::tcl {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("TCL and Google TV"),
                                             {QStringLiteral("-14"), QStringLiteral("-16")},
                                             makeDevice<Device>,
                                             FamilyOffer::HubMember,
                                             LoginRule::LogIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::tcl
