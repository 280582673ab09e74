/*
 * Opens an address in the browser or copies it to the clipboard, and reports to the user through a
 * snackbar on the calling widget.
 */
#include "ui/tools/provisioning/results/av_ip_web_link.h"

#include "core/app/app_context.h"
#include "core/tools/provisioning/av_endpoint_web_urls.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/navigator.h"
#include "ui/widgets/message_bars.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

namespace kelzo::provisioning {

namespace {

// Falls back to a navigator within the window when the context yields none. The result can be
// null, and the context must not be, as its window is read.
UrlOpener *openerFor(QWidget *context)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        navigator = Navigator::within(context->window());
    return navigator ? navigator->context().platform().get<UrlOpener>() : nullptr;
}

} // namespace

void AvIpWebLink::open(QWidget *context, const QString &address)
{
    const std::optional<QString> uri = AvEndpointWebUrls::httpUri(address);
    // An address without a URI ends here without a message; a missing opener or a failed launch
    // does show one.
    if (!uri || !context)
        return;
    UrlOpener *opener = openerFor(context);
    if (opener && opener->openUrl(*uri))
        return;
    if (context->isVisible())
        showNSnackbar(context, QStringLiteral("Could not open ") + *uri, kWizardMessageSeconds);
}

void AvIpWebLink::copyIp(QWidget *context, const QString &address)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(address);
    // The context is needed only for the message, so copying works without one.
    if (context && context->isVisible())
        showNSnackbar(context, QStringLiteral("Copied ") + address, 1);
}

} // namespace kelzo::provisioning
