/*
 * Lists the family's one page, MainPage, under its route /MainPageRemoteLg.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/remotes/lg/main_page.h"

namespace kelzo::lg {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageRemoteLg"))};
}

} // namespace kelzo::lg
