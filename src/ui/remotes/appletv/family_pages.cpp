/*
 * Returns the one Apple TV page together with its route name.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/remotes/appletv/main_page.h"

namespace kelzo::appletv {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageRemoteAppleTv"))};
}

} // namespace kelzo::appletv
