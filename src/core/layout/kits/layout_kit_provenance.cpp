#include "core/layout/kits/layout_kit_provenance.h"

#include <QCryptographicHash>

namespace kelzo::layout {

QString LayoutKitProvenance::fingerprintCommand(const LayoutCommand &command)
{
    const auto text = [](const std::optional<QString> &value) { return value ? Json(*value) : Json(); };
    Json object = Json::object();
    object["protocol"] = protocolName(command.protocol);
    object["port"] = command.port ? Json(*command.port) : Json();
    object["payload"] = command.payload;
    object["payloadString"] = text(command.payloadString);
    object["payloadFormat"] = payloadFormatName(command.payloadFormat);
    object["httpMethod"] = command.httpMethod ? Json(httpMethodName(*command.httpMethod)) : Json();
    object["httpAdvancedRequest"] = text(command.httpAdvancedRequest);
    object["httpHeaders"] = command.httpHeaders ? *command.httpHeaders : Json();
    object["connectionStrategy"] =
        command.connectionStrategy ? Json(connectionStrategyName(*command.connectionStrategy)) : Json();
    object["appendCrlf"] = command.appendCrlf ? Json(*command.appendCrlf) : Json();
    object["udpFrame"] = text(command.udpFrame);
    object["tcpPreset"] = text(command.tcpPreset);
    object["tcpTransportProfile"] = text(command.tcpTransportProfile);
    object["tcpEncoding"] = text(command.tcpEncoding);
    object["parameters"] = command.parameters ? *command.parameters : Json();
    return QString::fromLatin1(QCryptographicHash::hash(toJsonBytes(object), QCryptographicHash::Sha1).toHex());
}

} // namespace kelzo::layout
