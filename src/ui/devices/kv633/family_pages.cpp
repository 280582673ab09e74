#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv633/main_page.h"

namespace kelzo::kv633 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV633"))};
}

} // namespace kelzo::kv633
