/*
 * Lists one MainPage under three page names, so the three models share the same page class and
 * code.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv661/main_page.h"

namespace kelzo::kv661 {

QList<FamilyPage> familyPages()
{
    return {familyPage<MainPage>(QStringLiteral("/MainPageKV661")), familyPage<MainPage>(QStringLiteral("/MainPageKV657")),
            familyPage<MainPage>(QStringLiteral("/MainPageKV664"))};
}

} // namespace kelzo::kv661
