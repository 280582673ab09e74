#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

#include <QRegularExpression>
#include <QDebug>

namespace kelzo::layout {

namespace {

const char *const httpMethodNames[] = {"get", "post", "put", "patch", "delete", "head", "options"};
const char *const strategyNames[] = {"tcpOneshot",       "tcpPersistent", "telnetOneshot",
                                     "telnetPersistent", "httpOneshot",   "httpManaged"};

// Headers read from JSON: every key and value as text.
Json headersAsTexts(const Json &object)
{
    Json headers = Json::object();
    for (auto it = object.begin(); it != object.end(); ++it)
        headers[it.key()] = valueText(it.value()).toStdString();
    return headers;
}

std::optional<ConnectionStrategy> strategyFromStored(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("httppersistent") || lower == QLatin1String("httpwithcookies")
        || lower == QLatin1String("httpwithbasicauth"))
        return ConnectionStrategy::httpManaged;
    return connectionStrategyFromName(text);
}

// What a command without a strategy of its own reads as. An HTTP command is
// always managed. A TCP command whose text has no strategy key at all (older
// texts) takes the one its own port suggests; one written without a strategy
// (null) keeps none, so the device's port decides as before it was stored.
std::optional<ConnectionStrategy> strategyWhenNoneStored(Protocol protocol, const std::optional<qint64> &port,
                                                         bool writtenAsNull)
{
    if (protocol == Protocol::http)
        return ConnectionStrategy::httpManaged;
    if (protocol == Protocol::tcp && !writtenAsNull)
        return !port || *port == 23 ? ConnectionStrategy::telnetPersistent : ConnectionStrategy::tcpPersistent;
    return std::nullopt;
}

Json optionalJson(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json();
}

} // namespace

QString commandTypeName(CommandType value)
{
    return value == CommandType::device ? QStringLiteral("device") : QStringLiteral("custom");
}

QString protocolName(Protocol value)
{
    switch (value) {
    case Protocol::http:
        return QStringLiteral("http");
    case Protocol::udp:
        return QStringLiteral("udp");
    case Protocol::remote:
        return QStringLiteral("remote");
    case Protocol::wol:
        return QStringLiteral("wol");
    case Protocol::tcp:
        break;
    }
    return QStringLiteral("tcp");
}

QString payloadFormatName(PayloadFormat value)
{
    return value == PayloadFormat::hex ? QStringLiteral("hex") : QStringLiteral("string");
}

QString httpMethodName(HttpMethod value)
{
    return QString::fromLatin1(httpMethodNames[int(value)]);
}

QString connectionStrategyName(ConnectionStrategy value)
{
    return QString::fromLatin1(strategyNames[int(value)]);
}

std::optional<HttpMethod> httpMethodFromName(const QString &name)
{
    const QString lower = name.toLower();
    for (int i = 0; i < int(std::size(httpMethodNames)); ++i)
        if (lower == QLatin1String(httpMethodNames[i]))
            return HttpMethod(i);
    return std::nullopt;
}

std::optional<ConnectionStrategy> connectionStrategyFromName(const QString &name)
{
    const QString lower = name.toLower();
    for (int i = 0; i < int(std::size(strategyNames)); ++i)
        if (lower == QString::fromLatin1(strategyNames[i]).toLower())
            return ConnectionStrategy(i);
    return std::nullopt;
}

