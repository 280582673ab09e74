/*
 * Turns a stored command into editable form texts and turns the form back into a command, with the
 * checks and conversions needed in between. Loading fills the form from the command, its layout
 * and the device list; editing actions such as a protocol or payload format switch change the form
 * in place; saving reads the texts again and builds the command. Field checks report problems per
 * input, while configuration checks give one message and may need the device list. Saving does not
 * run these checks itself and falls back to defaults or no value for numbers it cannot read.
 * Nothing here keeps state between calls.
 */
#include "core/layout/commands/command_form_rules.h"

#include "core/common/ipv4_text.h"
#include "core/layout/commands/tcp_profile_form.h"
#include "core/layout/exec/transports/udp_frame.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_model.h"
#include "core/net/wake_on_lan.h"
#include "core/remotes/hub/remote_hub_store.h"

#include <QDebug>
#include <algorithm>

namespace kelzo::layout {

namespace {

const QString kHttpPrefix = QStringLiteral("http://");
const QString kHttpsPrefix = QStringLiteral("https://");

// Texts with a "{{" placeholder are exempt from format checks, since their final value is not
// known while editing.
bool hasPlaceholder(const QString &text)
{
    return text.contains(QLatin1String("{{"));
}

// Stored parameters may hold a number as 12 or as "12"; both are read. A fraction, a boolean or
// null gives no value.
std::optional<qint64> integerParameter(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string())
        return decimalInteger(value.get<QString>());
    return std::nullopt;
}

// Null becomes an empty text rather than the word "null". Other values that are not strings give
// their JSON text, so 5 reads as "5".
QString textParameter(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

// Searches only the devices that count as hubs, so the id of another kind of device gives nothing,
// just like a missing id.
std::optional<DeviceItem> hubById(std::optional<qint64> id, const QList<DeviceItem> &devices)
{
    if (!id)
        return std::nullopt;
    for (const DeviceItem &hub : hub::RemoteHubStore::hubs(devices))
        if (hub.id.get() == *id)
            return hub;
    return std::nullopt;
}

// Accepts 0 to 32, both ends included. A text that is not a whole number gives false, and so does
// an empty one, which is why callers test for blank first.
bool isPrefixLength(const QString &trimmed)
{
    const std::optional<qint64> value = decimalInteger(trimmed);
    return value && *value >= 0 && *value <= 32;
}

// The payload input is absent for Wake-on-LAN and for advanced HTTP, where the request text
// replaces it.
bool payloadFieldShown(const CommandForm &form)
{
    return !showsWolFields(form) && !(form.protocol == Protocol::http && form.useAdvancedHttp);
}

} // namespace

// The value returned is the trimmed text, not the original, so spaces around it are lost on
// saving.
std::optional<QString> noneWhenBlank(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Used for the hint under the port field and, through formPort, for the value saved when that
// field is blank. Without a protocol the answer is the HTTP port.
qint64 defaultPortFor(std::optional<Protocol> protocol)
{
    if (!protocol)
        return 80;
    switch (*protocol) {
    case Protocol::tcp:
        return 23;
    case Protocol::http:
        return 80;
    case Protocol::udp:
        return 5000;
    case Protocol::remote:
        return 0;
    case Protocol::wol:
        return 9;
    }
    return 80;
}

QString defaultPortHint(std::optional<Protocol> protocol)
{
    return QStringLiteral("Default: ") + QString::number(defaultPortFor(protocol));
}

// A strict whole-number reader for form texts: " 42 " and "-5" are read, while "4 2", "1.5" and
// "0x10" give nothing.
std::optional<qint64> decimalInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // QChar counts digits of other scripts as digits too, hence the added ASCII test. A sign
        // is allowed only in first place.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'+' || c == u'-')))
            return std::nullopt;
    }
    // A lone sign passes the loop and a long row of digits may exceed 64 bits; the conversion
    // refuses both through ok.
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A blank port means the default for every protocol but HTTP, where no port is stored and the URL
// can carry its own. A blank tcp port gives 23, while a text like "abc" gives no port for any
// protocol.
std::optional<qint64> formPort(const QString &text, Protocol protocol)
{
    if (text.trimmed().isEmpty()) {
        if (protocol == Protocol::http)
            return std::nullopt;
        return defaultPortFor(protocol);
    }
    return decimalInteger(text);
}

// Only tcp and HTTP have a connection strategy. The others get none, which also removes one chosen
// earlier when switchProtocol stores the result.
std::optional<ConnectionStrategy> strategyForProtocol(Protocol protocol)
{
    switch (protocol) {
    case Protocol::tcp:
        return ConnectionStrategy::telnetPersistent;
    case Protocol::http:
        return ConnectionStrategy::httpManaged;
    case Protocol::udp:
    case Protocol::remote:
    case Protocol::wol:
        return std::nullopt;
    }
    return std::nullopt;
}

QString targetForProtocol(const QString &target, Protocol protocol)
{
    const QString t = target.trimmed();
    const bool hasScheme = t.startsWith(kHttpPrefix) || t.startsWith(kHttpsPrefix);
    if (protocol == Protocol::http) {
        if (!t.isEmpty() && !hasScheme)
            return kHttpPrefix + t;
        return target;
    }
    if (t.startsWith(kHttpPrefix))
        return t.mid(kHttpPrefix.size());
    if (t.startsWith(kHttpsPrefix))
        return t.mid(kHttpsPrefix.size());
    return target;
}

// The strategy is reset on every call, so a user's choice is lost even if the protocol is the
// same. The HTTP method is kept when leaving HTTP and found again on return. The port text is not
// touched.
void switchProtocol(CommandForm &form, Protocol protocol)
{
    form.protocol = protocol;
    form.connectionStrategy = strategyForProtocol(protocol);
    if (protocol == Protocol::http && !form.httpMethod)
        form.httpMethod = HttpMethod::get;
    form.target = targetForProtocol(form.target, protocol);
}

// Regroups into pairs from the left: "0a1b2" becomes "0A 1B 2", with an odd last digit left alone.
// Nothing is checked here, so other characters pass through.
QString formatHexString(const QString &text)
{
    const QString compact = QString(text).remove(QLatin1Char(' '));
    QStringList groups;
    for (qsizetype i = 0; i < compact.size(); i += 2)
        groups << compact.mid(i, 2).toUpper();
    return groups.join(QLatin1Char(' '));
}

// Going to hex, the escapes are resolved first so that the bytes they stand for are encoded, not
// the typed characters. Going to text may throw LayoutFormatError, which convertPayloadFormat
// catches. Equal formats return the text as it is.
QString convertPayloadText(const QString &text, PayloadFormat from, PayloadFormat to)
{
    if (from == PayloadFormat::string && to == PayloadFormat::hex)
        return formatHexString(LayoutCommand::stringToHex(LayoutCommand::parseEscapeSequences(text)));
    if (from == PayloadFormat::hex && to == PayloadFormat::string)
        return LayoutCommand::toDisplayString(LayoutCommand::hexToString(text));
    return text;
}

std::optional<QString> convertPayloadFormat(CommandForm &form, PayloadFormat to)
{
    // With nothing to convert, only the format changes.
    if (form.payload.isEmpty()) {
        form.payloadFormat = to;
        return std::nullopt;
    }
    try {
        const QString converted = convertPayloadText(form.payload, form.payloadFormat, to);
        // Both fields are assigned only after the conversion has succeeded, so an error leaves the
        // text and its format matching each other.
        form.payload = converted;
        form.payloadFormat = to;
        return std::nullopt;
    } catch (const LayoutFormatError &error) {
        return QStringLiteral("Error converting format: ") + QString::fromUtf8(error.what());
    }
}

// Replaces the selection and returns the new text with the cursor position just behind the
// snippet. Replacing 2 characters from position 1 of "abcd" with "X" gives "aXd" and 2.
SnippetInsertion insertSnippet(const QString &text, int selectionStart, int selectionLength, const QString &snippet)
{
    // A start outside the text, such as -1 for no cursor, appends the snippet at the end.
    if (selectionStart < 0 || selectionStart > text.size())
        return {text + snippet, int(text.size() + snippet.size())};
    // The length is limited to what follows the start. The start is already known to be within the
    // text, so the upper bound cannot be negative.
    const int length = std::clamp<int>(selectionLength, 0, int(text.size()) - selectionStart);
    QString result = text;
    result.replace(selectionStart, length, snippet);
    return {result, int(selectionStart + snippet.size())};
}

bool showsRemoteFields(const CommandForm &form)
{
    return form.protocol == Protocol::remote;
}

bool showsWolFields(const CommandForm &form)
{
    return form.protocol == Protocol::wol;
}

// Collects the errors of all fields in one pass, so that each input can show its own, instead of
// stopping at the first.
CommandFieldErrors checkCommandFields(const CommandForm &form)
{
    CommandFieldErrors errors;
    if (form.name.isEmpty())
        errors.name = QStringLiteral("Please enter a name");
    // Remote commands go through a hub and Wake-on-LAN is addressed by MAC, so neither needs a
    // target.
    if (form.target.trimmed().isEmpty() && !showsRemoteFields(form) && !showsWolFields(form))
        errors.target = QStringLiteral("Target IP or URL is required");
    // A hidden payload field cannot be filled in, so it is not checked.
    const bool payloadOptional = (form.protocol == Protocol::http && !form.useAdvancedHttp) || showsRemoteFields(form);
    // In effect the payload is required for tcp and udp only: simple HTTP and remote may leave it
    // empty.
    if (payloadFieldShown(form) && !payloadOptional && form.payload.trimmed().isEmpty())
        errors.payload = QStringLiteral("Please enter a payload");
    if (showsWolFields(form)) {
        const QString mac = form.wolMac.trimmed();
        if (mac.isEmpty())
            errors.mac = QStringLiteral("MAC address is required");
        else if (!hasPlaceholder(mac) && !WakeOnLanMac::isValidMacFormat(mac))
            errors.mac = QStringLiteral("Invalid MAC address (use colon, dash, or dot separator)");
        // The bind address and the prefix are optional, so blank texts pass. A placeholder is
        // accepted in the bind address but not in the prefix, which must be a number.
        const QString bind = form.wolBind.trimmed();
        if (!bind.isEmpty() && !hasPlaceholder(bind) && !isIpv4(bind, Ipv4Form::typed()))
            errors.bind = QStringLiteral("Bind must be a dotted IPv4 address");
        const QString prefix = form.wolSubnetPrefix.trimmed();
        if (!prefix.isEmpty() && !isPrefixLength(prefix))
            errors.subnetPrefix = QStringLiteral("Enter 0–32");
    }
    if (form.protocol == Protocol::remote && !form.remoteHubId)
        errors.remoteHub = QStringLiteral("Remote Hub is required");
    return errors;
}

// Checks the hub choice against the known devices. With scope one and no member picked, the hub's
// default member has to stand in, so the hub must exist, have members and name a default; each
// failing step has its own message.
std::optional<QString> remoteConfigurationError(const CommandForm &form, const QList<DeviceItem> &devices)
{
    if (!showsRemoteFields(form))
        return std::nullopt;
    if (!form.remoteHubId)
        return QStringLiteral("Select a Remote Hub");
    if (form.remoteScope == hub::RemoteSendScope::one && !form.remoteMemberId) {
        const std::optional<DeviceItem> hub = hubById(form.remoteHubId, devices);
        if (!hub)
            return QStringLiteral("Selected Remote Hub was not found");
        if (hub::RemoteHubStore::memberIdsOf(*hub).isEmpty())
            return QStringLiteral("Hub has no members — add a remote or choose All members");
        if (!hub::RemoteHubStore::defaultMemberIdOf(*hub))
            return QStringLiteral("Hub has no default member — pick a member or set a hub default");
    }
    return std::nullopt;
}

// Returns the first problem only, the MAC before the prefix. A MAC with a placeholder ends the
// check without an error.
std::optional<QString> wolConfigurationError(const CommandForm &form)
{
    if (!showsWolFields(form))
        return std::nullopt;
    const QString mac = form.wolMac.trimmed();
    if (mac.isEmpty())
        return QStringLiteral("MAC address is required for Wake-on-LAN");
    if (!hasPlaceholder(mac)) {
        if (!WakeOnLanMac::isValidMacFormat(mac))
            return QStringLiteral("Invalid MAC address (use AA:BB:CC:DD:EE:FF)");
        const QString prefix = form.wolSubnetPrefix.trimmed();
        if (!prefix.isEmpty() && !isPrefixLength(prefix))
            return QStringLiteral("Subnet prefix must be an integer 0–32");
    }
    return std::nullopt;
}

// Each check returns nothing unless the form has its own protocol, so at most one of them can
// speak and their order does not affect the result.
std::optional<QString> configurationError(const CommandForm &form, const QList<DeviceItem> &devices)
{
    if (auto error = remoteConfigurationError(form, devices))
        return error;
    return wolConfigurationError(form);
}

// Drops a member that does not belong to the chosen hub, for instance after the hub was changed. A
// hub that is not found drops it as well.
void sanitizeRemoteMemberSelection(CommandForm &form, const QList<DeviceItem> &devices)
{
    if (!form.remoteMemberId)
        return;
    const std::optional<DeviceItem> hub = hubById(form.remoteHubId, devices);
    if (!hub || !hub::RemoteHubStore::memberIdsOf(*hub).contains(*form.remoteMemberId))
        form.remoteMemberId.reset();
}

void loadRemoteFieldsFromCommand(CommandForm &form, const LayoutCommand &command, std::optional<qint64> layoutHubId,
                                 const QList<DeviceItem> &devices)
{
    const bool hasParameters = command.parameters && command.parameters->is_object();
    std::optional<qint64> hubId;
    if (hasParameters && command.parameters->contains("hubId"))
        hubId = integerParameter(command.parameters->at("hubId"));
    // The layout's hub is only a fallback for a command that names none. If the command names a
    // hub that is no longer among the devices, the selection becomes empty rather than moving to
    // the layout's hub.
    if (!hubId)
        hubId = layoutHubId;
    form.remoteHubId = hubById(hubId, devices) ? hubId : std::nullopt;
    if (!hasParameters)
        return;
    const Json &parameters = *command.parameters;
    // An absent or unknown key name ends as powerOff, since an absent entry is read as null and so
    // as an empty text.
    form.remoteKey =
        parseRemoteKey(textParameter(parameters.value("remoteKey", Json()))).value_or(RemoteKey::powerOff);
    form.remoteScope = hub::RemoteSendService::parseScope(textParameter(parameters.value("scope", Json())));
    form.remoteMemberId = integerParameter(parameters.value("memberId", Json()));
    // Must come last: it compares the member just read with the hub selected above.
    sanitizeRemoteMemberSelection(form, devices);
}

std::optional<Json> remoteParametersOrNull(const CommandForm &form)
{
    if (!showsRemoteFields(form))
        return std::nullopt;
    // A member has meaning only for scope one. For other scopes it is left out of the parameters
    // even if the form still remembers a choice.
    const bool one = form.remoteScope == hub::RemoteSendScope::one;
    return hub::RemoteSendService::commandParameters(form.remoteHubId, one ? form.remoteMemberId : std::nullopt,
                                                     form.remoteKey, form.remoteScope);
}

// For other protocols the base passes through untouched, which lets commandFromForm chain this
// after the remote parameters. For WoL the form's fields are written over a copy of the base, and
// its other entries stay.
std::optional<Json> wolParametersOrNull(const CommandForm &form, const std::optional<Json> &base)
{
    if (!showsWolFields(form))
        return base;
    Json map = base && base->is_object() ? *base : Json::object();
    const auto setOrRemove = [&map](const char *key, const QString &text) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            map.erase(key);
        else
            map[key] = trimmed;
    };
    setOrRemove("mac", form.wolMac);
    setOrRemove("bindAddress", form.wolBind);
    const QString prefix = form.wolSubnetPrefix.trimmed();
    // A blank prefix removes the key, and a whole number is stored as a number, not as text. Other
    // text changes nothing in the map.
    if (prefix.isEmpty())
        map.erase("subnetPrefix");
    else if (const std::optional<qint64> value = decimalInteger(prefix))
        map["subnetPrefix"] = *value;
    if (map.empty())
        return std::nullopt;
    return map;
}

