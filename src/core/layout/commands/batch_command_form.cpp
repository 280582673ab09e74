#include "core/layout/commands/batch_command_form.h"

#include "core/layout/commands/fetch_snippet.h"
#include "core/layout/exec/transports/udp_frame.h"

namespace kelzo::layout {

namespace {

bool noChange(const QString &text)
{
    return isBatchNoChangeText(text);
}

// A field that holds the no-change text replaced by one that passes its check.
void passWhenUnchanged(QString &field, const QString &passing)
{
    if (noChange(field))
        field = passing;
}

// The single-command form that the batch form's checks amount to.
CommandForm checkedForm(const CommandForm &form, const BatchFormChoices &choices)
{
    CommandForm checked = form;
    if (choices.protocol)
        checked.protocol = *choices.protocol;
    else if (choices.updateWol)
        checked.protocol = Protocol::wol;
    else if (choices.updateRemote)
        checked.protocol = Protocol::remote;
    else
        checked.protocol = Protocol::tcp;
    passWhenUnchanged(checked.name, QStringLiteral("name"));
    passWhenUnchanged(checked.target, QStringLiteral("target"));
    passWhenUnchanged(checked.payload, QStringLiteral("payload"));
    passWhenUnchanged(checked.wolMac, QStringLiteral("{{mac}}"));
    passWhenUnchanged(checked.wolBind, QString());
    passWhenUnchanged(checked.wolSubnetPrefix, QString());
    return checked;
}

} // namespace

CommandForm batchStartForm()
{
    const QString none = QString::fromLatin1(kBatchNoChangeText);
    CommandForm form;
    form.name = form.target = form.port = form.payload = none;
    form.httpCookies = form.httpAdvanced = form.reauthTrigger = form.readyPattern = none;
    form.maxRedirects = form.requestTimeout = form.tcpProfileText = none;
    form.wolMac = form.wolBind = form.wolSubnetPrefix = none;
    form.responseType = none;
    form.httpMethod.reset();
    form.httpHeaders.reset();
    form.connectionStrategy.reset();
    form.reauthCommandId.reset();
    form.appendCrlf.reset();
    form.udpFrame.reset();
    form.useAdvancedHttp = false;
    form.useAdvancedTcpProfile = false;
    form.remoteHubId.reset();
    return form;
}

bool batchShowsRemoteFields(const BatchFormChoices &choices)
{
    return choices.protocol == Protocol::remote || choices.updateRemote;
}

bool batchShowsWolFields(const BatchFormChoices &choices)
{
    return choices.protocol == Protocol::wol || choices.updateWol;
}

void prefillBatchWolFields(CommandForm &form, const QList<LayoutCommand> &commands)
{
    if (!noChange(form.wolMac))
        return;
    QList<const LayoutCommand *> wol;
    for (const LayoutCommand &command : commands)
        if (command.protocol == Protocol::wol)
            wol << &command;
    if (wol.isEmpty())
        return;
    const auto allSame = [&wol](auto read) {
        for (const LayoutCommand *command : wol)
            if (read(*command) != read(*wol.first()))
                return false;
        return true;
    };
    const auto mac = [](const LayoutCommand &c) { return c.wolMac(); };
    const auto bind = [](const LayoutCommand &c) { return c.wolBindAddress(); };
    const auto prefix = [](const LayoutCommand &c) { return c.wolSubnetPrefix(); };
    if (allSame(mac))
        form.wolMac = wol.first()->wolMac().value_or(QString());
    if (allSame(bind))
        form.wolBind = wol.first()->wolBindAddress().value_or(QString());
    if (allSame(prefix)) {
        const std::optional<qint64> value = wol.first()->wolSubnetPrefix();
        form.wolSubnetPrefix = value ? QString::number(*value) : QString();
    }
}

CommandFieldErrors checkBatchFields(const CommandForm &form, const BatchFormChoices &choices)
{
    return checkCommandFields(checkedForm(form, choices));
}

std::optional<QString> batchConfigurationError(const CommandForm &form, const BatchFormChoices &choices,
                                               const QList<LayoutCommand> &commands, const QList<DeviceItem> &devices)
{
    if (batchShowsRemoteFields(choices)) {
        CommandForm remote = form;
        remote.protocol = Protocol::remote;
        if (std::optional<QString> error = remoteConfigurationError(remote, devices))
            return error;
    }
    if (!batchShowsWolFields(choices))
        return std::nullopt;
    if (noChange(form.wolMac)) {
        if (choices.protocol == Protocol::wol)
            return batchSwitchToWolMacError(commands);
        return std::nullopt;
    }
    CommandForm wol = form;
    wol.protocol = Protocol::wol;
    passWhenUnchanged(wol.wolSubnetPrefix, QString());
    return wolConfigurationError(wol);
}

BatchCommandPatch batchPatchFromForm(const CommandForm &form, const BatchFormChoices &choices,
                                     const QString &headers)
{
    BatchCommandPatch patch;
    const auto textChange = [](const QString &text, bool &change, std::optional<QString> &value, bool &clear) {
        if (noChange(text))
            return;
        change = true;
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            clear = true;
        else
            value = trimmed;
    };

    if (!noChange(form.name)) {
        patch.changeName = true;
        patch.name = form.name.trimmed();
    }
    if (choices.protocol) {
        patch.changeProtocol = true;
        patch.protocol = choices.protocol;
    }
    if (!noChange(form.target)) {
        patch.changeTarget = true;
        patch.target = form.target.trimmed();
    }
    if (!noChange(form.port)) {
        patch.changePort = true;
        if (form.port.trimmed().isEmpty())
            patch.clearPort = true;
        else
            patch.port = decimalInteger(form.port);
    }
    if (choices.protocol == Protocol::http && form.httpMethod) {
        patch.changeHttpMethod = true;
        patch.httpMethod = form.httpMethod;
    }
    if (choices.payloadFormat) {
        patch.changePayloadFormat = true;
        patch.payloadFormat = choices.payloadFormat;
    }
    if (choices.connectionStrategy != QLatin1String(kBatchDropdownNoChange)) {
        patch.changeConnectionStrategy = true;
        patch.connectionStrategy = connectionStrategyFromName(choices.connectionStrategy);
    }
    if (choices.tcpPreset != QLatin1String(kBatchDropdownNoChange)) {
        patch.changeTcpPreset = true;
        patch.tcpPreset = tcpPresetFromText(choices.tcpPreset);
    }
    if (!noChange(headers)) {
        patch.changeHttpHeaders = true;
        patch.httpHeaders = fetch_snippet::parseHttpHeaders(headers);
        patch.clearHttpHeaders = !patch.httpHeaders;
    }
    textChange(form.httpCookies, patch.changeHttpCookies, patch.httpCookies, patch.clearHttpCookies);
    if (!noChange(form.httpAdvanced)) {
        textChange(form.httpAdvanced, patch.changeHttpAdvancedRequest, patch.httpAdvancedRequest,
                   patch.clearHttpAdvancedRequest);
        patch.useAdvancedHttp = form.useAdvancedHttp;
    }
    if (choices.reauth != QLatin1String(kBatchReauthNoChange)) {
        patch.changeReauthCommandId = true;
        if (choices.reauth == QLatin1String(kBatchReauthNone))
            patch.clearReauthCommandId = true;
        else
            patch.reauthCommandId = choices.reauth;
    }
    textChange(form.reauthTrigger, patch.changeReauthTriggerPattern, patch.reauthTriggerPattern,
               patch.clearReauthTriggerPattern);
    textChange(form.readyPattern, patch.changeTelnetReadyPattern, patch.telnetReadyPattern,
               patch.clearTelnetReadyPattern);
    if (choices.followRedirects) {
        patch.changeFollowRedirects = true;
        patch.followRedirects = *choices.followRedirects;
    }
    if (!noChange(form.maxRedirects)) {
        patch.changeMaxRedirects = true;
        patch.maxRedirects = decimalInteger(form.maxRedirects).value_or(5);
    }
    if (form.responseType != QLatin1String(kBatchNoChangeText)) {
        patch.changeResponseType = true;
        patch.responseType = form.responseType;
    }
    if (!noChange(form.requestTimeout)) {
        patch.changeRequestTimeout = true;
        patch.requestTimeout = decimalInteger(form.requestTimeout).value_or(5000);
    }
    if (!noChange(form.payload)) {
        patch.changePayload = true;
        patch.payload = form.payload;
        patch.useAdvancedHttp = form.useAdvancedHttp;
    }
    if (form.appendCrlf) {
        patch.changeAppendCrlf = true;
        patch.appendCrlf = form.appendCrlf;
    }
    if (choices.udpFrame != QLatin1String(kBatchDropdownNoChange)) {
        patch.changeUdpFrame = true;
        patch.udpFrame = choices.udpFrame.isEmpty() ? std::nullopt : normalizeUdpFrame(choices.udpFrame);
    }
    if (batchShowsRemoteFields(choices) && form.remoteHubId) {
        CommandForm remote = form;
        remote.protocol = Protocol::remote;
        patch.changeRemote = true;
        patch.remoteParameters = remoteParametersOrNull(remote);
    }
    if (batchShowsWolFields(choices) &&
        !(noChange(form.wolMac) && noChange(form.wolBind) && noChange(form.wolSubnetPrefix))) {
        patch.changeWol = true;
        if (!noChange(form.wolMac)) {
            patch.changeWolMac = true;
            patch.wolMac = form.wolMac.trimmed();
        }
        if (!noChange(form.wolBind)) {
            patch.changeWolBindAddress = true;
            patch.wolBindAddress = form.wolBind.trimmed();
        }
        if (!noChange(form.wolSubnetPrefix)) {
            patch.changeWolSubnetPrefix = true;
            if (form.wolSubnetPrefix.trimmed().isEmpty())
                patch.clearWolSubnetPrefix = true;
            else
                patch.wolSubnetPrefix = decimalInteger(form.wolSubnetPrefix);
        }
    }
    return patch;
}

} // namespace kelzo::layout
