#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv645/main_page.h"

namespace kelzo::kv645 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV645"))};
}

} // namespace kelzo::kv645
