#include "ui/devices/fabric/main_page.h"
#include "ui/devices/framework/family_pages.h"

namespace kelzo::fabric {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV735")), familyPage<MainPage>(QStringLiteral("/MainPageKV736"))};
}

} // namespace kelzo::fabric
