/*
 * Sends a route to the controller and writes it into the device's port list before any poll
 * confirms it. routeImmediate runs the steps in order: send, show, settle; a route that cannot be
 * sent changes nothing on screen. Unit names are resolved to ids through the device's records,
 * while the port list keeps the names. The settle state reaches the poll through the device's
 * `pauseTimer`.
 */
#include "core/devices/kv752/refresh_system.h"

#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/kvy_units.h"

#include <QDebug>

namespace kelzo::kv752 {

RefreshSystem::RefreshSystem(Device &device) : avip::OptimisticRoutes(&device), m_device(device)
{
    // Dialogs hold the poll through the device's own holds.
    connect(this, &OptimisticRoutes::settleChanged, this, [this](bool active) { m_device.pauseTimer = active; });
}

bool RefreshSystem::routeImmediate(const QString &mode, const QString &output, const QString &input)
{
    if (!sendRoutingCommand(mode, output, input))
        return false;
    updateRoutingImmediate(input, mode, output);
    settle();
    return true;
}

bool RefreshSystem::sendRoutingCommand(const QString &mode, const QString &output, const QString &input)
{
    Json encoder = m_device.findUnitByAlias(input, true);
    // A name without a record can still be routed if it carries its number: "ENC-003" resolves
    // through "aliasName", a free name does not.
    if (encoder.is_null())
        encoder = {{"aliasName", input}};
    Json decoder = m_device.findUnitByAlias(output, false);
    if (decoder.is_null())
        decoder = {{"aliasName", output}};
    const std::optional<QString> encId = resolveUnitId(encoder, true);
    const std::optional<QString> decId = resolveUnitId(decoder, false);
    if (!encId || !decId) {
        qInfo().noquote() << QStringLiteral("KV752RefreshSystem: cannot resolve ENC/DEC ids for ") + input + QStringLiteral(" -> ")
                                 + output + QStringLiteral(" (encId=") + encId.value_or(QStringLiteral("null"))
                                 + QStringLiteral(" decId=") + decId.value_or(QStringLiteral("null")) + QLatin1Char(')');
        return false;
    }
    const QString command = buildSwitchForMode(mode, *decId, *encId);
    qInfo().noquote() << QStringLiteral("KV752RefreshSystem: Sending command - ") + command;
    m_device.writeCommand(command);
    // True means the command was handed to the device object, not that the controller has
    // answered.
    return true;
}

void RefreshSystem::updateRoutingImmediate(const QString &input, const QString &mode, const QString &output)
{
    qInfo().noquote() << QStringLiteral("KV752RefreshSystem: Immediate routing update - ") + output + QStringLiteral(" -> ") + input
                             + QStringLiteral(" (mode: ") + mode + QLatin1Char(')');
    Json &outputs = m_device.ports["outputs"];
    if (!outputs.is_array())
        return;
    Json *record = nullptr;
    for (Json &entry : outputs) {
        if (entry.is_object() && (json::memberLooseText(entry, "aliasName") == output || json::memberLooseText(entry, "trueName") == output)) {
            record = &entry;
            break;
        }
    }
    // An output that is not listed is neither held nor announced.
    if (!record)
        return;
    // Video also moves "inputMatrix", audio leaves it alone. Another mode changes no field, yet
    // the route is still held and announced below.
    if (mode == QLatin1String("video")) {
        (*record)["inputVideo"] = input;
        (*record)["inputMatrix"] = input;
        if (const QString ip = json::memberLooseText(*record, "ip"); !ip.isEmpty()) {
            (*record)["previewJpgUrl"] = buildPreviewRtspUrl(ip);
            (*record)["previewMjpegUrl"] = buildPreviewRtspUrl(ip);
        }
    } else if (mode == QLatin1String("audio")) {
        (*record)["inputAudio"] = input;
    } else if (mode == QLatin1String("matrix")) {
        (*record)["inputMatrix"] = input;
    }
    // Held before the announcement, so whatever runs during announce already finds the hold in
    // place.
    holdRoute(output);
    m_device.announce(DeviceChange::routes);
}

} // namespace kelzo::kv752
