#include "ui/devices/framework/family_pages.h"
#include "ui/remotes/roku/main_page.h"

namespace kelzo::roku {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageRemoteRoku"))};
}

} // namespace kelzo::roku
