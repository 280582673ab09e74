/*
 * Offers MainPage as the single page of the family, under /MainPageKV649.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv649/main_page.h"

namespace kelzo::kv649 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV649"))};
}

} // namespace kelzo::kv649
