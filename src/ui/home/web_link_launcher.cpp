#include "ui/home/web_link_launcher.h"

#include "core/common/json.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>

namespace kelzo {

std::optional<QUrl> WebLinkLauncher::recordUrl(const DeviceItem &record)
{
    const QString stored = record.data.isSet() ? record.data.get() : QString();
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    const Json data = Json::parse(stored.toStdString(), nullptr, false);
    if (!data.is_object() || !data.contains("webUrl") || !data["webUrl"].is_string())
        return std::nullopt;
    QString text = data["webUrl"].get<QString>().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

bool WebLinkLauncher::openDevice(QWidget *context, const DeviceItem &record)
{
    const std::optional<QUrl> url = recordUrl(record);
    auto *opener = platformService<UrlOpener>();
    if (url && opener && opener->openUrl(url->toString()))
        return true;
    if (url)
        qWarning().noquote() << "Could not launch " + url->toString();
    showNSnackbar(context, QStringLiteral("No web URL configured for this shortcut"));
    return false;
}

} // namespace kelzo
