#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv634/main_page.h"

namespace kelzo::kv634 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV634"))};
}

} // namespace kelzo::kv634
