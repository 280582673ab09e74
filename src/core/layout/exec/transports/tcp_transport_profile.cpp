#include "core/layout/exec/transports/tcp_transport_profile.h"

#include "core/common/error_text.h"
#include "core/common/json_read.h"
#include "core/common/telnet_filter.h"
#include "core/common/value_helpers.h"
#include "core/layout/exec/transports/tcp_profile_texts.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

const char *const kPresetNames[] = {"telnetCli", "rawTcpText", "rawTcpLine", "binaryHex", "custom"};
const char *const kEncodingNames[] = {"utf8", "latin1", "ascii"};

[[noreturn]] void profileWrongKind(const char *key)
{
    throw KelzoException(QStringLiteral("\"%1\" has a value of the wrong kind").arg(QLatin1String(key)));
}

const Json &profileMember(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// A group object, or an empty one for absent or null.
Json profileGroup(const Json &object, const char *key)
{
    const Json &value = profileMember(object, key);
    if (value.is_null())
        return Json::object();
    if (!value.is_object())
        profileWrongKind(key);
    return value;
}

std::optional<qint64> profileMillis(const Json &group, const char *key)
{
    const Json &value = profileMember(group, key);
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return json::wholeNumber(value.get<double>());
    profileWrongKind(key);
}

std::optional<QString> profileText(const Json &group, const char *key)
{
    const Json &value = profileMember(group, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        profileWrongKind(key);
    return QString::fromStdString(value.get<std::string>());
}

bool profileFlag(const Json &group, const char *key)
{
    const Json &value = profileMember(group, key);
    if (value.is_null())
        return false;
    if (!value.is_boolean())
        profileWrongKind(key);
    return value.get<bool>();
}

std::optional<ConnectionStrategy> profileStrategy(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("tcponeshot"))
        return ConnectionStrategy::tcpOneshot;
    if (lower == QLatin1String("tcppersistent"))
        return ConnectionStrategy::tcpPersistent;
    if (lower == QLatin1String("telnetoneshot"))
        return ConnectionStrategy::telnetOneshot;
    if (lower == QLatin1String("telnetpersistent"))
        return ConnectionStrategy::telnetPersistent;
    return std::nullopt;
}

std::optional<TcpPayloadEncoding> encodingFromName(const QString &name)
{
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kEncodingNames[i]))
            return TcpPayloadEncoding(i);
    return std::nullopt;
}

std::optional<int> intFromJsonOrText(const Json &value)
{
    if (value.is_number_integer())
        return int(value.get<qint64>());
    if (value.is_string()) {
        bool ok = false;
        const int parsed = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok, 10);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

template <typename T>
std::optional<T> overlayOr(const std::optional<T> &overlay, const std::optional<T> &base)
{
    return overlay ? overlay : base;
}

qint64 profileEffectivePort(const LayoutCommand &command, std::optional<qint64> devicePort)
{
    return command.port.value_or(devicePort.value_or(23));
}

ConnectionStrategy profileCommandStrategy(const LayoutCommand &command, std::optional<qint64> devicePort)
{
    if (command.connectionStrategy)
        return *command.connectionStrategy;
    return profileEffectivePort(command, devicePort) == 23 ? ConnectionStrategy::telnetPersistent
                                                    : ConnectionStrategy::tcpPersistent;
}

std::optional<QString> profileParameterText(const LayoutCommand &command, const char *key)
{
    if (!command.parameters || !command.parameters->is_object())
        return std::nullopt;
    const auto it = command.parameters->find(key);
    if (it == command.parameters->end() || it->is_null())
        return std::nullopt;
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

} // namespace

QString tcpPresetName(TcpPreset preset)
{
    return QLatin1String(kPresetNames[int(preset)]);
}

QString tcpPresetLabel(TcpPreset preset)
{
    switch (preset) {
    case TcpPreset::telnetCli:
        return QStringLiteral("Telnet CLI");
    case TcpPreset::rawTcpText:
        return QStringLiteral("Raw TCP text");
    case TcpPreset::rawTcpLine:
        return QStringLiteral("Raw TCP line");
    case TcpPreset::binaryHex:
        return QStringLiteral("Binary hex");
    case TcpPreset::custom:
        break;
    }
    return QStringLiteral("Custom");
}

std::optional<TcpPreset> tcpPresetFromText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (int i = 0; i < 5; ++i)
        if (text == QLatin1String(kPresetNames[i]))
            return TcpPreset(i);
    return TcpPreset::custom;
}

