/*
 * Turns a command key and its parameters into a request text from the command set's template and
 * sends it over HTTP. executeCommand runs the whole path: buildCommand checks version, transport
 * and key, validateParams completes a copy of the parameters, buildCommandV1_0_0 fills the
 * template, and sendCommand makes the request. The command set is only read, so one call leaves
 * nothing behind for the next. A failed check or request ends in a KelzoException.
 */
#include "core/devices/framework/command_handler.h"

#include "core/common/error_text.h"
#include "core/services/http/http_service.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace kelzo {

namespace {

const char *const kTransport = "http";

void log(const QString &line)
{
    qInfo().noquote() << QStringLiteral("CommandHandler: ") + line;
}

// Strings come out bare, since their JSON text would carry quotes into the command; the number 5
// becomes "5".
QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return toJsonText(value);
}

std::string key(const QString &text)
{
    return text.toStdString();
}

// Characters that cannot change the structure of a path, query or form body.
const QByteArray kKeptInValues = ",:";

} // namespace

QCoro::Task<QString> CommandHandler::executeCommand(QString commandKey, Json parameters) const
{
    // The text must be built before parameters is moved from. Defaults filled in on the way stay
    // in the builder's copy: host, url and httpMethod are read from the caller's own parameters.
    const QString command = buildCommand(commandKey, parameters, highestVersion());
    co_return co_await sendCommand(m_http, command, std::move(parameters));
}

QString CommandHandler::highestVersion()
{
    QStringList versions = {QString::fromLatin1(kVersion)};
    std::sort(versions.begin(), versions.end(), std::greater<>());
    return versions.first();
}

QString CommandHandler::buildCommand(const QString &commandKey, const Json &parameters, const QString &version) const
{
    // A set that is no object gives a null version here and is refused, so the lookups below can
    // count on an object.
    const Json setVersion = m_commandSet.is_object() ? m_commandSet.value("version", Json()) : Json();
    if (!setVersion.is_string() || textOf(setVersion) != version)
        throw KelzoException(QStringLiteral("Unsupported version: ") + version);
    const auto http = m_commandSet.find(kTransport);
    if (http == m_commandSet.end() || !http->is_object())
        throw KelzoException(QStringLiteral("Unsupported method: http"));
    if (!http->contains(key(commandKey)))
        throw KelzoException(QStringLiteral("Command %1 not found for method http").arg(commandKey));

    const Json resolved = validateParams(commandKey, parameters);
    // The first check only compares with the set's own version. A set and a caller that agree on
    // 2.0.0 get this far and stop here, as there is a builder for 1.0.0 alone.
    if (version != QLatin1String(kVersion))
        throw KelzoException(QStringLiteral("No command builder found for version: ") + version);
    const QString command = buildCommandV1_0_0(*http, QString::fromLatin1(kTransport), commandKey, resolved);

    log(QStringLiteral("Building command for method: http, commandKey: ") + commandKey);
    log(QStringLiteral("Resolved parameters: ") + toJsonText(resolved));
    log(QStringLiteral("Generated command: ") + command);
    return command;
}

Json CommandHandler::validateParams(const QString &commandKey, const Json &parameters) const
{
    // at() raises for an unknown key, so buildCommand looks the key up first; a direct caller must
    // do the same.
    const Json &definition = m_commandSet.at(kTransport).at(key(commandKey));
    if (!definition.is_object() || !definition.contains("params") || !definition.at("params").is_object()
        || definition.at("params").empty())
        return parameters;

    // Parameters that are no object count as none given, so a required one is then missing.
    Json resolved = parameters.is_object() ? parameters : Json::object();
    for (const auto &[name, description] : definition.at("params").items()) {
        const QString qname = QString::fromStdString(name);
        const bool given = resolved.contains(name);
        if (!description.is_object())
            continue;
        // This test comes before the default: a required parameter that is left out raises even
        // when its description has a default.
        if (description.value("required", false) == true && !given)
            throw KelzoException(QStringLiteral("Missing required parameter: ") + qname);
        if (!given) {
            if (description.contains("default"))
                resolved[name] = description.at("default");
            // A default is taken as it stands, without the range check below.
            continue;
        }
        if (description.value("type", Json()) == "rangeInt") {
            const Json &value = resolved.at(name);
            const Json min = description.value("min", Json());
            const Json max = description.value("max", Json());
            // With bounds 1 and 10, 10 passes, while 11, 5.0 and the text "5" raise. A bound that
            // is no number is not tested.
            const bool inRange = value.is_number_integer()
                                 && (!min.is_number() || value.get<double>() >= min.get<double>())
                                 && (!max.is_number() || value.get<double>() <= max.get<double>());
            if (!inRange)
                throw KelzoException(QStringLiteral("Parameter %1 must be an integer between %2 and %3")
                                         .arg(qname, toJsonText(min), toJsonText(max)));
        }
    }
    return resolved;
}

