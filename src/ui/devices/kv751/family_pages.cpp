/*
 * Offers the framework one page, the decoder's main page, under its route.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv751/main_page.h"

namespace kelzo::kv751 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV751"))};
}

} // namespace kelzo::kv751
