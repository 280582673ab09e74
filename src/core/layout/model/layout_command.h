#pragma once

// One entry of a layout's command library: a transport, a target, a payload
// and the options of its transport, read and written as the command JSON
// object that layouts, the single-command envelope and folder bundles share.
#include "core/common/json.h"
#include "core/layout/model/layout_origin.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kelzo::layout {

enum class CommandType { device, custom };
enum class Protocol { tcp, http, udp, remote, wol };
enum class PayloadFormat { hex, string };
enum class HttpMethod { get, post, put, patch, delete_, head, options };
enum class ConnectionStrategy { tcpOneshot, tcpPersistent, telnetOneshot, telnetPersistent, httpOneshot, httpManaged };

QString commandTypeName(CommandType value);
QString protocolName(Protocol value);
QString payloadFormatName(PayloadFormat value);
QString httpMethodName(HttpMethod value);
QString connectionStrategyName(ConnectionStrategy value);
// Case-insensitive match of the current names only.
std::optional<HttpMethod> httpMethodFromName(const QString &name);
std::optional<ConnectionStrategy> connectionStrategyFromName(const QString &name);

// Options of custom() beyond the required inputs; unset ones stay none.
struct CustomCommandOptions
{
    std::optional<QString> payloadString;
    std::optional<Json> parameters;
    std::optional<HttpMethod> httpMethod;
    std::optional<Json> httpHeaders;
    std::optional<QString> httpCookies;
    std::optional<QString> httpAdvancedRequest;
    std::optional<ConnectionStrategy> connectionStrategy;
    std::optional<QString> reauthCommandId;
    std::optional<QString> reauthTriggerPattern;
    std::optional<QString> telnetReadyPattern;
    std::optional<bool> appendCrlf;
    std::optional<QString> udpFrame;
    bool telnetRequireReady = false;
    bool followRedirects = true;
    qint64 maxRedirects = 5;
    QString responseType = QStringLiteral("json");
    qint64 requestTimeout = 5000;
    std::optional<QString> tcpPreset;
    std::optional<QString> tcpEncoding;
    std::optional<QString> tcpTransportProfile;
};
// Inputs of copyWith: a field given here replaces the copy's; none keeps it.
struct CommandChanges
{
    std::optional<QString> id, name;
    std::optional<CommandType> type;
    std::optional<QString> target;
    std::optional<qint64> port;
    std::optional<QString> payload, payloadString;
    std::optional<Json> parameters;
    std::optional<HttpMethod> httpMethod;
    std::optional<Json> httpHeaders;
    std::optional<QString> httpCookies, httpAdvancedRequest;
    std::optional<ConnectionStrategy> connectionStrategy;
    std::optional<QString> reauthCommandId, reauthTriggerPattern, telnetReadyPattern;
    std::optional<bool> appendCrlf;
    std::optional<QString> udpFrame;
    std::optional<bool> telnetRequireReady, followRedirects;
    std::optional<qint64> maxRedirects;
    std::optional<QString> responseType;
    std::optional<qint64> requestTimeout;
    std::optional<QString> folderId, tcpPreset, tcpTransportProfile, tcpEncoding;
};
class LayoutCommand
{
public:
    QString id;
    QString name;
    CommandType type = CommandType::custom;
    Protocol protocol = Protocol::tcp;
    std::optional<QString> target;
    std::optional<qint64> port;
    QString payload;
    std::optional<QString> payloadString;
    PayloadFormat payloadFormat = PayloadFormat::string;
    std::optional<Json> parameters;  // object
    std::optional<HttpMethod> httpMethod;
    std::optional<Json> httpHeaders; // object of texts
    std::optional<QString> httpCookies;
    std::optional<QString> httpAdvancedRequest;
    std::optional<ConnectionStrategy> connectionStrategy;
    std::optional<QString> reauthCommandId;
    std::optional<QString> reauthTriggerPattern;
    std::optional<QString> telnetReadyPattern;
    std::optional<bool> appendCrlf;
    std::optional<QString> udpFrame;
    bool telnetRequireReady = false;
    bool followRedirects = true;
    qint64 maxRedirects = 5;
    QString responseType = QStringLiteral("json");
    qint64 requestTimeout = 5000;
    std::optional<QString> folderId;
    std::optional<QString> tcpPreset;
    std::optional<QString> tcpTransportProfile;
    std::optional<QString> tcpEncoding;
    std::optional<QString> layoutKitId;
    std::optional<QString> layoutKitTemplateId;
    std::optional<QString> layoutKitFingerprint;
    JsonOrigin origin;

    bool operator==(const LayoutCommand &other) const = default;

    static LayoutCommand fromJson(const Json &object);
    Json toJson() const;

    static LayoutCommand custom(const QString &id, const QString &name, Protocol protocol, const QString &payloadText,
                                PayloadFormat format, std::optional<QString> target, std::optional<qint64> port,
                                const CustomCommandOptions &options = {});
    static LayoutCommand device(const QString &id, const QString &name, const QString &payload,
                                std::optional<Json> parameters = std::nullopt);

    LayoutCommand copyWith(const CommandChanges &changes = {}) const;

    bool hasExecutionTarget(const QString &deviceAddress) const;
    std::optional<QString> wolMac() const;
    std::optional<QString> wolBindAddress() const;
    std::optional<qint64> wolSubnetPrefix() const;

    // The command to send with an override map laid over this one.
    LayoutCommand applyOverrides(const Json &overrides) const;

    static QString stringToHex(const QString &text);
    // Throws LayoutFormatError for a pair that is not hexadecimal.
    static QByteArray hexStringToBytes(const QString &text);
    static QString hexToString(const QString &text);
    static QString parseEscapeSequences(const QString &text);
    static QString toDisplayString(const QString &text);
};

// The override map holding, in their fixed order, the fields in which edited
// differs from base.
Json overridesFromBase(const LayoutCommand &base, const LayoutCommand &edited);
bool _parametersMapsEqual(const std::optional<Json> &first, const std::optional<Json> &second);

} // namespace kelzo::layout
