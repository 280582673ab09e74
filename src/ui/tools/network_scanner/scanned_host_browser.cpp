#include "ui/tools/network_scanner/scanned_host_browser.h"

#include "core/app/app_context.h"
#include "core/tools/network_scanner/scanned_host_web_urls.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/widgets/message_bars.h"

#include <QPointer>
#include <QWidget>

namespace kelzo::scanner {

void ScannedHostBrowser::openPrimary(QWidget *context, AppContext &app, const ScannedHost &host)
{
    if (const auto uri = ScannedHostWebUrls::primaryFor(host))
        open(context, app, *uri);
}

void ScannedHostBrowser::open(QWidget *context, AppContext &app, const QString &uri)
{
    QPointer<QWidget> guard(context);
    UrlOpener *opener = app.platform().get<UrlOpener>();
    const bool opened = opener && opener->openUrl(uri);
    if (!opened && guard)
        showNSnackbar(guard, QStringLiteral("Could not open ") + uri);
}

} // namespace kelzo::scanner
