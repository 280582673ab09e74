/*
 * Binds both page paths to the same MainPage, so a change there affects both models.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv676/main_page.h"

namespace kelzo::kv676 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV676")), familyPage<MainPage>(QStringLiteral("/MainPageKV684"))};
}

} // namespace kelzo::kv676
