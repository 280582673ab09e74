#include "ui/home/web_link_launcher.h"

#include "core/app/app_context.h"
#include "core/remotes/web_link_data.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>

namespace kelzo {

std::optional<QUrl> WebLinkLauncher::recordUrl(const DeviceItem &record)
{
    return WebLinkData::parseWebUrl(WebLinkData::readWebUrlField(record));
}

bool WebLinkLauncher::openDevice(AppContext &appContext, QWidget *context, const DeviceItem &record)
{
    const std::optional<QUrl> url = recordUrl(record);
    auto *opener = appContext.platform().get<UrlOpener>();
    if (url && opener && opener->openUrl(url->toString()))
        return true;
    if (url)
        qWarning().noquote() << "Could not launch " + url->toString();
    showNSnackbar(context, QStringLiteral("No web URL configured for this shortcut"));
    return false;
}

} // namespace kelzo
