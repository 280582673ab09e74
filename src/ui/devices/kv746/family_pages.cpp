#include "core/devices/kv746/family.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv746/main_page.h"

namespace kelzo::kv746 {

QList<FamilyPage> familyPages()
{
    // Both models open the same page; the record's model sizes it.
    const DevicePageBuilder build = [](AppContext &context, const DevicePageArguments &arguments) -> QWidget * {
        return new MainPage(servicesOf(context), arguments);
    };
    return {{QStringLiteral("/MainPageKV746"), build}, {QStringLiteral("/MainPageKV737"), build}};
}

} // namespace kelzo::kv746
