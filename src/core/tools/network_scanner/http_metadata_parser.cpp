#include "core/tools/network_scanner/http_metadata_parser.h"

#include <QRegularExpression>

namespace kelzo::scanner {

std::optional<QString> HttpMetadataParser::parseTitle(const QString &html)
{
    static const QRegularExpression title(QStringLiteral("<title[^>]*>([^<]*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = title.match(html);
    if (!match.hasMatch())
        return std::nullopt;
    QString text = match.captured(1).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    return text;
}

} // namespace kelzo::scanner
