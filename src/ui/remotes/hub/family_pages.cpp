#include "ui/devices/framework/family_pages.h"
#include "ui/remotes/hub/main_page.h"

namespace kelzo::hub {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageRemoteHub"))};
}

} // namespace kelzo::hub
