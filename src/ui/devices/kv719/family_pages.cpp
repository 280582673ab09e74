/*
 * Lists the family's pages: MainPage alone, under its route.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv719/main_page.h"

namespace kelzo::kv719 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV719"))};
}

} // namespace kelzo::kv719
