/*
 * Maps the one Samsung remote route to the page that serves it.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/remotes/samsung/main_page.h"

namespace kelzo::samsung {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageRemoteSamsung"))};
}

} // namespace kelzo::samsung