LayoutCommand LayoutCommand::fromJson(const Json &object)
{
    LayoutCommand command;
    command.id = requireText(object, "id");
    command.name = requireText(object, "name");
    command.type = requireText(object, "type") == QLatin1String("device") ? CommandType::device : CommandType::custom;
    const QString protocol = requireText(object, "protocol");
    for (Protocol p : {Protocol::tcp, Protocol::http, Protocol::udp, Protocol::remote, Protocol::wol})
        if (protocol == protocolName(p))
            command.protocol = p;

    const auto format = optionalText(object, "payloadFormat");
    command.payloadFormat = format == QStringLiteral("hex") ? PayloadFormat::hex : PayloadFormat::string;
    command.parameters = jsonMember(object, "parameters").is_object()
                             ? std::optional<Json>(jsonMember(object, "parameters"))
                             : std::nullopt;
    if (const auto method = optionalText(object, "httpMethod"))
        command.httpMethod = httpMethodFromName(*method);

    command.target = optionalText(object, "target");
    command.port = optionalInt(object, "port");
    if (const auto strategy = optionalText(object, "connectionStrategy"))
        command.connectionStrategy = strategyFromStored(*strategy);
    else
        command.connectionStrategy =
            strategyWhenNoneStored(command.protocol, command.port, jsonHas(object, "connectionStrategy"));
    if (jsonMember(object, "httpHeaders").is_object())
        command.httpHeaders = headersAsTexts(jsonMember(object, "httpHeaders"));

    // The payload. payloadString holds the text with its escapes applied, so
    // the hexadecimal payload is derived from it as it stands: parsing the
    // escapes again would change a literal backslash sequence on every reload.
    QString payload = optionalText(object, "payload").value_or(QString());
    std::optional<QString> payloadString = optionalText(object, "payloadString");
    static const QRegularExpression hexOnly(QStringLiteral("^[0-9A-Fa-f\\s]+$"));
    if (command.payloadFormat == PayloadFormat::string && !payload.isEmpty() && !hexOnly.match(payload).hasMatch()) {
        // Earlier layouts kept string payloads as plain text. The text may be
        // a login with its password: only its length is logged.
        payloadString = parseEscapeSequences(payload);
        payload = stringToHex(*payloadString);
        qDebug().noquote() << QStringLiteral("  Converted legacy string format, payloadStr length: %1")
                                  .arg(payloadString->size());
    }
    if (command.payloadFormat == PayloadFormat::string && payloadString && !payloadString->isEmpty()) {
        payload = stringToHex(*payloadString);
    } else if (command.payloadFormat == PayloadFormat::hex && !payload.isEmpty()) {
        QString cleaned = payload;
        cleaned.remove(QLatin1Char(' ')).remove(QStringLiteral("0x"));
        try {
            payloadString = hexToString(cleaned.toUpper());
        } catch (const LayoutFormatError &) {
        }
    }
    command.payload = payload;
    command.payloadString = payloadString;

    command.httpCookies = optionalText(object, "httpCookies");
    command.httpAdvancedRequest = optionalText(object, "httpAdvancedRequest");
    command.reauthCommandId = optionalText(object, "reauthCommandId");
    command.reauthTriggerPattern = optionalText(object, "reauthTriggerPattern");
    command.telnetReadyPattern = optionalText(object, "telnetReadyPattern");
    command.appendCrlf = optionalBool(object, "appendCrlf");
    command.telnetRequireReady = optionalBool(object, "telnetRequireReady").value_or(false);
    command.followRedirects = optionalBool(object, "followRedirects").value_or(true);
    command.maxRedirects = optionalInt(object, "maxRedirects").value_or(5);
    command.responseType = optionalText(object, "responseType").value_or(QStringLiteral("json"));
    command.requestTimeout = optionalInt(object, "requestTimeout").value_or(5000);
    command.folderId = optionalText(object, "folderId");
    command.tcpPreset = optionalText(object, "tcpPreset");
    command.tcpTransportProfile = optionalText(object, "tcpTransportProfile");
    command.tcpEncoding = optionalText(object, "tcpEncoding");
    command.layoutKitId = optionalText(object, "layoutKitId");
    command.layoutKitTemplateId = optionalText(object, "layoutKitTemplateId");
    command.layoutKitFingerprint = optionalText(object, "layoutKitFingerprint");

    const Json &frame = jsonMember(object, "udpFrame");
    if (!frame.is_null()) {
        const QString text = valueText(frame).trimmed().toLower();
        if (!text.isEmpty() && text != QLatin1String("none"))
            command.udpFrame = text;
    }
    return command;
}