CommandForm loadCommandForm(const CommandFormSource &source)
{
    CommandForm form;
    // A new command starts from the form's defaults, with the layout's hub preselected if it is
    // still among the devices.
    if (!source.command) {
        form.remoteHubId = hubById(source.layoutHubId, source.devices) ? source.layoutHubId : std::nullopt;
        return form;
    }
    const LayoutCommand &command = *source.command;
    form.name = command.name;
    form.target = command.target.value_or(QString());
    form.port = command.port ? QString::number(*command.port) : QString();
    form.protocol = command.protocol;
    form.payloadFormat = command.payloadFormat;
    form.httpMethod = command.httpMethod;
    form.httpHeaders = command.httpHeaders;
    form.httpCookies = command.httpCookies.value_or(QString());
    form.httpAdvanced = command.httpAdvancedRequest.value_or(QString());
    // The command stores no separate flag for advanced mode; it is derived from a request text
    // being present.
    form.useAdvancedHttp = !form.httpAdvanced.isEmpty();
    form.followRedirects = command.followRedirects;
    form.maxRedirects = QString::number(command.maxRedirects);
    form.responseType = command.responseType;
    // A command without a strategy shows the same default as a new form.
    form.connectionStrategy = command.connectionStrategy.value_or(ConnectionStrategy::telnetPersistent);
    form.reauthCommandId = command.reauthCommandId;
    form.reauthTrigger = command.reauthTriggerPattern.value_or(QString());
    form.readyPattern = command.telnetReadyPattern.value_or(QString());
    form.requestTimeout = QString::number(command.requestTimeout);
    form.appendCrlf = command.appendCrlf;
    form.udpFrame = normalizeUdpFrame(command.udpFrame);
    form.telnetRequireReady = command.telnetRequireReady;
    loadTcpFieldsFromCommand(form, command);
    loadRemoteFieldsFromCommand(form, command, source.layoutHubId, source.devices);
    form.wolMac = command.wolMac().value_or(QString());
    form.wolBind = command.wolBindAddress().value_or(QString());
    const std::optional<qint64> prefix = command.wolSubnetPrefix();
    form.wolSubnetPrefix = prefix ? QString::number(*prefix) : QString();

    if (command.payloadFormat == PayloadFormat::hex) {
        form.payload = formatHexString(command.payload);
    } else {
        std::optional<QString> text;
        // The text is taken from the first source that has one: the template of the group sharing
        // the command, if syncing is asked for, then the stored text, then the decoded hex. The
        // search ends at the first matching group even if its template is empty.
        if (source.syncGroupTemplate && source.layout) {
            for (const ButtonGroup &group : source.layout->buttonGroups)
                if (group.sharedCommandId == command.id) {
                    if (!group.commandTemplate.isEmpty())
                        text = group.commandTemplate;
                    break;
                }
        }
        if (!text)
            text = command.payloadString;
        if (!text) {
            try {
                text = LayoutCommand::hexToString(command.payload);
            } catch (const LayoutFormatError &) {
                // Hex that cannot be decoded opens as an empty payload instead of making the load
                // fail.
                text = QString();
            }
        }
        form.payload = LayoutCommand::toDisplayString(*text);
    }
    // Payloads often carry logins: their text stays out of the log.
    qDebug().noquote() << QStringLiteral("Command editor loaded payload: format %1, length %2")
                              .arg(payloadFormatName(form.payloadFormat))
                              .arg(form.payload.size());
    return form;
}

