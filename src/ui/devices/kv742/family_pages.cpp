/*
 * Lists MainPage as the one page here, under the route "/MainPageKV742".
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv742/main_page.h"

namespace kelzo::kv742 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV742"))};
}

} // namespace kelzo::kv742
