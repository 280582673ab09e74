/*
 * Fills a titled page scaffold with two wrapped lines of advice, a link-style button that opens
 * the system settings, and a picture if one can be loaded. Everything is built once in the
 * constructor; the page arguments are not used.
 */
#include "ui/widgets/tip_network_page.h"

#include "core/app/app_context.h"
#include "platform/app_paths.h"
#include "ui/base/theme.h"
#include "ui/widgets/permissions.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo {

TipNetworkPage::TipNetworkPage(AppContext &context, const QVariantMap &, QWidget *parent)
    : PageScaffold(QStringLiteral("REMINDER"), parent)
{
    setObjectName(QStringLiteral("tipNetworkPage"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    for (const QString &line :
         {QStringLiteral("1. Ensure this device and the device you'd like to control are on the same LAN or Wi-Fi network."),
          QStringLiteral("2. Make sure the firewall lets 'Kelzo Control App' reach the local network.")}) {
        auto *label = new QLabel(line, body);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto *link = new QPushButton(QStringLiteral("(Settings > Network > Firewall)"), body);
    link->setObjectName(QStringLiteral("settingsLink"));
    link->setFlat(true);
    setButtonKind(link, ButtonKind::link);
    // The lambda holds the context by reference, so the context must outlive the page.
    connect(link, &QPushButton::clicked, this, [&context] { PermissionModal::openSystemSettings(context); });
    layout->addWidget(link, 0, Qt::AlignLeft);
    const QPixmap picture(context.paths().dataFile(QStringLiteral("source/images/tipnetwork.jpeg")));
    if (!picture.isNull()) {
        auto *image = new QLabel(body);
        // Shrinks wide pictures and never enlarges small ones: 600 pixels become 414, while 300
        // stay 300.
        image->setPixmap(picture.scaledToWidth(qMin(414, picture.width()), Qt::SmoothTransformation));
        image->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        layout->addWidget(image, 1);
    } else {
        // Without a picture the stretch takes the spare height and keeps the text at the top.
        layout->addStretch(1);
    }
    setBody(body);
}

} // namespace kelzo