LayoutCommand commandFromForm(const CommandForm &form, const QString &id)
{
    const bool wol = showsWolFields(form);
    // An empty request text does not count as advanced, so the normal payload is then saved even
    // with the mode switched on.
    const bool advancedHttp = form.protocol == Protocol::http && form.useAdvancedHttp && !form.httpAdvanced.isEmpty();
    QString payloadText;
    CustomCommandOptions options;
    if (wol || advancedHttp) {
        // An empty string, not an unset one, marks the text form as deliberately blank;
        // payloadText stays empty with it. In the hex case below, the option is left unset
        // instead.
        options.payloadString = QString();
    } else if (form.payloadFormat == PayloadFormat::string) {
        // custom() applies the escapes once to this text.
        payloadText = form.payload;
        options.payloadString = LayoutCommand::parseEscapeSequences(form.payload);
    } else {
        payloadText = form.payload;
    }
    // A blank port is saved as 9 for WoL, as 23 for tcp and as none for HTTP.
    const std::optional<qint64> port =
        wol && form.port.trimmed().isEmpty() ? std::optional<qint64>(9) : formPort(form.port, form.protocol);
    const std::optional<QString> target = form.target.isEmpty() ? std::nullopt : std::optional<QString>(form.target);

    options.httpMethod = form.httpMethod;
    options.httpHeaders = form.httpHeaders;
    options.httpCookies = noneWhenBlank(form.httpCookies);
    if (form.useAdvancedHttp)
        options.httpAdvancedRequest = form.httpAdvanced;
    options.connectionStrategy = form.connectionStrategy;
    options.reauthCommandId = form.reauthCommandId;
    options.appendCrlf = form.appendCrlf;
    options.udpFrame = form.udpFrame;
    options.telnetRequireReady = form.telnetRequireReady;
    options.responseType = form.responseType;
    options.reauthTriggerPattern = noneWhenBlank(form.reauthTrigger);
    options.telnetReadyPattern = noneWhenBlank(form.readyPattern);
    options.followRedirects = form.followRedirects;
    // Unreadable numbers fall back to 5 and 5000, the same values a new form starts with.
    options.maxRedirects = decimalInteger(form.maxRedirects).value_or(5);
    options.requestTimeout = decimalInteger(form.requestTimeout).value_or(5000);
    // An advanced profile is always saved under the custom preset's name, and its text is saved
    // only in that mode, so a text left over in the form is not stored beside a named preset.
    options.tcpPreset = form.useAdvancedTcpProfile ? tcpPresetName(TcpPreset::custom) : tcpPresetName(form.tcpPreset);
    if (form.useAdvancedTcpProfile)
        options.tcpTransportProfile = noneWhenBlank(form.tcpProfileText);
    options.tcpEncoding = tcpPayloadEncodingName(form.tcpEncoding);
    // The inner call gives parameters only for remote and the outer adds its own only for WoL, so
    // tcp, udp and HTTP commands are saved without any.
    options.parameters = wolParametersOrNull(form, remoteParametersOrNull(form));
    return LayoutCommand::custom(id, form.name, form.protocol, payloadText, form.payloadFormat, target, port, options);
}

// Only the template of the first sharing group is updated, in a copy the caller has to store. A
// hex command or one without stored text gives nothing, so the group's template is not
// overwritten.
std::optional<ButtonGroup> groupWithSavedTemplate(const LayoutModel &layout, const LayoutCommand &saved)
{
    if (saved.payloadFormat != PayloadFormat::string || !saved.payloadString)
        return std::nullopt;
    for (const ButtonGroup &group : layout.buttonGroups) {
        if (group.sharedCommandId != saved.id)
            continue;
        ButtonGroup changed = group;
        changed.commandTemplate = *saved.payloadString;
        return changed;
    }
    return std::nullopt;
}

} // namespace kelzo::layout