QString tcpPayloadEncodingName(TcpPayloadEncoding encoding)
{
    return QLatin1String(kEncodingNames[int(encoding)]);
}

QString ReadyOptions::matchText(const QString &text) const
{
    return stripAnsi ? stripAnsiEscapes(text) : text;
}

TcpTransportProfile TcpTransportProfile::fromJson(const Json &object)
{
    TcpTransportProfile profile;
    if (const auto version = profileMillis(object, "version"))
        profile.version = *version;
    if (const auto preset = profileText(object, "preset"))
        profile.preset = tcpPresetFromText(*preset);

    const Json connection = profileGroup(object, "connection");
    if (const auto strategy = profileText(connection, "strategy"))
        profile.connection.strategy = profileStrategy(*strategy);
    profile.connection.connectTimeoutMs = profileMillis(connection, "connectTimeoutMs");
    profile.connection.idleCloseMs = profileMillis(connection, "idleCloseMs");

    const Json telnet = profileGroup(object, "telnet");
    if (profileText(telnet, "handshakePolicy").value_or(QString()) == QLatin1String("optionMap"))
        profile.telnet.handshakePolicy = TelnetHandshakePolicy::optionMap;
    profile.telnet.negotiationQuietMs = profileMillis(telnet, "negotiationQuietMs");
    const Json &replies = profileMember(telnet, "optionReplies");
    if (replies.is_object()) {
        for (auto it = replies.begin(); it != replies.end(); ++it) {
            bool ok = false;
            const int option = QString::fromStdString(it.key()).toInt(&ok, 10);
            const auto reply = intFromJsonOrText(it.value());
            if (ok && reply)
                profile.telnet.optionReplies.insert(option, *reply);
        }
    }

    const Json send = profileGroup(object, "send");
    const Json &crlf = profileMember(send, "appendCrlfAuto");
    if (crlf.is_boolean())
        profile.send.appendCrlfAuto = crlf.get<bool>();
    if (const auto encoding = profileText(send, "encoding"))
        profile.send.encoding = encodingFromName(*encoding).value_or(TcpPayloadEncoding::utf8);
    profile.send.interCommandDelayMs = profileMillis(send, "interCommandDelayMs");

    const Json ready = profileGroup(object, "ready");
    profile.ready.pattern = profileText(ready, "pattern");
    profile.ready.require = profileFlag(ready, "require");
    profile.ready.timeoutMs = profileMillis(ready, "timeoutMs");
    profile.ready.stripAnsi = profileFlag(ready, "stripAnsi");

    const Json reauth = profileGroup(object, "reauth");
    profile.reauth.triggerPattern = profileText(reauth, "triggerPattern");
    profile.reauth.commandId = profileText(reauth, "commandId");

    const Json response = profileGroup(object, "response");
    profile.response.waitAfterSendMs = profileMillis(response, "waitAfterSendMs").value_or(0);
    profile.response.capturePattern = profileText(response, "capturePattern");
    profile.response.captureVariableId = profileText(response, "captureVariableId");
    profile.response.successPattern = profileText(response, "successPattern");
    profile.response.failurePattern = profileText(response, "failurePattern");
    profile.response.failOnConnectError = profileFlag(response, "failOnConnectError");
    return profile;
}

