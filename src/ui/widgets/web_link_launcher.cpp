/*
 * Reads the address out of a record and hands it to the platform's URL opener, reporting failure
 * in a snackbar and through the return value. openDevice() relies on recordUrl() for validation,
 * so an unusable address stops before the opener is looked up.
 */
#include "ui/widgets/web_link_launcher.h"

#include "core/services/service_provider.h"
#include "core/remotes/web_link_data.h"
#include "core/streams/stream_url.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>

namespace kelzo {

std::optional<QUrl> WebLinkLauncher::recordUrl(const DeviceItem &record)
{
    return WebLinkData::parseWebUrl(WebLinkData::readWebUrlField(record));
}

bool WebLinkLauncher::openDevice(ServiceProvider &services, QWidget *context, const DeviceItem &record)
{
    const std::optional<QUrl> url = recordUrl(record);
    if (!url) {
        showNSnackbar(context, QStringLiteral("No web URL configured for this shortcut"));
        return false;
    }
    auto *opener = services.platform().get<UrlOpener>();
    // A missing opener and one that refuses the address end in the same message below.
    if (opener && opener->openUrl(url->toString()))
        return true;
    // The browser gets the full address; the log and the screen never show its password.
    const QString shown = streams::redactStreamUrl(url->toString());
    qWarning().noquote() << "Could not launch " + shown;
    showNSnackbar(context, QStringLiteral("Could not open ") + shown);
    return false;
}

} // namespace kelzo
