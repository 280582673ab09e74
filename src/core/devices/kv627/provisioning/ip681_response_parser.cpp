#include "core/devices/kv627/provisioning/ip681_response_parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::kv627 {

namespace {

std::optional<QString> firstGroup(const QString &reply, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(reply);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool blank(const std::optional<QString> &reply)
{
    return !reply || reply->trimmed().isEmpty();
}

} // namespace

std::optional<QString> Ip681ResponseParser::parseIp(const QString &reply)
{
    static const QRegularExpression pattern(QStringLiteral("Ip\\s*:\\s*([0-9.]+)"), QRegularExpression::CaseInsensitiveOption);
    return firstGroup(reply, pattern);
}

std::optional<QString> Ip681ResponseParser::parseNetmask(const QString &reply)
{
    static const QRegularExpression pattern(QStringLiteral("Netmask:\\s*([0-9.]+)"), QRegularExpression::CaseInsensitiveOption);
    return firstGroup(reply, pattern);
}

std::optional<QString> Ip681ResponseParser::parseGateway(const QString &reply)
{
    static const QRegularExpression pattern(QStringLiteral("Gateway:\\s*([0-9.]+)"), QRegularExpression::CaseInsensitiveOption);
    return firstGroup(reply, pattern);
}

std::optional<QString> Ip681ResponseParser::parseMac(const QString &reply)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9A-Fa-f]{2}(?::[0-9A-Fa-f]{2}){5})\\s*$"),
                                            QRegularExpression::MultilineOption);
    return firstGroup(reply, pattern);
}

std::optional<int> Ip681ResponseParser::parseGroupId(const QString &reply)
{
    static const QRegularExpression pattern(QStringLiteral("get_group_id\\s*\\n\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    const std::optional<QString> digits = firstGroup(reply, pattern);
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const int id = digits->toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

std::optional<Ip681NetworkSettings> Ip681ResponseParser::parseNetworkSettings(const QString &staticReply, const QString &macReply)
{
    const auto ip = parseIp(staticReply);
    const auto netmask = parseNetmask(staticReply);
    const auto gateway = parseGateway(staticReply);
    const auto mac = parseMac(macReply);
    if (!ip || !netmask || !gateway || !mac)
        return std::nullopt;
    return Ip681NetworkSettings{*ip, *netmask, normalizeMac(*mac)};
}

QString Ip681ResponseParser::normalizeMac(const QString &mac)
{
    return mac.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char(':'));
}

QString Ip681ResponseParser::defaultGatewayFor(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QStringLiteral("192.168.1.1");
    return parts.first(3).join(QLatin1Char('.')) + QStringLiteral(".1");
}

QString Ip681ResponseParser::formatSetStaticIpCommand(const QString &gateway, const QString &address)
{
    return QStringLiteral("set_static_ip ip %1 netmask 255.255.255.0 gateway %2").arg(address, gateway);
}

QString Ip681ResponseParser::withoutEcho(const QString &reply, const QString &command)
{
    QStringList lines = reply.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == command.trimmed()) {
            lines.removeAt(i);
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

bool Ip681ResponseParser::isOkResponse(const std::optional<QString> &reply)
{
    if (blank(reply))
        return false;
    const QString lower = reply->toLower();
    if (lower.contains(QLatin1String("invalid input")) || lower.contains(QLatin1String("error")))
        return false;
    static const QRegularExpression word(QStringLiteral("\\bok\\b"), QRegularExpression::CaseInsensitiveOption);
    return word.match(*reply).hasMatch();
}

bool Ip681ResponseParser::isRebootAcknowledged(const std::optional<QString> &reply)
{
    if (blank(reply))
        return false;
    const QString lower = reply->toLower();
    if (lower.contains(QLatin1String("invalid input")))
        return false;
    return lower.contains(QLatin1String("reboot"));
}

} // namespace kelzo::kv627
