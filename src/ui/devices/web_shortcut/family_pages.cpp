/*
 * Offers MainPage under its route as the one page of the web shortcut family.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/web_shortcut/main_page.h"

namespace kelzo::web_shortcut {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageWebShortcut"))};
}

} // namespace kelzo::web_shortcut