Json TcpTransportProfile::toJson() const
{
    Json out = Json::object();
    out["version"] = version;
    if (preset)
        out["preset"] = tcpPresetName(*preset);

    Json conn = Json::object();
    if (connection.strategy)
        conn["strategy"] = connectionStrategyName(*connection.strategy);
    if (connection.connectTimeoutMs)
        conn["connectTimeoutMs"] = *connection.connectTimeoutMs;
    if (connection.idleCloseMs)
        conn["idleCloseMs"] = *connection.idleCloseMs;
    out["connection"] = conn;

    Json tel = Json::object();
    tel["handshakePolicy"] =
        telnet.handshakePolicy == TelnetHandshakePolicy::optionMap ? "optionMap" : "refuseAll";
    if (telnet.negotiationQuietMs)
        tel["negotiationQuietMs"] = *telnet.negotiationQuietMs;
    if (!telnet.optionReplies.isEmpty()) {
        Json replies = Json::object();
        for (auto it = telnet.optionReplies.cbegin(); it != telnet.optionReplies.cend(); ++it)
            replies[QString::number(it.key()).toStdString()] = it.value();
        tel["optionReplies"] = replies;
    }
    out["telnet"] = tel;

    Json snd = Json::object();
    if (send.appendCrlfAuto)
        snd["appendCrlfAuto"] = *send.appendCrlfAuto;
    snd["encoding"] = tcpPayloadEncodingName(send.encoding);
    if (send.interCommandDelayMs)
        snd["interCommandDelayMs"] = *send.interCommandDelayMs;
    out["send"] = snd;

    Json rdy = Json::object();
    if (ready.pattern && !ready.pattern->isEmpty())
        rdy["pattern"] = *ready.pattern;
    rdy["require"] = ready.require;
    if (ready.timeoutMs)
        rdy["timeoutMs"] = *ready.timeoutMs;
    if (ready.stripAnsi)
        rdy["stripAnsi"] = true;
    out["ready"] = rdy;

    Json re = Json::object();
    if (reauth.triggerPattern && !reauth.triggerPattern->isEmpty())
        re["triggerPattern"] = *reauth.triggerPattern;
    if (reauth.commandId && !reauth.commandId->isEmpty())
        re["commandId"] = *reauth.commandId;
    out["reauth"] = re;

    Json resp = Json::object();
    resp["waitAfterSendMs"] = response.waitAfterSendMs;
    if (response.capturePattern)
        resp["capturePattern"] = *response.capturePattern;
    if (response.captureVariableId)
        resp["captureVariableId"] = *response.captureVariableId;
    if (response.successPattern)
        resp["successPattern"] = *response.successPattern;
    if (response.failurePattern)
        resp["failurePattern"] = *response.failurePattern;
    resp["failOnConnectError"] = response.failOnConnectError;
    out["response"] = resp;
    return out;
}

TcpTransportProfile TcpTransportProfile::merge(const TcpTransportProfile &o) const
{
    TcpTransportProfile m;
    m.version = o.version;
    m.preset = overlayOr(o.preset, preset);
    m.connection.strategy = overlayOr(o.connection.strategy, connection.strategy);
    m.connection.connectTimeoutMs = overlayOr(o.connection.connectTimeoutMs, connection.connectTimeoutMs);
    m.connection.idleCloseMs = overlayOr(o.connection.idleCloseMs, connection.idleCloseMs);
    m.telnet.handshakePolicy = o.telnet.handshakePolicy;
    m.telnet.negotiationQuietMs = overlayOr(o.telnet.negotiationQuietMs, telnet.negotiationQuietMs);
    m.telnet.optionReplies = o.telnet.optionReplies.isEmpty() ? telnet.optionReplies : o.telnet.optionReplies;
    m.send.appendCrlfAuto = overlayOr(o.send.appendCrlfAuto, send.appendCrlfAuto);
    m.send.encoding = o.send.encoding;
    m.send.interCommandDelayMs = overlayOr(o.send.interCommandDelayMs, send.interCommandDelayMs);
    m.ready.pattern = overlayOr(o.ready.pattern, ready.pattern);
    m.ready.require = o.ready.require;
    m.ready.timeoutMs = overlayOr(o.ready.timeoutMs, ready.timeoutMs);
    m.ready.stripAnsi = o.ready.stripAnsi;
    m.reauth.triggerPattern = overlayOr(o.reauth.triggerPattern, reauth.triggerPattern);
    m.reauth.commandId = overlayOr(o.reauth.commandId, reauth.commandId);
    m.response.waitAfterSendMs = o.response.waitAfterSendMs;
    m.response.capturePattern = overlayOr(o.response.capturePattern, response.capturePattern);
    m.response.captureVariableId = overlayOr(o.response.captureVariableId, response.captureVariableId);
    m.response.successPattern = overlayOr(o.response.successPattern, response.successPattern);
    m.response.failurePattern = overlayOr(o.response.failurePattern, response.failurePattern);
    m.response.failOnConnectError = o.response.failOnConnectError;
    return m;
}

