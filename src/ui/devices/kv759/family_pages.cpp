#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv759/main_page.h"

namespace kelzo::kv759 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV759"))};
}

} // namespace kelzo::kv759
