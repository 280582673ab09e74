/*
 * Offers a single page, the device's MainPage, at the path /MainPageKV627.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv627/main_page.h"

namespace kelzo::kv627 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV627"))};
}

} // namespace kelzo::kv627