TcpTransportProfile TcpTransportProfile::base(TcpPreset preset)
{
    TcpTransportProfile profile;
    profile.preset = preset;
    switch (preset) {
    case TcpPreset::telnetCli:
        profile.connection.strategy = ConnectionStrategy::telnetPersistent;
        profile.ready.timeoutMs = 10000;
        break;
    case TcpPreset::rawTcpText:
        profile.connection.strategy = ConnectionStrategy::tcpPersistent;
        profile.send.appendCrlfAuto = false;
        break;
    case TcpPreset::rawTcpLine:
        profile.connection.strategy = ConnectionStrategy::tcpPersistent;
        profile.send.appendCrlfAuto = true;
        break;
    case TcpPreset::binaryHex:
        profile.connection.strategy = ConnectionStrategy::tcpOneshot;
        profile.send.appendCrlfAuto = false;
        break;
    case TcpPreset::custom:
        break;
    }
    return profile;
}

TcpProfileReading readTcpProfileText(const QString &text)
{
    TcpProfileReading reading;
    try {
        const Json decoded = jsonDecode(text);
        if (decoded.is_object())
            reading.profile = TcpTransportProfile::fromJson(decoded);
    } catch (const std::exception &e) {
        reading.error = errorText(e);
    }
    return reading;
}

TcpTransportProfile TcpTransportProfile::fromCommand(const LayoutCommand &command, std::optional<qint64> devicePort,
                                                     TcpProfileTexts *texts)
{
    const TcpPreset preset = layoutCommandTcpPreset(command).value_or(inferTcpPreset(command, devicePort));
    const auto encoding = layoutCommandTcpEncoding(command);

    TcpTransportProfile flat;
    flat.connection.strategy = profileCommandStrategy(command, devicePort);
    flat.connection.connectTimeoutMs = command.requestTimeout;
    flat.send.appendCrlfAuto = command.appendCrlf;
    flat.send.encoding = encoding.value_or(TcpPayloadEncoding::utf8);
    flat.ready.pattern = command.telnetReadyPattern;
    flat.ready.require = command.telnetRequireReady;
    flat.ready.timeoutMs = command.requestTimeout;
    flat.reauth.triggerPattern = command.reauthTriggerPattern;
    flat.reauth.commandId = command.reauthCommandId;

    TcpTransportProfile profile = base(preset).merge(flat);
    const auto text = layoutCommandTcpTransportProfileJson(command);
    if (text && !text->trimmed().isEmpty()) {
        const TcpProfileReading fresh = texts ? TcpProfileReading() : readTcpProfileText(*text);
        const TcpProfileReading &reading = texts ? texts->read(*text) : fresh;
        if (reading.profile)
            profile = profile.merge(*reading.profile);
        if (reading.error)
            qInfo().noquote() << QStringLiteral("TcpTransportProfile: invalid tcpTransportProfile JSON: ") + *reading.error;
    }
    if (encoding && *encoding != profile.send.encoding)
        profile.send.encoding = *encoding;
    if (!profile.preset)
        profile.preset = preset;
    return profile;
}

ConnectionStrategy TcpTransportProfile::effectiveStrategy(std::optional<qint64> devicePort) const
{
    if (connection.strategy)
        return *connection.strategy;
    return !devicePort || *devicePort == 23 ? ConnectionStrategy::telnetPersistent : ConnectionStrategy::tcpPersistent;
}

int TcpTransportProfile::waitMs(const LayoutCommand &command) const
{
    return int(std::clamp<qint64>(ready.timeoutMs.value_or(command.requestTimeout), 500, 10000));
}

std::shared_ptr<const ResolvedTcpProfile> ResolvedTcpProfile::resolve(const LayoutCommand &command,
                                                                       std::optional<qint64> devicePort,
                                                                       TcpProfileTexts *texts)
{
    auto resolved = std::make_shared<ResolvedTcpProfile>();
    resolved->profile = TcpTransportProfile::fromCommand(command, devicePort, texts);
    resolved->strategy = resolved->profile.effectiveStrategy(devicePort);
    return resolved;
}

bool isTelnetStrategy(ConnectionStrategy strategy)
{
    return strategy == ConnectionStrategy::telnetOneshot || strategy == ConnectionStrategy::telnetPersistent;
}

ConnectionStrategy effectiveStrategyOf(const LayoutCommand &command, std::optional<qint64> devicePort)
{
    return TcpTransportProfile::fromCommand(command, devicePort).effectiveStrategy(devicePort);
}

