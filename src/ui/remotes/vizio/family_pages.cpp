/*
 * Lists the one route of this family with its page.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/remotes/vizio/main_page.h"

namespace kelzo::vizio {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageRemoteVizio"))};
}

} // namespace kelzo::vizio
