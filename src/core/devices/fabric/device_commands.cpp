#include "core/devices/fabric/device.h"

#include "core/common/value_helpers.h"
#include "core/devices/fabric/command_templates.h"
#include "core/services/http/http_types.h"

#include <QDebug>
#include <QUrl>

namespace kelzo::fabric {

namespace {

void commandLog(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace

QCoro::Task<bool> Device::sendCommand(QString name, QStringList params)
{
    commandLog(QStringLiteral("sendCommand: ") + name + QStringLiteral(", ") + recordAddress());
    const std::optional<CommandTemplate> command = commandTemplate(name);
    if (!command) {
        commandLog(QStringLiteral("Unknown command: ") + name);
        co_return false;
    }
    if (!params.isEmpty()) {
        const QString address = params.first();
        if (address.isEmpty())
            co_return false;
        // A placeholder switch has nothing to send to.
        if (address == kDemoAddress && !reachesSwitch(address))
            co_return true;
        // The switches take changes by unauthenticated GET: a list from sync,
        // an import or an agent must not steer one to another host.
        if (!reachesSwitch(address)) {
            commandLog(QStringLiteral("Refused ") + name + QStringLiteral(": \"") + address
                       + QStringLiteral("\" is not an IPv4 address"));
            co_return false;
        }
    }
    // A name or alias must stay one parameter, whatever it holds.
    QStringList encoded = params;
    for (qsizetype i = 1; i < encoded.size(); ++i)
        encoded[i] = QString::fromLatin1(QUrl::toPercentEncoding(encoded.at(i)));
    try {
        const QString url = formatString(command->templateString, encoded);
        commandLog(QStringLiteral("Formatted URL: ") + url);
        const HttpOptions options;
        const HttpResponse response = co_await transport().get(url, options);
        if (response.statusCode == 200) {
            commandLog(QStringLiteral("Command sent successfully: ") + url);
            co_return true;
        }
        commandLog(QStringLiteral("Failed to send command: %1").arg(response.statusCode));
    } catch (const std::exception &error) {
        commandLog(QStringLiteral("Error sending command: ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}

} // namespace kelzo::fabric