std::optional<TcpPreset> layoutCommandTcpPreset(const LayoutCommand &command)
{
    if (command.tcpPreset && !command.tcpPreset->isEmpty())
        return tcpPresetFromText(*command.tcpPreset);
    if (const auto text = profileParameterText(command, "tcpPreset"))
        return tcpPresetFromText(*text);
    return std::nullopt;
}

std::optional<TcpPayloadEncoding> layoutCommandTcpEncoding(const LayoutCommand &command)
{
    const std::optional<QString> text = command.tcpEncoding ? command.tcpEncoding : profileParameterText(command, "tcpEncoding");
    if (!text || text->isEmpty())
        return std::nullopt;
    return encodingFromName(*text).value_or(TcpPayloadEncoding::utf8);
}

std::optional<QString> layoutCommandTcpTransportProfileJson(const LayoutCommand &command)
{
    if (command.tcpTransportProfile && !command.tcpTransportProfile->isEmpty())
        return command.tcpTransportProfile;
    if (!command.parameters || !command.parameters->is_object())
        return std::nullopt;
    const auto it = command.parameters->find("tcpTransportProfile");
    if (it == command.parameters->end())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_object())
        return jsonEncode(*it);
    return std::nullopt;
}

TcpPreset inferTcpPreset(const LayoutCommand &command, std::optional<qint64> devicePort)
{
    if (const auto preset = layoutCommandTcpPreset(command))
        return *preset;
    if (command.payloadFormat == PayloadFormat::hex)
        return TcpPreset::binaryHex;
    const ConnectionStrategy strategy = profileCommandStrategy(command, devicePort);
    if (profileEffectivePort(command, devicePort) == 23 && isTelnetStrategy(strategy))
        return TcpPreset::telnetCli;
    if (strategy == ConnectionStrategy::tcpOneshot)
        return TcpPreset::binaryHex;
    if (command.appendCrlf)
        return *command.appendCrlf ? TcpPreset::rawTcpLine : TcpPreset::rawTcpText;
    return isTelnetStrategy(strategy) ? TcpPreset::telnetCli : TcpPreset::rawTcpText;
}

LayoutCommand applyPresetToCommand(const LayoutCommand &command, TcpPreset preset)
{
    CommandChanges changes;
    const TcpTransportProfile profile = TcpTransportProfile::base(preset);
    if (preset != TcpPreset::custom)
        changes.connectionStrategy = profile.connection.strategy;
    if (preset == TcpPreset::rawTcpText || preset == TcpPreset::binaryHex || preset == TcpPreset::rawTcpLine)
        changes.appendCrlf = profile.send.appendCrlfAuto;
    if (preset == TcpPreset::telnetCli && !command.port)
        changes.port = 23;
    return command.copyWith(changes);
}

LayoutCommand applyTcpPresetToCommand(const LayoutCommand &command, TcpPreset preset)
{
    CommandChanges changes;
    changes.tcpPreset = tcpPresetName(preset);
    return applyPresetToCommand(command, preset).copyWith(changes);
}

QString summaryChipText(const TcpTransportProfile &profile)
{
    QStringList parts;
    parts << (profile.preset ? tcpPresetLabel(*profile.preset) : QStringLiteral("Custom"));
    if (!profile.connection.strategy) {
        parts << QStringLiteral("default");
    } else {
        switch (*profile.connection.strategy) {
        case ConnectionStrategy::tcpOneshot:
            parts << QStringLiteral("oneshot");
            break;
        case ConnectionStrategy::tcpPersistent:
            parts << QStringLiteral("persistent");
            break;
        case ConnectionStrategy::telnetOneshot:
            parts << QStringLiteral("oneshot telnet");
            break;
        case ConnectionStrategy::telnetPersistent:
            parts << QStringLiteral("persistent telnet");
            break;
        default:
            parts << connectionStrategyName(*profile.connection.strategy);
        }
    }
    parts << (!profile.send.appendCrlfAuto  ? QStringLiteral("CRLF auto")
              : *profile.send.appendCrlfAuto ? QStringLiteral("CRLF on")
                                             : QStringLiteral("CRLF off"));
    parts << tcpPayloadEncodingName(profile.send.encoding);
    if (profile.ready.pattern && !profile.ready.pattern->trimmed().isEmpty())
        parts << (profile.ready.require ? QStringLiteral("prompt: required") : QStringLiteral("prompt: optional"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace kelzo::layout
