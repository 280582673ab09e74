#pragma once

// What the command editor's form holds between loading and saving: its texts
// as typed and its selections. The screen reads and writes these; the rules
// that turn them into a command live beside it and need no widgets.
#include "core/layout/exec/transports/tcp_transport_profile.h"
#include "core/layout/model/layout_command.h"
#include "core/remotes/hub/remote_send_service.h"
#include "core/remotes/remote_key.h"

#include <QString>
#include <optional>

namespace kelzo::layout {

struct CommandForm
{
    QString name;
    QString target;
    QString port;
    QString payload;
    Protocol protocol = Protocol::tcp;
    PayloadFormat payloadFormat = PayloadFormat::string;

    // HTTP: the request section fills these in.
    std::optional<HttpMethod> httpMethod;
    std::optional<Json> httpHeaders;
    QString httpCookies;
    bool useAdvancedHttp = false;
    QString httpAdvanced;
    bool followRedirects = true;
    QString maxRedirects = QStringLiteral("5");
    QString responseType = QStringLiteral("json");

    // Transport options.
    std::optional<ConnectionStrategy> connectionStrategy = ConnectionStrategy::telnetPersistent;
    std::optional<QString> reauthCommandId;
    QString reauthTrigger;
    QString readyPattern;
    QString requestTimeout = QStringLiteral("5000");
    std::optional<bool> appendCrlf;
    std::optional<QString> udpFrame;
    bool telnetRequireReady = false;
    bool useAdvancedTcpProfile = false;
    TcpPreset tcpPreset = TcpPreset::telnetCli;
    TcpPayloadEncoding tcpEncoding = TcpPayloadEncoding::utf8;
    QString tcpProfileText;

    // Remote key.
    std::optional<qint64> remoteHubId;
    RemoteKey remoteKey = RemoteKey::powerOff;
    hub::RemoteSendScope remoteScope = hub::RemoteSendScope::one;
    std::optional<qint64> remoteMemberId;

    // Wake-on-LAN.
    QString wolMac;
    QString wolBind;
    QString wolSubnetPrefix;

    bool operator==(const CommandForm &) const = default;
};

} // namespace kelzo::layout
