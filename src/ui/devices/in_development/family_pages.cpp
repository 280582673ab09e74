/*
 * Lists the single page of this family, tying its route to `MainPage`.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/in_development/main_page.h"

namespace kelzo::in_development {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageinDevelopment"))};
}

} // namespace kelzo::in_development