Json LayoutCommand::toJson() const
{
    Json object = Json::object();
    object["id"] = id;
    object["name"] = name;
    object["type"] = commandTypeName(type);
    object["protocol"] = protocolName(protocol);
    object["target"] = optionalJson(target);
    object["port"] = port ? Json(*port) : Json();
    object["payload"] = payload;
    object["payloadString"] = optionalJson(payloadString);
    object["payloadFormat"] = payloadFormatName(payloadFormat);
    object["parameters"] = parameters ? *parameters : Json();
    object["httpMethod"] = httpMethod ? Json(httpMethodName(*httpMethod)) : Json();
    object["httpHeaders"] = httpHeaders ? *httpHeaders : Json();
    object["httpCookies"] = optionalJson(httpCookies);
    object["httpAdvancedRequest"] = optionalJson(httpAdvancedRequest);
    object["connectionStrategy"] = connectionStrategy ? Json(connectionStrategyName(*connectionStrategy)) : Json();
    object["reauthCommandId"] = optionalJson(reauthCommandId);
    object["reauthTriggerPattern"] = optionalJson(reauthTriggerPattern);
    object["telnetReadyPattern"] = optionalJson(telnetReadyPattern);
    if (appendCrlf)
        object["appendCrlf"] = *appendCrlf;
    if (udpFrame && !udpFrame->trimmed().isEmpty())
        object["udpFrame"] = *udpFrame;
    if (telnetRequireReady)
        object["telnetRequireReady"] = true;
    object["followRedirects"] = followRedirects;
    object["maxRedirects"] = maxRedirects;
    object["responseType"] = responseType;
    object["requestTimeout"] = requestTimeout;
    object["folderId"] = optionalJson(folderId);
    if (tcpPreset)
        object["tcpPreset"] = *tcpPreset;
    if (tcpTransportProfile && !tcpTransportProfile->isEmpty())
        object["tcpTransportProfile"] = *tcpTransportProfile;
    if (tcpEncoding)
        object["tcpEncoding"] = *tcpEncoding;
    for (const auto &[key, value] : {std::pair{"layoutKitId", &layoutKitId},
                                     std::pair{"layoutKitTemplateId", &layoutKitTemplateId},
                                     std::pair{"layoutKitFingerprint", &layoutKitFingerprint}})
        if (*value && !(*value)->isEmpty())
            object[key] = **value;
    return object;
}

LayoutCommand LayoutCommand::custom(const QString &id, const QString &name, Protocol protocol,
                                    const QString &payloadText, PayloadFormat format, std::optional<QString> target,
                                    std::optional<qint64> port, const CustomCommandOptions &options)
{
    LayoutCommand command;
    command.id = id;
    command.name = name;
    command.type = CommandType::custom;
    command.protocol = protocol;
    command.payloadFormat = format;
    command.target = std::move(target);
    command.port = port;
    std::optional<QString> converted;
    if (format == PayloadFormat::string) {
        converted = parseEscapeSequences(payloadText);
        command.payload = stringToHex(*converted);
    } else {
        command.payload = QString(payloadText).remove(QLatin1Char(' ')).toUpper();
        try {
            converted = hexToString(command.payload);
        } catch (const LayoutFormatError &) {
        }
    }
    command.payloadString = options.payloadString ? options.payloadString : converted;
    command.parameters = options.parameters;
    command.httpMethod = options.httpMethod;
    command.httpHeaders = options.httpHeaders;
    command.httpCookies = options.httpCookies;
    command.httpAdvancedRequest = options.httpAdvancedRequest;
    command.connectionStrategy = options.connectionStrategy;
    command.reauthCommandId = options.reauthCommandId;
    command.reauthTriggerPattern = options.reauthTriggerPattern;
    command.telnetReadyPattern = options.telnetReadyPattern;
    command.appendCrlf = options.appendCrlf;
    command.udpFrame = options.udpFrame;
    command.telnetRequireReady = options.telnetRequireReady;
    command.followRedirects = options.followRedirects;
    command.maxRedirects = options.maxRedirects;
    command.responseType = options.responseType;
    command.requestTimeout = options.requestTimeout;
    command.tcpPreset = options.tcpPreset;
    command.tcpEncoding = options.tcpEncoding;
    command.tcpTransportProfile = options.tcpTransportProfile;
    return command;
}

LayoutCommand LayoutCommand::device(const QString &id, const QString &name, const QString &payload,
                                    std::optional<Json> parameters)
{
    LayoutCommand command;
    command.id = id;
    command.name = name;
    command.type = CommandType::device;
    command.protocol = Protocol::tcp;
    command.payloadFormat = PayloadFormat::string;
    command.payload = payload;
    command.parameters = std::move(parameters);
    return command;
}

