#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv638/main_page.h"

namespace kelzo::kv638 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV638"))};
}

} // namespace kelzo::kv638
