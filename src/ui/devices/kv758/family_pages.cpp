#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv758/main_page.h"

namespace kelzo::kv758 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV758"))};
}

} // namespace kelzo::kv758
