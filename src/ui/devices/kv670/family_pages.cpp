/*
 * Ties the family's single page type, MainPage, to its route.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv670/main_page.h"

namespace kelzo::kv670 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV670"))};
}

} // namespace kelzo::kv670
