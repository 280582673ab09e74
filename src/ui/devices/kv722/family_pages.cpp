/*
 * Lists MainPage as the one page here, under the route "/MainPageKV722".
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv722/main_page.h"

namespace kelzo::kv722 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV722"))};
}

} // namespace kelzo::kv722
