#include "core/tools/provisioning/av_endpoint_web_urls.h"

#include <QStringList>

namespace kelzo::provisioning {

namespace {

const QString kOctets = QStringLiteral("(?:(?:25[0-5]|2[0-4]\\d|[01]?\\d\\d?)\\.){3}(?:25[0-5]|2[0-4]\\d|[01]?\\d\\d?)");

} // namespace

QRegularExpression AvEndpointWebUrls::ipv4()
{
    // Anchored at both ends: "$" would also match before a final line break.
    return QRegularExpression(QRegularExpression::anchoredPattern(kOctets));
}

QRegularExpression AvEndpointWebUrls::ipv4InText()
{
    return QRegularExpression(kOctets);
}

bool AvEndpointWebUrls::isLaunchable(const QString &text)
{
    if (text.isEmpty() || !ipv4().match(text).hasMatch())
        return false;
    for (const QString &octet : text.split(QLatin1Char('.')))
        if (octet.size() > 1 && octet.startsWith(QLatin1Char('0')))
            return false;
    return true;
}

std::optional<QString> AvEndpointWebUrls::httpUri(const QString &text)
{
    if (!isLaunchable(text))
        return std::nullopt;
    return QStringLiteral("http://") + text;
}

} // namespace kelzo::provisioning
