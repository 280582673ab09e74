#include "core/layout/commands/tcp_profile_form.h"

#include "core/common/error_text.h"
#include "core/common/value_helpers.h"
#include "core/layout/commands/command_form_rules.h"
#include "core/layout/exec/transports/tcp_payload.h"

#include <QDebug>

namespace kelzo::layout {

void applyTcpPreset(CommandForm &form, TcpPreset preset)
{
    switch (preset) {
    case TcpPreset::telnetCli:
        form.connectionStrategy = ConnectionStrategy::telnetPersistent;
        if (form.port.trimmed().isEmpty())
            form.port = QStringLiteral("23");
        break;
    case TcpPreset::rawTcpText:
        form.connectionStrategy = ConnectionStrategy::tcpPersistent;
        form.appendCrlf = false;
        break;
    case TcpPreset::rawTcpLine:
        form.connectionStrategy = ConnectionStrategy::tcpPersistent;
        form.appendCrlf = true;
        break;
    case TcpPreset::binaryHex:
        form.connectionStrategy = ConnectionStrategy::tcpOneshot;
        form.appendCrlf = false;
        break;
    case TcpPreset::custom:
        form.appendCrlf.reset();
        break;
    }
    form.tcpEncoding = TcpPayloadEncoding::utf8;
    form.tcpPreset = preset;
}

LayoutCommand buildDraftTcpCommand(const CommandForm &form, PayloadFormat format, Protocol protocol,
                                   const std::optional<QString> &payloadOverride)
{
    const QString text = payloadOverride.value_or(form.payload);
    CustomCommandOptions options;
    if (format == PayloadFormat::string)
        options.payloadString = LayoutCommand::parseEscapeSequences(text);
    options.connectionStrategy = form.connectionStrategy;
    options.appendCrlf = form.appendCrlf;
    options.udpFrame = form.udpFrame;
    options.telnetRequireReady = form.telnetRequireReady;
    const QString ready = form.readyPattern.trimmed();
    if (!ready.isEmpty())
        options.telnetReadyPattern = ready;
    options.requestTimeout = decimalInteger(form.requestTimeout).value_or(5000);
    options.tcpPreset = tcpPresetName(form.tcpPreset);
    options.tcpEncoding = tcpPayloadEncodingName(form.tcpEncoding);
    if (form.useAdvancedTcpProfile)
        options.tcpTransportProfile = form.tcpProfileText.trimmed();
    const std::optional<QString> target = form.target.isEmpty() ? std::nullopt : std::optional<QString>(form.target);
    return LayoutCommand::custom(QStringLiteral("draft"), QStringLiteral("Draft"), protocol, text, format, target,
                                 formPort(form.port, form.protocol), options);
}

TcpTransportProfile buildTcpProfileFromForm(const CommandForm &form)
{
    LayoutCommand draft = buildDraftTcpCommand(form, form.payloadFormat, Protocol::tcp);
    draft.tcpPreset = tcpPresetName(form.tcpPreset);
    draft.tcpEncoding = tcpPayloadEncodingName(form.tcpEncoding);
    const QString text = form.tcpProfileText.trimmed();
    if (form.useAdvancedTcpProfile && !text.isEmpty())
        draft.tcpTransportProfile = text;
    else
        draft.tcpTransportProfile.reset();
    return TcpTransportProfile::fromCommand(draft, std::nullopt);
}

QString advancedProfileTextFromForm(const CommandForm &form)
{
    return QString::fromStdString(buildTcpProfileFromForm(form).toJson().dump(2));
}

void setAdvancedTcpProfile(CommandForm &form, bool on)
{
    if (on == form.useAdvancedTcpProfile)
        return;
    if (on) {
        form.tcpProfileText = advancedProfileTextFromForm(form);
    } else {
        syncTcpFieldsFromAdvancedProfile(form);
    }
    form.useAdvancedTcpProfile = on;
}

std::optional<QString> syncTcpFieldsFromAdvancedProfile(CommandForm &form)
{
    const QString text = form.tcpProfileText.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    try {
        const Json decoded = jsonDecode(text);
        if (!decoded.is_object())
            return std::nullopt;
        const TcpTransportProfile profile = TcpTransportProfile::fromJson(decoded);
        CommandForm synced = form;
        if (profile.preset)
            synced.tcpPreset = *profile.preset;
        if (profile.connection.strategy)
            synced.connectionStrategy = profile.connection.strategy;
        synced.appendCrlf = profile.send.appendCrlfAuto;
        synced.tcpEncoding = profile.send.encoding;
        if (profile.ready.pattern)
            synced.readyPattern = *profile.ready.pattern;
        synced.telnetRequireReady = profile.ready.require;
        if (profile.reauth.triggerPattern)
            synced.reauthTrigger = *profile.reauth.triggerPattern;
        if (profile.reauth.commandId)
            synced.reauthCommandId = profile.reauth.commandId;
        if (profile.ready.timeoutMs)
            synced.requestTimeout = QString::number(*profile.ready.timeoutMs);
        form = synced;
        return std::nullopt;
    } catch (const std::exception &error) {
        const QString message = errorText(error);
        qInfo().noquote() << QStringLiteral("TcpTransportProfile: sync from advanced JSON failed: ") + message;
        return message;
    }
}

void loadTcpFieldsFromCommand(CommandForm &form, const LayoutCommand &command)
{
    const std::optional<QString> text = layoutCommandTcpTransportProfileJson(command);
    form.useAdvancedTcpProfile = text && !text->trimmed().isEmpty();
    form.tcpPreset = layoutCommandTcpPreset(command).value_or(inferTcpPreset(command, std::nullopt));
    form.tcpEncoding = layoutCommandTcpEncoding(command).value_or(TcpPayloadEncoding::utf8);
    form.tcpProfileText = text.value_or(QString());
    if (form.useAdvancedTcpProfile)
        form.tcpPreset = TcpPreset::custom;
}

bool showsTelnetBanner(const CommandForm &form)
{
    return form.protocol == Protocol::tcp
           && looksLikeMisconfiguredTelnet(buildDraftTcpCommand(form, form.payloadFormat, form.protocol));
}

QList<ConnectionStrategy> strategyChoicesFor(Protocol protocol)
{
    switch (protocol) {
    case Protocol::tcp:
        return {ConnectionStrategy::telnetPersistent, ConnectionStrategy::telnetOneshot,
                ConnectionStrategy::tcpPersistent, ConnectionStrategy::tcpOneshot};
    case Protocol::http:
        return {ConnectionStrategy::httpOneshot, ConnectionStrategy::httpManaged};
    case Protocol::udp:
    case Protocol::remote:
    case Protocol::wol:
        return {};
    }
    return {};
}

QString connectionStrategyLabel(ConnectionStrategy strategy)
{
    switch (strategy) {
    case ConnectionStrategy::tcpOneshot:
        return QStringLiteral("TCP Oneshot");
    case ConnectionStrategy::tcpPersistent:
        return QStringLiteral("TCP Persistent");
    case ConnectionStrategy::telnetOneshot:
        return QStringLiteral("Telnet Oneshot (IAC handshake)");
    case ConnectionStrategy::telnetPersistent:
        return QStringLiteral("Telnet Persistent (IAC handshake)");
    case ConnectionStrategy::httpOneshot:
        return QStringLiteral("HTTP Oneshot");
    case ConnectionStrategy::httpManaged:
        return QStringLiteral("HTTP Managed");
    }
    return {};
}

std::optional<ConnectionStrategy> correctedStrategy(const CommandForm &form)
{
    const QList<ConnectionStrategy> choices = strategyChoicesFor(form.protocol);
    if (choices.isEmpty())
        return std::nullopt;
    if (form.connectionStrategy && choices.contains(*form.connectionStrategy))
        return std::nullopt;
    return choices.first();
}

QList<ReauthChoice> reauthChoices(const QList<LayoutCommand> &commands, const std::optional<QString> &editedId)
{
    QList<ReauthChoice> choices;
    for (const LayoutCommand &command : commands) {
        if (command.protocol != Protocol::tcp || (editedId && command.id == *editedId))
            continue;
        const QString strategy =
            command.connectionStrategy ? connectionStrategyName(*command.connectionStrategy) : QStringLiteral("TCP");
        choices.append({command.id, command.name + QStringLiteral(" (") + strategy + QLatin1Char(')')});
    }
    return choices;
}

} // namespace kelzo::layout
