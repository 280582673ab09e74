/*
 * Registers MainPage under the route "/MainPageKV717" as the sole entry.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv717/main_page.h"

namespace kelzo::kv717 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV717"))};
}

} // namespace kelzo::kv717
