/*
 * Applies one batch edit to many commands and reports the outcome. A patch pairs each field with a
 * change flag, so a field whose flag is off keeps every command's own value, and a few fields have
 * a separate clear flag because an empty value alone would be ambiguous. Each command is copied,
 * patched in a fixed order with the protocol first, and compared with its old JSON text to count
 * real changes. The same code merges a new host into existing HTTP URLs, checks MAC addresses
 * before a switch to Wake-on-LAN, and builds the button group that matches an edited shared
 * command.
 */
#include "core/layout/commands/batch_command_patch.h"

#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_model.h"
#include "core/net/wake_on_lan.h"

#include <QUrl>
#include <initializer_list>

namespace kelzo::layout {

namespace {

const char *const kRemoteKeys[] = {"remoteKey", "scope", "memberId", "hubId"};
const char *const kWolKeys[] = {"mac", "bindAddress", "subnetPrefix"};

// Removes the keys and then drops the whole optional when no entry is left, so a command that held
// only these keys ends with no parameters instead of an empty object. Parameters that are absent
// or not an object are left as they are.
void eraseKeys(std::optional<Json> &parameters, std::initializer_list<const char *> keys)
{
    if (!parameters || !parameters->is_object())
        return;
    for (const char *key : keys)
        parameters->erase(key);
    if (parameters->empty())
        parameters.reset();
}

// The clear flag wins over a value given with it. A missing value without the flag also empties
// the field.
void setOrClear(std::optional<QString> &field, bool clear, const std::optional<QString> &value)
{
    field = clear ? std::nullopt : value;
}

// Any scheme other than https, in whatever letter case, counts as http here. The URL merge uses
// this both to fill in a port that is not written and to leave out one that need not be.
int defaultPortOf(const QString &scheme)
{
    return scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

} // namespace

// A missing text means the same as the marker, so a field that was never filled in does not become
// a change. An empty text is different: it is a real value and gives false.
bool isBatchNoChangeText(const std::optional<QString> &text)
{
    return !text || text->trimmed() == QLatin1String(kBatchNoChangeText);
}

bool BatchCommandPatch::hasAnyChange() const
{
    // The three separate WoL flags are not asked here. They take effect only together with
    // changeWol, both in the labels and in applyBatchPatch, so whoever sets one of them must set
    // changeWol too.
    return changeName || changeProtocol || changeTarget || changePort || changeHttpMethod || changePayloadFormat ||
           changePayload || changeConnectionStrategy || changeTcpPreset || changeHttpHeaders || changeHttpCookies ||
           changeHttpAdvancedRequest || changeReauthCommandId || changeReauthTriggerPattern ||
           changeTelnetReadyPattern || changeAppendCrlf || changeUdpFrame || changeFollowRedirects ||
           changeMaxRedirects || changeResponseType || changeRequestTimeout || changeRemote || changeWol;
}

QStringList BatchCommandPatch::summarizeLabels() const
{
    QStringList labels;
    const auto add = [&labels](bool change, const QString &label) {
        if (change)
            labels << label;
    };
    // Picks between two labels, so that removing a value reads differently from setting one in the
    // confirmation.
    const auto clearOr = [](bool clear, const char *cleared, const char *changed) {
        return QString::fromUtf8(clear ? cleared : changed);
    };
    add(changeName, QStringLiteral("Name"));
    add(changeProtocol, QStringLiteral("Protocol"));
    add(changeTarget, QStringLiteral("Target"));
    add(changePort, clearOr(clearPort, "Port (clear)", "Port"));
    add(changeHttpMethod, QStringLiteral("HTTP method"));
    add(changePayloadFormat, QStringLiteral("Payload format"));
    add(changePayload, QStringLiteral("Payload"));
    add(changeConnectionStrategy, QStringLiteral("Connection strategy"));
    // The label is built even when the flag is off, so the optional preset must be tested before
    // it is read.
    add(changeTcpPreset,
        QStringLiteral("TCP preset (") + (tcpPreset ? tcpPresetName(*tcpPreset) : QStringLiteral("custom")) +
            QLatin1Char(')'));
    add(changeHttpHeaders, clearOr(clearHttpHeaders, "HTTP headers (clear)", "HTTP headers"));
    add(changeHttpCookies, clearOr(clearHttpCookies, "Cookies (clear)", "Cookies"));
    add(changeHttpAdvancedRequest,
        clearOr(clearHttpAdvancedRequest, "Advanced HTTP (clear)", "Advanced HTTP / simple HTTP mode"));
    add(changeReauthCommandId, clearOr(clearReauthCommandId, "Reauth command (clear)", "Reauth command"));
    add(changeReauthTriggerPattern,
        clearOr(clearReauthTriggerPattern, "Reauth trigger (clear)", "Reauth trigger pattern"));
    add(changeTelnetReadyPattern,
        clearOr(clearTelnetReadyPattern, "Expected indicator (clear)", "Expected indicator / telnet ready"));
    add(changeAppendCrlf,
        QStringLiteral("Append CRLF (") + (appendCrlf.value_or(false) ? QStringLiteral("on") : QStringLiteral("off")) +
            QLatin1Char(')'));
    // A missing frame and an empty one are both shown as None.
    add(changeUdpFrame, QStringLiteral("UDP Frame (") +
                            (udpFrame && !udpFrame->isEmpty() ? *udpFrame : QStringLiteral("None")) +
                            QLatin1Char(')'));
    add(changeFollowRedirects, QStringLiteral("Follow redirects"));
    add(changeMaxRedirects, QStringLiteral("Max redirects"));
    add(changeResponseType, QStringLiteral("Response type"));
    add(changeRequestTimeout, QStringLiteral("Request timeout"));
    add(changeRemote, QStringLiteral("Remote hub / key / scope"));
    // Names the WoL parts that change, for example "WoL (MAC, prefix)". With changeWol on and no
    // part chosen, the general label is used, so the list still has an entry for the flag.
    if (changeWol) {
        QStringList parts;
        if (changeWolMac)
            parts << QStringLiteral("MAC");
        if (changeWolBindAddress)
            parts << QStringLiteral("bind");
        if (changeWolSubnetPrefix)
            parts << QStringLiteral("prefix");
        labels << (parts.isEmpty() ? QStringLiteral("WoL parameters")
                                   : QStringLiteral("WoL (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return labels;
}

// The order of the steps matters: the protocol is settled first because the target, remote and WoL
// steps test the new protocol, not the old one. The payload comes late because it depends on the
// payload format set before it.
LayoutCommand applyBatchPatch(const LayoutCommand &command, const BatchCommandPatch &patch)
{
    LayoutCommand out = command;
    if (patch.changeName)
        out.name = patch.name;

    if (patch.changeProtocol && patch.protocol) {
        out.protocol = *patch.protocol;
        // The HTTP method exists only for HTTP commands, so leaving HTTP drops it. On HTTP the
        // patch's method comes first, then the command's own, then GET, so the result always has
        // one.
        if (out.protocol != Protocol::http)
            out.httpMethod.reset();
        else if (patch.changeHttpMethod && patch.httpMethod)
            out.httpMethod = patch.httpMethod;
        else if (!out.httpMethod)
            out.httpMethod = HttpMethod::get;
        // Keys that belong to another protocol would otherwise stay behind in the shared
        // parameters object. Switching from remote to tcp with only hubId and scope stored leaves
        // no parameters at all.
        if (out.protocol != Protocol::remote)
            eraseKeys(out.parameters, {kRemoteKeys[0], kRemoteKeys[1], kRemoteKeys[2], kRemoteKeys[3]});
        if (out.protocol != Protocol::wol)
            eraseKeys(out.parameters, {kWolKeys[0], kWolKeys[1], kWolKeys[2]});
    } else if (patch.changeHttpMethod && patch.httpMethod && out.protocol == Protocol::http) {
        // Reached when the protocol itself is not being changed. Commands of other protocols in
        // the batch ignore the method.
        out.httpMethod = patch.httpMethod;
    }

    if (patch.changeTarget) {
        QString target = patch.target.value_or(QString()).trimmed();
        // HTTP targets keep their own path, so one new host can be given to commands with
        // different resources. A blank input comes back blank from the merge and clears the
        // target, as it does for other protocols.
        if (out.protocol == Protocol::http)
            target = mergeHttpBatchTargetPreserveResourcePath(command.target.value_or(QString()), target);
        out.target = target.isEmpty() ? std::nullopt : std::optional<QString>(target);
    }
    if (patch.changePort)
        out.port = patch.clearPort ? std::nullopt : patch.port;
    if (patch.changePayloadFormat && patch.payloadFormat)
        out.payloadFormat = *patch.payloadFormat;
    if (patch.changeConnectionStrategy)
        out.connectionStrategy = patch.connectionStrategy;
    // The preset is worked out on a separate copy and only these four fields are taken from it. It
    // runs after the port and strategy steps, so its values replace theirs; an explicit CRLF
    // change further down still overrides the preset's.
    if (patch.changeTcpPreset && patch.tcpPreset) {
        const LayoutCommand preset = applyTcpPresetToCommand(out, *patch.tcpPreset);
        out.connectionStrategy = preset.connectionStrategy;
        out.appendCrlf = preset.appendCrlf;
        out.port = preset.port;
        out.tcpPreset = preset.tcpPreset;
    }

    // For headers, as for the optional texts below, clearing comes before any value in the patch.
    if (patch.changeHttpHeaders)
        out.httpHeaders = patch.clearHttpHeaders ? std::nullopt : patch.httpHeaders;
    if (patch.changeHttpCookies)
        setOrClear(out.httpCookies, patch.clearHttpCookies, patch.httpCookies);
    if (patch.changeHttpAdvancedRequest)
        setOrClear(out.httpAdvancedRequest, patch.clearHttpAdvancedRequest, patch.httpAdvancedRequest);
    if (patch.changeReauthCommandId)
        setOrClear(out.reauthCommandId, patch.clearReauthCommandId, patch.reauthCommandId);
    if (patch.changeReauthTriggerPattern)
        setOrClear(out.reauthTriggerPattern, patch.clearReauthTriggerPattern, patch.reauthTriggerPattern);
    if (patch.changeTelnetReadyPattern)
        setOrClear(out.telnetReadyPattern, patch.clearTelnetReadyPattern, patch.telnetReadyPattern);

    if (patch.changeAppendCrlf)
        out.appendCrlf = patch.appendCrlf;
    if (patch.changeUdpFrame)
        out.udpFrame = patch.udpFrame;
    if (patch.changeFollowRedirects)
        out.followRedirects = patch.followRedirects;
    if (patch.changeMaxRedirects)
        out.maxRedirects = patch.maxRedirects;
    if (patch.changeResponseType)
        out.responseType = patch.responseType;
    if (patch.changeRequestTimeout)
        out.requestTimeout = patch.requestTimeout;

    // Commands that do not end up as remote are skipped, so a mixed batch can carry remote
    // settings. All four remote keys are removed before the new ones are copied, so a key absent
    // from the patch, such as memberId, does not survive from the old hub. Other entries in the
    // object remain.
    if (patch.changeRemote && patch.remoteParameters && out.protocol == Protocol::remote) {
        Json parameters = out.parameters && out.parameters->is_object() ? *out.parameters : Json::object();
        for (const char *key : kRemoteKeys)
            parameters.erase(key);
        if (patch.remoteParameters->is_object())
            for (auto it = patch.remoteParameters->begin(); it != patch.remoteParameters->end(); ++it)
                parameters[it.key()] = it.value();
        out.parameters = parameters;
    }

    // Unlike the remote step, each WoL key has its own flag, so changing the bind address leaves
    // every command's own MAC in place.
    if (patch.changeWol && out.protocol == Protocol::wol) {
        Json parameters = out.parameters && out.parameters->is_object() ? *out.parameters : Json::object();
        // A blank text removes the key rather than storing an empty string.
        const auto setOrErase = [&parameters](const char *key, const QString &text) {
            const QString trimmed = text.trimmed();
            if (trimmed.isEmpty())
                parameters.erase(key);
            else
                parameters[key] = trimmed;
        };
        if (patch.changeWolMac)
            setOrErase("mac", patch.wolMac);
        if (patch.changeWolBindAddress)
            setOrErase("bindAddress", patch.wolBindAddress);
        if (patch.changeWolSubnetPrefix) {
            if (patch.clearWolSubnetPrefix || !patch.wolSubnetPrefix)
                parameters.erase("subnetPrefix");
            else
                parameters["subnetPrefix"] = *patch.wolSubnetPrefix;
        }
        // An object left without entries is stored as no parameters, the same form eraseKeys
        // leaves.
        out.parameters = parameters.empty() ? std::nullopt : std::optional<Json>(parameters);
        out.payload = QString();
        out.payloadString = QString();
    }

    // Keeps the two stored forms of the payload in step: payload holds hex and payloadString holds
    // the readable text. With advanced HTTP both are blank, since the request text takes their
    // place.
    if (patch.changePayload) {
        if (patch.useAdvancedHttp) {
            out.payload = QString();
            out.payloadString = QString();
        } else if (out.payloadFormat == PayloadFormat::string) {
            // The escapes are resolved once, and both forms are made from that one result, so they
            // describe the same bytes.
            const QString text = LayoutCommand::parseEscapeSequences(patch.payload);
            out.payloadString = text;
            out.payload = LayoutCommand::stringToHex(text);
        } else {
            // Spaces are dropped and letters raised, so "0a 1b" is stored as "0A1B".
            QString hex;
            for (const QChar c : patch.payload)
                if (!c.isSpace())
                    hex += c.toUpper();
            out.payload = hex;
            try {
                out.payloadString = LayoutCommand::hexToString(hex);
            } catch (const LayoutFormatError &) {
                // Hex that cannot be decoded is still stored as payload. The text form is emptied
                // so that the previous payload's text does not remain beside the new hex.
                out.payloadString.reset();
            }
        }
    }
    // Covers the case where the advanced request changes but changePayload is off; without it the
    // old payload would stay next to the new request.
    if (patch.changeHttpAdvancedRequest && patch.useAdvancedHttp && !patch.clearHttpAdvancedRequest) {
        out.payload = QString();
        out.payloadString = QString();
    }
    return out;
}

bool rawHttpInputSpecifiesPort(const QString &input)
{
    QString rest = input.trimmed();
    if (rest.isEmpty())
        return false;
    if (const qsizetype scheme = rest.indexOf(QLatin1String("://")); scheme >= 0)
        rest = rest.mid(scheme + 3);
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0)
        rest = rest.left(slash);
    if (rest.isEmpty())
        return false;
    // An empty text is not a number here, so a colon with nothing behind it does not count as a
    // port.
    const auto allDigits = [](QStringView text) {
        if (text.isEmpty())
            return false;
        for (const QChar c : text)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    // An IPv6 address in brackets has colons of its own, so only a colon directly after the
    // closing bracket starts a port: "[::1]:8080" gives true, "[::1]" false.
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0 || close + 1 >= rest.size())
            return false;
        if (rest.at(close + 1) != u':')
            return false;
        return allDigits(QStringView(rest).mid(close + 2));
    }
    // The last colon is used because a user part may hold one too. In "user:12@host" the text
    // behind it is "12@host", which is not all digits, so no port is found.
    const qsizetype colon = rest.lastIndexOf(u':');
    return colon >= 0 && allDigits(QStringView(rest).mid(colon + 1));
}

QString mergeHttpBatchTargetPreserveResourcePath(const QString &existing, const QString &input)
{
    const QString t = input.trimmed();
    const QString old = existing.trimmed();
    if (!old.startsWith(QLatin1String("http://")) && !old.startsWith(QLatin1String("https://")))
        return t;
    QUrl url(old);
    if (!url.isValid() || url.host().isEmpty())
        return t;
    const bool hasScheme = t.contains(QLatin1String("://"));
    // QUrl would read a bare host as a path, so a scheme is put in front for parsing only;
    // hasScheme remembers that it was not typed and must not replace the stored one.
    const QUrl given(hasScheme ? t : QStringLiteral("http://") + t, QUrl::TolerantMode);
    if (!given.isValid() || given.host().isEmpty())
        return t;
    if (given.hasQuery() || !(given.path().isEmpty() || given.path() == QLatin1String("/")))
        return t;

    // Read before the scheme is replaced, because the default for an unwritten port depends on the
    // stored scheme.
    const int ownPort = url.port(defaultPortOf(url.scheme()));
    if (hasScheme)
        url.setScheme(given.scheme());
    if (!given.userInfo().isEmpty())
        url.setUserInfo(given.userInfo());
    url.setHost(given.host());
    const int port = rawHttpInputSpecifiesPort(t) ? given.port(ownPort) : ownPort;
    url.setPort(port == defaultPortOf(url.scheme()) ? -1 : port);
    return url.toString();
}

// Stops at the first command that fails and returns its message; an empty list gives no error.
// Only the MAC already stored in each command's parameters is examined.
std::optional<QString> batchSwitchToWolMacError(const QList<LayoutCommand> &commands)
{
    for (const LayoutCommand &command : commands) {
        QString mac;
        if (command.parameters && command.parameters->is_object() && command.parameters->contains("mac")) {
            const Json &value = command.parameters->at("mac");
            // A value that is not a string is checked by its JSON text. A JSON null would turn
            // into the word "null", so it is emptied and reported as missing.
            mac = (value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump())).trimmed();
            if (value.is_null())
                mac.clear();
        }
        if (mac.isEmpty())
            return QStringLiteral("MAC address is required when switching to Wake-on-LAN");
        // A MAC holding a "{{" placeholder has no final value yet and is not parsed.
        if (!mac.contains(QLatin1String("{{")) && !WakeOnLanMac::parseMac(mac))
            return QStringLiteral("Existing MAC is invalid — set a valid MAC for Wake-on-LAN");
    }
    return std::nullopt;
}

BatchApplyResult applyBatchPatchToAll(const QList<LayoutCommand> &commands, const BatchCommandPatch &patch)
{
    BatchApplyResult result;
    for (const LayoutCommand &command : commands) {
        const LayoutCommand patched = applyBatchPatch(command, patch);
        // Comparing the results, not the flags, means that setting port 80 on a command that
        // already has port 80 counts as unchanged. The patched copy joins the list in both cases,
        // which keeps its order and length equal to the input's.
        if (command.toJson().dump() == patched.toJson().dump())
            ++result.unchanged;
        else
            ++result.changed;
        result.commands << patched;
    }
    return result;
}

// With 3 and 0 the text is "Updated 3 command(s)."; with 2 and 1 it lists both counts and explains
// that some commands were not affected.
QString batchResultMessage(int changed, int unchanged)
{
    if (unchanged == 0)
        return QStringLiteral("Updated ") + QString::number(changed) + QStringLiteral(" command(s).");
    return QStringLiteral("Batch apply: ") + QString::number(changed) + QStringLiteral(" changed, ") +
           QString::number(unchanged) + QStringLiteral(" unchanged (no effective change for some commands).");
}

// Works on a copy of the first group that shares the command; the layout stays untouched, so the
// caller has to store the result.
std::optional<ButtonGroup> groupSyncedToCommand(const LayoutModel &layout, const LayoutCommand &command,
                                                const QString &commandTemplate)
{
    for (const ButtonGroup &group : layout.buttonGroups) {
        if (group.sharedCommandId != command.id)
            continue;
        ButtonGroup changed = group;
        // The template is text, so a command with a hex payload leaves the group's template alone.
        changed.commandTemplate =
            command.payloadFormat == PayloadFormat::string ? commandTemplate : group.commandTemplate;
        changed.protocol = command.protocol;
        // Target, port, strategy and method are copied only when the command has them, so the
        // group otherwise keeps its own. CRLF and the UDP frame are copied even when unset, which
        // clears them in the group.
        if (command.target)
            changed.target = command.target;
        if (command.port)
            changed.port = command.port;
        if (command.connectionStrategy)
            changed.connectionStrategy = command.connectionStrategy;
        if (command.httpMethod)
            changed.httpMethod = command.httpMethod;
        changed.appendCrlf = command.appendCrlf;
        changed.udpFrame = command.udpFrame;
        return changed;
    }
    return std::nullopt;
}

} // namespace kelzo::layout
