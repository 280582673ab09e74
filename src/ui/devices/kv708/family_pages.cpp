/*
 * Maps the route of each model to a builder that opens the shared MainPage with that model's type
 * id.
 */
#include "core/devices/kv708/family.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kv708/main_page.h"

namespace kelzo::kv708 {

QList<FamilyPage> familyPages()
{
    // The builder keeps only the pointer, so the string must outlive it.
    const auto model = [](const char *typeId) -> DevicePageBuilder {
        return [typeId](AppContext &context, const DevicePageArguments &arguments) -> QWidget * {
            return new MainPage(servicesOf(context), arguments, QString::fromLatin1(typeId));
        };
    };
    return {{QStringLiteral("/MainPageKV708"), model(k708)}, {QStringLiteral("/MainPageKV709"), model(k709)}};
}

} // namespace kelzo::kv708
