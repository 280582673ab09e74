/*
 * Sets up an icon button that hands its address to AvIpWebLink::open() on a click.
 */
#include "ui/tools/provisioning/results/av_ip_link_button.h"

#include "core/tools/provisioning/av_endpoint_web_urls.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/av_ip_web_link.h"
#include "ui/widgets/material_icon.h"

namespace kelzo::provisioning {

AvIpLinkButton::AvIpLinkButton(const QString &address, QWidget *parent) : QToolButton(parent), m_address(address)
{
    setObjectName(QStringLiteral("avIpLinkButton"));
    // Returning here leaves the button without icon, tooltip or click handler. The explicit hide()
    // keeps it hidden when its parent is shown.
    if (!AvEndpointWebUrls::isLaunchable(address)) {
        hide();
        setEnabled(false);
        return;
    }
    setIcon(materialIcon(QStringLiteral("open_in_new"), colorScheme().primary, 16));
    setIconSize(QSize(16, 16));
    setMinimumSize(28, 28);
    setAutoRaise(true);
    setButtonKind(this, ButtonKind::bare);
    setToolTip(QStringLiteral("Open http://") + address);
    // Reads the tooltip back, so it has to follow setToolTip().
    setAccessibleName(toolTip());
    connect(this, &QToolButton::clicked, this, [this] { AvIpWebLink::open(this, m_address); });
}

} // namespace kelzo::provisioning
