#include "core/remotes/web_link_data.h"

#include "core/common/json.h"
#include "core/common/value_helpers.h"

#include <QRegularExpression>

namespace kelzo {

QString WebLinkData::readWebUrlField(const DeviceItem &record)
{
    const QString stored = record.data.isSet() ? record.data.get() : QString();
    if (stored.trimmed().isEmpty())
        return QString();
    const Json data = Json::parse(stored.toStdString(), nullptr, false);
    if (!data.is_object() || !data.contains("webUrl") || !data["webUrl"].is_string())
        return QString();
    return data["webUrl"].get<QString>();
}

std::optional<QUrl> WebLinkData::parseWebUrl(const QString &text)
{
    QString address = text.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        // Another scheme is refused rather than read as a host named after it.
        static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
        if (otherScheme.match(address).hasMatch())
            return std::nullopt;
        address.prepend(QLatin1String("http://"));
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

QString WebLinkData::validateWebUrlField(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Required");
    if (!parseWebUrl(text))
        return QStringLiteral("Enter a valid http or https URL");
    return QString();
}

QString WebLinkData::encodeData(const QString &text)
{
    const std::optional<QUrl> url = parseWebUrl(text);
    return jsonEncode(Json{{"webUrl", url ? url->toString() : text.trimmed()}, {"openMode", "external"}});
}

} // namespace kelzo
