#include "core/devices/kv670/refresh_system.h"

#include "core/devices/kv670/commands.h"
#include "core/devices/kv670/device.h"
#include "core/devices/kv670/parser.h"

#include <QDebug>

namespace kelzo::kv670 {

RefreshSystem::RefreshSystem(Device &device) : m_device(device) {}

bool RefreshSystem::routeImmediate(const QString &mode, const QString &rx, const QString &tx)
{
    updateRoutingImmediate(tx, mode, rx);
    return sendRoutingCommand(mode, rx, tx);
}

void RefreshSystem::updateRoutingImmediate(const QString &tx, const QString &mode, const QString &rx)
{
    qInfo().noquote() << QStringLiteral("KV670RefreshSystem: Immediate routing update - ") + rx + QStringLiteral(" -> ") + tx
                             + QStringLiteral(" (mode: ") + mode + QLatin1Char(')');
    Json &ports = m_device.ports;
    if (!ports.is_object() || !ports.contains("outputs"))
        return;
    Json *output = entryNamed(ports["outputs"], "aliasName", rx);
    if (!output)
        output = entryNamed(ports["outputs"], "trueName", rx);
    if (!output)
        return;
    const bool video = mode == QLatin1String("matrix") || mode == QLatin1String("video");
    if (video) {
        (*output)["inputVideo"] = tx;
        (*output)["inputMatrix"] = tx;
    }
    if (mode == QLatin1String("matrix") || mode == QLatin1String("audio"))
        (*output)["inputAudio"] = tx;
    if (video)
        updatePreviewUrlsForOutput(*output);
    refreshGroupMembers(ports);
    m_device.announce(DeviceChange::routes);
}

bool RefreshSystem::sendRoutingCommand(const QString &mode, const QString &rx, const QString &tx)
{
    const CommandLine command = Commands::route(Commands::routeModeOf(mode), tx, rx);
    qInfo().noquote() << QStringLiteral("KV670RefreshSystem: Sending command - ")
                             + (command.isBuilt() ? command.text.trimmed() : command.refusal);
    return m_device.send(command);
}

void RefreshSystem::updatePreviewUrlsForOutput(Json &output)
{
    const QString source = jsonText(output, "inputVideo");
    const Json *input = nullptr;
    if (!source.isEmpty() && m_device.ports.contains("inputs"))
        input = entryNamed(m_device.ports["inputs"], "aliasName", source);
    const QString ip = input ? jsonText(*input, "ip") : QString();
    if (ip.isEmpty()) {
        output["previewJpgUrl"] = nullptr;
        output["previewMjpegUrl"] = nullptr;
        return;
    }
    output["previewJpgUrl"] = Commands::previewUrl(ip, PreviewType::jpg);
    output["previewMjpegUrl"] = Commands::previewUrl(ip, PreviewType::mjpeg);
}

} // namespace kelzo::kv670
