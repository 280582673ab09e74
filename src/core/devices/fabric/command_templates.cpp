/*
 * Turns a command name and its parameters into the URL or request path that changes a switch. The
 * entries sit in one static table searched by name; commandPath cuts the common scheme and host
 * from the entry it finds and fills the rest with percent-encoded values, while formatString fills
 * the template it is given with the values as they stand. Both ask for missing parameters to be
 * refused, so a short list fails instead of giving a half-filled URL.
 */
#include "core/devices/fabric/command_templates.h"

#include "core/common/value_helpers.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <QUrl>

namespace kelzo::fabric {

namespace {

// The first placeholder comes from the prefix added here and takes the switch address, so params
// has to start with "ip" and name the rest in the order of the placeholders in query.
CommandTemplate portCommand(const char *name, QStringList params, const char *query)
{
    return {QLatin1String(name), std::move(params),
            QStringLiteral("http://%(s)/switch.cgi?cmd=set&target=") + QLatin1String(query)};
}

// Has to match the start of the table's URLs exactly: commandPath refuses an entry that begins
// otherwise, and cuts by this length.
constexpr QLatin1String kCommandHostPrefix("http://%(s)");

} // namespace

const QList<CommandTemplate> &commandTemplates()
{
    static const QStringList ipPort = {QStringLiteral("ip"), QStringLiteral("port")};
    static const QStringList ipPortPvid = ipPort + QStringList{QStringLiteral("pvid")};
    static const QStringList ipPortVlan = ipPort + QStringList{QStringLiteral("vlanId")};
    static const QList<CommandTemplate> table = {
        portCommand("setInput", ipPortPvid, "ports&select=%(d)&pvid=%(d)&mode=access"),
        portCommand("setOutput", ipPortPvid, "ports&select=%(d)&pvid=%(d)&mode=hybrid"),
        portCommand("addTaggedVlan", ipPortVlan, "ports&select=%(d)&taggedVlanAdd=%(d)"),
        portCommand("removeTaggedVlan", ipPortVlan, "ports&select=%(d)&taggedVlanRemove=%(d)"),
        portCommand("setPvid", ipPortPvid, "ports&select=%(d)&pvid=%(d)"),
        portCommand("setTrunk", ipPort, "ports&select=%(d)&pvid=1&mode=trunk"),
        portCommand("setSwitch", ipPort, "ports&select=%(d)&pvid=1&mode=access"),
        portCommand("clearInput", ipPort, "ports&select=%(d)&pvid=1"),
        portCommand("setPoe", ipPort + QStringList{QStringLiteral("enabled")}, "poe&select=%(d)&enabled=%(s)"),
        portCommand("setAlias", ipPort + QStringList{QStringLiteral("alias")}, "ports&select=%(d)&portAlias=%(s)"),
        portCommand("setVlan",
                    {QStringLiteral("ip"), QStringLiteral("vlanId"), QStringLiteral("vlanAlias"), QStringLiteral("enabled")},
                    "vlan&select=%(d)&vlanAlias=%(s)&enabled=%(s)"),
        {QStringLiteral("save"), {QStringLiteral("ip")}, QStringLiteral("http://%(s)/protected/enCurrentCfgFile.do?applyChanges=1")},
        {QStringLiteral("reboot"), {QStringLiteral("ip")}, QStringLiteral("http://%(s)/protected/enResetCfg.do?applyChanges=1")},
    };
    return table;
}

std::optional<CommandTemplate> commandTemplate(const QString &name)
{
    for (const CommandTemplate &entry : commandTemplates())
        if (entry.name == name)
            return entry;
    return std::nullopt;
}

QString formatString(const QString &templateString, const QStringList &params)
{
    qInfo().noquote() << QStringLiteral("formatString: ") + templateString + QStringLiteral(", [")
                             + params.join(QStringLiteral(", ")) + QLatin1Char(']');
    return replacePlaceholder(templateString, params, MissingParameter::refuse);
}

// The address is not among params here: "setPvid" with 5 and 12 gives
// "/switch.cgi?cmd=set&target=ports&select=5&pvid=12". A leading address would move each value one
// place on.
QString commandPath(const QString &name, const QStringList &params)
{
    const std::optional<CommandTemplate> command = commandTemplate(name);
    if (!command || !command->templateString.startsWith(kCommandHostPrefix))
        throw KelzoException(QStringLiteral("Unknown switch command: ") + name);
    // Encoded before filling, so an alias such as "A&B" goes in as "A%26B" and its "&" cannot
    // start another query item.
    QStringList encoded;
    encoded.reserve(params.size());
    for (const QString &param : params)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(param));
    return replacePlaceholder(command->templateString.mid(kCommandHostPrefix.size()), encoded,
                              MissingParameter::refuse);
}

} // namespace kelzo::fabric
