#include "core/remotes/tcl/family.h"

#include "core/remotes/tcl/device.h"

namespace kelzo::tcl {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("TCL and Google TV"),
                                             {QString(kTclKind), QString(kGoogleTvKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::hubMember,
                                             LoginRule::logIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::tcl
