#pragma once

// Editing many commands at once: the form's "no change" markers, the patch a
// batch form gives, and what the patch does to each command.
#include "core/common/json.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"
#include "core/layout/model/button_group.h"
#include "core/layout/model/layout_command.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class LayoutModel;

inline constexpr char kBatchNoChangeText[] = "-- no change --";
// The value of the "-- no change --" item of drop-downs whose values may be none.
inline constexpr char kBatchDropdownNoChange[] = "__batch_dropdown_no_change__";
inline constexpr char kBatchReauthNoChange[] = "__batch_reauth_no_change__";
inline constexpr char kBatchReauthNone[] = "__batch_reauth_none__";

bool isBatchNoChangeText(const std::optional<QString> &text);

struct BatchCommandPatch
{
    bool changeName = false;
    QString name;
    bool changeProtocol = false;
    std::optional<Protocol> protocol;
    bool changeTarget = false;
    std::optional<QString> target;
    bool changePort = false;
    std::optional<qint64> port;
    bool clearPort = false;
    bool changeHttpMethod = false;
    std::optional<HttpMethod> httpMethod;
    bool changePayloadFormat = false;
    std::optional<PayloadFormat> payloadFormat;
    bool changePayload = false;
    QString payload;
    bool changeConnectionStrategy = false;
    std::optional<ConnectionStrategy> connectionStrategy;
    bool changeTcpPreset = false;
    std::optional<TcpPreset> tcpPreset;
    bool changeHttpHeaders = false;
    std::optional<Json> httpHeaders;
    bool clearHttpHeaders = false;
    bool changeHttpCookies = false;
    std::optional<QString> httpCookies;
    bool clearHttpCookies = false;
    bool changeHttpAdvancedRequest = false;
    std::optional<QString> httpAdvancedRequest;
    bool useAdvancedHttp = false;
    bool clearHttpAdvancedRequest = false;
    bool changeReauthCommandId = false;
    std::optional<QString> reauthCommandId;
    bool clearReauthCommandId = false;
    bool changeReauthTriggerPattern = false;
    std::optional<QString> reauthTriggerPattern;
    bool clearReauthTriggerPattern = false;
    bool changeTelnetReadyPattern = false;
    std::optional<QString> telnetReadyPattern;
    bool clearTelnetReadyPattern = false;
    bool changeAppendCrlf = false;
    std::optional<bool> appendCrlf;
    bool changeUdpFrame = false;
    std::optional<QString> udpFrame;
    bool changeFollowRedirects = false;
    bool followRedirects = true;
    bool changeMaxRedirects = false;
    qint64 maxRedirects = 5;
    bool changeResponseType = false;
    QString responseType = QStringLiteral("json");
    bool changeRequestTimeout = false;
    qint64 requestTimeout = 5000;
    bool changeRemote = false;
    std::optional<Json> remoteParameters;
    bool changeWol = false;
    bool changeWolMac = false;
    QString wolMac;
    bool changeWolBindAddress = false;
    QString wolBindAddress;
    bool changeWolSubnetPrefix = false;
    bool clearWolSubnetPrefix = false;
    std::optional<qint64> wolSubnetPrefix;

    bool hasAnyChange() const;
    // One confirmation line per change, in the patch's order.
    QStringList summarizeLabels() const;
};

// A patched copy; the given command is not changed.
LayoutCommand applyBatchPatch(const LayoutCommand &command, const BatchCommandPatch &patch);

// The new target of an HTTP command: a bare host (with or without port,
// scheme or user) replaces only those parts of the existing URL; a path or a
// query replaces the whole URL.
QString mergeHttpBatchTargetPreserveResourcePath(const QString &existing, const QString &input);
bool rawHttpInputSpecifiesPort(const QString &input);

// The check for switching a batch to Wake-on-LAN while its MAC is left as it is.
std::optional<QString> batchSwitchToWolMacError(const QList<LayoutCommand> &commands);

struct BatchApplyResult
{
    QList<LayoutCommand> commands; // in the given order, unchanged ones included
    int changed = 0;
    int unchanged = 0;
};
// A command counts as unchanged when its JSON text is the same after the patch.
BatchApplyResult applyBatchPatchToAll(const QList<LayoutCommand> &commands, const BatchCommandPatch &patch);
QString batchResultMessage(int changed, int unchanged);

// The group sharing this command, rewritten for its new template and
// transport; none when no group shares it.
std::optional<ButtonGroup> groupSyncedToCommand(const LayoutModel &layout, const LayoutCommand &command,
                                                const QString &commandTemplate);

} // namespace kelzo::layout
