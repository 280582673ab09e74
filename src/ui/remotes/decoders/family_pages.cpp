/*
 * Ties both decoder routes to one page class, each with its own model kind.
 */
#include "core/remotes/decoders/device.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/remotes/decoders/main_page.h"

namespace kelzo::decoders {

QList<FamilyPage> familyPages()
{
    // The inner lambda keeps the pointer and not the text, so a kind passed here must outlive the
    // returned list.
    const auto pageOf = [](const char *kind) {
        return [kind](AppContext &context, const DevicePageArguments &arguments) -> QWidget * {
            return new VlmDecoderMainPage(servicesOf(context), arguments, QString::fromLatin1(kind));
        };
    };
    return {{QStringLiteral("/MainPageRemoteVlm4417"), pageOf(kVlm4417)},
            {QStringLiteral("/MainPageRemoteVlm581"), pageOf(kVlm581)}};
}

} // namespace kelzo::decoders
