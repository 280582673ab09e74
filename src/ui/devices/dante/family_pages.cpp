#include "ui/devices/dante/main_page.h"
#include "ui/devices/framework/family_pages.h"

namespace kelzo::dante {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageRemoteDante"))};
}

} // namespace kelzo::dante
