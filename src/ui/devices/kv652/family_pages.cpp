/*
 * Opens the same MainPage for both routes, so KV-652 and KV-653 share one page.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv652/main_page.h"

namespace kelzo::kv652 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV652")), familyPage<MainPage>(QStringLiteral("/MainPageKV653"))};
}

} // namespace kelzo::kv652
