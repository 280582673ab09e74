#include "core/tools/network_scanner/arp_table.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace kelzo::scanner {

std::optional<QString> ArpTable::lookupMacAddress(const QString &ip) const
{
    QFile file(m_path);
    // A kernel table in memory: the read does not wait on a device.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return macFromTable(QString::fromUtf8(file.read(1 << 20)), ip);
}

std::optional<QString> ArpTable::macFromTable(const QString &table, const QString &ip)
{
    static const QRegularExpression mac(QStringLiteral(
        "(?<![0-9a-fA-F:-])([0-9a-fA-F]{2}(?:-[0-9a-fA-F]{2}){5}|[0-9a-fA-F]{2}(?::[0-9a-fA-F]{2}){5})(?![0-9a-fA-F:-])"));
    if (ip.isEmpty())
        return std::nullopt;
    const QStringList lines = table.split(u'\n');
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (fields.isEmpty() || fields.first() != ip)
            continue;
        const QRegularExpressionMatch match = mac.match(line);
        if (!match.hasMatch())
            continue;
        QString found = match.captured(1).toLower().replace(u'-', u':');
        if (found == QStringLiteral("00:00:00:00:00:00"))
            return std::nullopt;
        return found;
    }
    return std::nullopt;
}

} // namespace kelzo::scanner
