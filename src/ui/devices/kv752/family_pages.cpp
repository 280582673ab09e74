/*
 * Lists MainPage as the family's one page, under its route name.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv752/main_page.h"

namespace kelzo::kv752 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV752"))};
}

} // namespace kelzo::kv752