QString CommandHandler::buildCommandV1_0_0(const Json &transportCommands, const QString &transport,
                                           const QString &commandKey, const Json &parameters)
{
    const Json &definition = transportCommands.at(key(commandKey));
    const Json &templ = definition.is_object() ? definition.value("commandString", Json()) : definition;
    if (!templ.is_string())
        throw KelzoException(QStringLiteral("Invalid command template for %1 in method %2").arg(commandKey, transport));
    const QString text = textOf(templ);

    static const QRegularExpression placeholder(QStringLiteral("\\{\\{([^{}]+)\\}\\}"));
    QSet<QString> named;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        named.insert(it.next().captured(1));
    if (parameters.is_object()) {
        for (const auto &[name, value] : parameters.items()) {
            // An extra parameter, such as a host the template does not name, is logged and does
            // not stop the command.
            if (!named.contains(QString::fromStdString(name)))
                log(QStringLiteral("Warning: Placeholder {{%1}} not found in command.").arg(QString::fromStdString(name)));
        }
    }

    QString command;
    qsizetype from = 0;
    // Copies the text between placeholders and puts each value in place without scanning it again.
    // With "set?p={{p}}&q={{q}}" and only p given, as "a&b", the result is "set?p=a%26b&q={{q}}".
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        command += text.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const std::string name = key(match.captured(1));
        if (parameters.is_object() && parameters.contains(name))
            command += QString::fromLatin1(QUrl::toPercentEncoding(textOf(parameters.at(name)), kKeptInValues));
        else
            command += match.captured(0);
    }
    command += text.mid(from);

    // Braces in values were encoded as %7B and %7D, so a match here comes from the template.
    static const QRegularExpression unresolved(QStringLiteral("\\{\\{\\w+\\}\\}"));
    if (unresolved.match(command).hasMatch())
        log(QStringLiteral("Warning: Unresolved placeholders remain in command: ") + command);
    return command;
}

QCoro::Task<QString> CommandHandler::sendCommand(HttpService &http, QString command, Json parameters)
{
    const QString host = jsonText(parameters, "host");
    if (host == QLatin1String("999.999.999.999"))
        co_return QStringLiteral("Simulated command send for host 999.999.999.999: ") + command;

    const QString method = parameters.contains("httpMethod") ? textOf(parameters.at("httpMethod")) : QStringLiteral("GET");
    QString url;
    if (parameters.contains("url"))
        url = textOf(parameters.at("url"));
    else if (parameters.contains("host"))
        url = QStringLiteral("http://") + textOf(parameters.at("host")) + QLatin1Char('/') + command;
    else
        log(QStringLiteral("No address provided"));

    try {
        HttpResponse response;
        if (method == QLatin1String("POST")) {
            log(QStringLiteral("Sending POST to %1 with body %2").arg(url, command));
            response = co_await http.post(url, command,
                                          HttpService::createOptions("application/x-www-form-urlencoded"));
        } else {
            log(QStringLiteral("Sending GET to ") + url);
            response = co_await http.get(url);
        }
        co_return QStringLiteral("HTTP response: ") + response.text();
    } catch (const std::exception &e) {
        const auto *kelzo = dynamic_cast<const KelzoException *>(&e);
        // The text comes from message() for a KelzoException and from errorText for other errors;
        // either way the caller sees one exception type.
        throw KelzoException(QStringLiteral("Failed to send HTTP command: ")
                             + (kelzo ? kelzo->message() : errorText(e)));
    }
}

} // namespace kelzo