LayoutCommand LayoutCommand::copyWith(const CommandChanges &c) const
{
    LayoutCommand copy = *this;
    auto take = [](auto &field, const auto &change) {
        if (change)
            field = *change;
    };
    take(copy.id, c.id);
    take(copy.name, c.name);
    take(copy.type, c.type);
    take(copy.target, c.target);
    take(copy.port, c.port);
    take(copy.payload, c.payload);
    take(copy.payloadString, c.payloadString);
    take(copy.parameters, c.parameters);
    take(copy.httpMethod, c.httpMethod);
    take(copy.httpHeaders, c.httpHeaders);
    take(copy.httpCookies, c.httpCookies);
    take(copy.httpAdvancedRequest, c.httpAdvancedRequest);
    take(copy.connectionStrategy, c.connectionStrategy);
    take(copy.reauthCommandId, c.reauthCommandId);
    take(copy.reauthTriggerPattern, c.reauthTriggerPattern);
    take(copy.telnetReadyPattern, c.telnetReadyPattern);
    take(copy.appendCrlf, c.appendCrlf);
    take(copy.udpFrame, c.udpFrame);
    take(copy.telnetRequireReady, c.telnetRequireReady);
    take(copy.followRedirects, c.followRedirects);
    take(copy.maxRedirects, c.maxRedirects);
    take(copy.responseType, c.responseType);
    take(copy.requestTimeout, c.requestTimeout);
    take(copy.folderId, c.folderId);
    take(copy.tcpPreset, c.tcpPreset);
    take(copy.tcpTransportProfile, c.tcpTransportProfile);
    take(copy.tcpEncoding, c.tcpEncoding);
    return copy;
}

bool LayoutCommand::hasExecutionTarget(const QString &deviceAddress) const
{
    if (protocol == Protocol::remote || protocol == Protocol::wol)
        return true;
    return !(target ? *target : deviceAddress).isEmpty();
}

namespace {

std::optional<QString> parameterText(const std::optional<Json> &parameters, const char *key)
{
    const Json &value = parameters ? jsonMember(*parameters, key) : jsonMember(Json(), key);
    if (value.is_null())
        return std::nullopt;
    const QString text = valueText(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

std::optional<QString> LayoutCommand::wolMac() const
{
    return parameterText(parameters, "mac");
}

std::optional<QString> LayoutCommand::wolBindAddress() const
{
    return parameterText(parameters, "bindAddress");
}

std::optional<qint64> LayoutCommand::wolSubnetPrefix() const
{
    if (!parameters)
        return std::nullopt;
    const Json &value = jsonMember(*parameters, "subnetPrefix");
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    return integerFromText(valueText(value).trimmed());
}

QString LayoutCommand::stringToHex(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QStringList pairs;
    pairs.reserve(bytes.size());
    for (const char byte : bytes)
        pairs.append(QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper());
    return pairs.join(QLatin1Char(' '));
}

QByteArray LayoutCommand::hexStringToBytes(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char(' ')).remove(QStringLiteral("0x")).remove(QStringLiteral("0X"));
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < cleaned.size(); i += 2) {
        const QChar high = cleaned.at(i);
        const QChar low = cleaned.at(i + 1);
        const auto isHex = [](QChar c) { return c.unicode() < 128 && isxdigit(c.unicode()); };
        if (!isHex(high) || !isHex(low))
            throw LayoutFormatError(QStringLiteral("Invalid hexadecimal pair: ") + cleaned.mid(i, 2));
        bytes.append(char(cleaned.mid(i, 2).toUInt(nullptr, 16)));
    }
    return bytes;
}

QString LayoutCommand::hexToString(const QString &text)
{
    return QString::fromLatin1(hexStringToBytes(text));
}

QString LayoutCommand::parseEscapeSequences(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
    result.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    result.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    result.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    result.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return result;
}

QString LayoutCommand::toDisplayString(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n"));
    result.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    result.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    result.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    // Marks from the private use area that the text does not hold.
    const QString escapes[] = {QStringLiteral("\\r\\n"), QStringLiteral("\\r"), QStringLiteral("\\n"),
                               QStringLiteral("\\t"), QStringLiteral("\\\\")};
    QString marks[5];
    char16_t next = 0xE000;
    for (QString &mark : marks) {
        while (result.contains(QChar(next)))
            ++next;
        mark = QChar(next++);
    }
    for (int i = 0; i < 5; ++i)
        result.replace(escapes[i], marks[i]);
    result.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    for (int i = 0; i < 5; ++i)
        result.replace(marks[i], escapes[i]);
    return result;
}

} // namespace kelzo::layout
