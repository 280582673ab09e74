#include "core/remotes/web_shortcut/family.h"

#include "core/remotes/web_shortcut/device.h"

namespace kelzo::web_shortcut {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("Web shortcut"),
                                             {QString(kWebLink)},
                                             makeDevice<Device>,
                                             FamilyOffer::webLink,
                                             LoginRule::logIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::web_shortcut
