#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv641/main_page.h"

namespace kelzo::kv641 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV641"))};
}

} // namespace kelzo::kv641
