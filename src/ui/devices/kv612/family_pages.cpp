#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv612/main_page.h"

namespace kelzo::kv612 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV612")), familyPage<MainPage>(QStringLiteral("/MainPageKV613"))};
}

} // namespace kelzo::kv612
