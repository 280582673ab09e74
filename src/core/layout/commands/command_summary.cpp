#include "core/layout/commands/command_summary.h"

#include "core/layout/model/layout_errors.h"

#include <QStringList>
#include <QUrl>

namespace kelzo::layout {

QString commandProtocolLabel(const LayoutCommand &command)
{
    QString label = protocolName(command.protocol).toUpper();
    if (command.protocol == Protocol::http && command.httpMethod)
        label += QStringLiteral(" (") + httpMethodName(*command.httpMethod).toUpper() + QLatin1Char(')');
    return label;
}

QString formatTargetAndPort(const std::optional<QString> &target, const std::optional<qint64> &port)
{
    if (!target && !port)
        return QString();
    if (!port)
        return *target;
    if (!target)
        return QLatin1Char(':') + QString::number(*port);
    QUrl url(*target, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() && *port >= 0 && *port <= 65535) {
        const QString scheme = url.scheme().toLower();
        // The scheme's own port is no explicit port.
        const bool schemeDefault = (scheme == QLatin1String("http") && *port == 80)
                                   || (scheme == QLatin1String("https") && *port == 443);
        url.setPort(schemeDefault ? -1 : int(*port));
        return url.toString();
    }
    return *target + QLatin1Char(':') + QString::number(*port);
}

QString getPayloadPreview(const LayoutCommand &command)
{
    QString text;
    if (command.payloadString && !command.payloadString->isEmpty()) {
        text = *command.payloadString;
    } else {
        try {
            text = LayoutCommand::hexToString(command.payload);
        } catch (const LayoutFormatError &) {
            text = command.payload;
        }
    }
    if (text.size() <= 50)
        return text;
    return text.left(50) + QStringLiteral("...");
}

QString commandOneLineSummary(const LayoutCommand &command)
{
    QStringList parts{commandProtocolLabel(command)};
    if (command.target || command.port)
        parts << formatTargetAndPort(command.target, command.port);
    const QString preview = getPayloadPreview(command);
    if (!preview.isEmpty())
        parts << (preview.size() > 36 ? preview.left(36) + QStringLiteral("…") : preview);
    return parts.join(QStringLiteral(" · "));
}

QString normalizedSearchQuery(const QString &filterText)
{
    return filterText.trimmed().toLower();
}

bool commandPassesNameFilter(const LayoutCommand &command, const QString &query)
{
    return query.isEmpty() || command.name.toLower().contains(query);
}

} // namespace kelzo::layout
