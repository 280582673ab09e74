/*
 * Checks and converts the JSON of a single command, and compares what was sent and received with
 * an expected pattern. validateCommandJson returns its complaint as text, while the port, read and
 * pattern functions throw; a caller has to handle both styles. normalizeCommandProtocol has to run
 * before validation for icmp to be accepted. The optional made by compileExpectedPattern is handed
 * to assertExpectedPattern, where an empty one means there is nothing to check.
 */
#include "core/mcp/layout/command_rules.h"

#include "core/common/error_text.h"
#include "core/layout/exec/transports/wake_on_lan.h"
#include "core/layout/model/layout_command.h"
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/mcp_protocol.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kelzo {

namespace {

constexpr qint64 kLowestPort = 1;
constexpr qint64 kHighestPort = 65535;

bool isNonEmptyText(const Json &value)
{
    return value.is_string() && !value.get<QString>().isEmpty();
}

// Accepts decimal digits with an optional sign: "+80" gives 80, while "80.0", "0x50" and an empty
// text give nothing. A number too large for 64 bits fails through ok. Blanks are not accepted, so
// callers trim first.
std::optional<qint64> integerText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

QString portRangeMessage(const QString &context, const Json &value)
{
    return QStringLiteral("%1: \"port\" must be %2–%3 (got: %4)")
        .arg(context)
        .arg(kLowestPort)
        .arg(kHighestPort)
        .arg(layoutValueText(value));
}

} // namespace

// Stops at the first problem and returns its message; no value means that the checks passed. The
// id is checked first, so the last message can name the command by it.
std::optional<QString> validateCommandJson(const Json &command)
{
    if (!isNonEmptyText(layoutValueAt(command, "id")))
        return QStringLiteral("Command \"id\" is required (string)");
    if (!isNonEmptyText(layoutValueAt(command, "name")))
        return QStringLiteral("Command \"name\" is required (string)");
    if (!layoutValueAt(command, "type").is_string())
        return QStringLiteral("Command \"type\" must be a string (device|custom)");
    static const QStringList protocols{QStringLiteral("tcp"), QStringLiteral("http"), QStringLiteral("udp"),
                                       QStringLiteral("remote"), QStringLiteral("wol")};
    // The comparison is case-sensitive, so "TCP" is refused although the blunder scan would treat
    // it as tcp.
    const Json protocolValue = layoutValueAt(command, "protocol");
    const QString protocol = protocolValue.is_string() ? protocolValue.get<QString>() : QString();
    if (!protocolValue.is_string() || !protocols.contains(protocol))
        return QStringLiteral("Command \"protocol\" must be one of: %1 (got: %2)")
            .arg(protocols.join(QStringLiteral(", ")), layoutValueText(protocolValue));
    const Json port = layoutValueAt(command, "port");
    if ((protocol == QLatin1String("tcp") || protocol == QLatin1String("udp")) && port.is_null())
        return QStringLiteral("%1 command needs a \"port\"").arg(protocol);
    if (protocol == QLatin1String("wol")) {
        const Json parameters = layoutValueAt(command, "parameters");
        const Json macValue = layoutValueAt(parameters, "mac");
        const QString mac = macValue.is_null() ? QString() : layoutValueText(macValue).trimmed();
        if (!parameters.is_object() || mac.isEmpty())
            return QStringLiteral("wol command needs parameters.mac (e.g. AA:BB:CC:DD:EE:FF)");
        // A MAC with a placeholder cannot be parsed until it is filled, so it is let through here
        // as in the blunder scan.
        if (!mac.contains(QLatin1String("{{")) && !layout::parseWakeOnLanMac(mac))
            return QStringLiteral("wol command parameters.mac is invalid (use AA:BB:CC:DD:EE:FF)");
        const Json prefix = layoutValueAt(parameters, "subnetPrefix");
        if (!prefix.is_null()) {
            // Stays empty for a real such as 24.0 and for text that is not a whole number, and
            // both are refused below; the text "24" is accepted.
            std::optional<qint64> bits;
            // An unsigned value above 64 is replaced by 64, which is still out of range. Converted
            // directly, a huge one could turn negative in the signed type.
            if (prefix.is_number_integer())
                bits = prefix.is_number_unsigned() && prefix.get<quint64>() > 64 ? 64 : prefix.get<qint64>();
            else if (!prefix.is_number())
                bits = integerText(layoutValueText(prefix).trimmed());
            if (!bits || *bits < 0 || *bits > 32)
                return QStringLiteral("wol command parameters.subnetPrefix must be 0–32");
        }
    }
    if (!port.is_null() && !port.is_number_integer())
        return QStringLiteral("Command \"port\" must be an integer (got: %1) — send 80, not 80.0").arg(layoutValueText(port));
    // A port the socket cannot use would be cut to another port.
    if (port.is_number_integer()
        && (port.is_number_unsigned() ? port.get<quint64>() > quint64(kHighestPort)
                                      : port.get<qint64>() < kLowestPort || port.get<qint64>() > kHighestPort))
        return portRangeMessage(QStringLiteral("Command"), port);
    // Every other field as the app reads it: a wrong-typed one would make the
    // stored layout drop the whole command.
    try {
        // The parsed command is dropped; the call is made for the exception it throws on a field
        // it cannot read.
        layout::LayoutCommand::fromJson(command);
    } catch (const std::exception &error) {
        return QStringLiteral("Command \"%1\" has a field the app cannot read: %2")
            .arg(layoutValueText(layoutValueAt(command, "id")), errorText(error));
    }
    return std::nullopt;
}

void normalizeCommandProtocol(Json &command)
{
    // Case is ignored for this one word, so "ICMP" becomes "remote" too. Other protocols keep
    // their spelling and are left for validateCommandJson to judge.
    const Json protocol = layoutValueAt(command, "protocol");
    if (protocol.is_string() && protocol.get<QString>().toLower() == QLatin1String("icmp"))
        command["protocol"] = "remote";
}

// More lenient than validateCommandJson: 80.0 and the text " 80 " both give 80. Null means that no
// port was given and is not an error.
std::optional<qint64> coerceCommandPort(const Json &value, const QString &context)
{
    if (value.is_null())
        return std::nullopt;
    std::optional<qint64> port;
    // An unsigned JSON number also counts as an integer, so this branch must come first. Comparing
    // before the conversion keeps a value beyond the signed range from wrapping.
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(kHighestPort))
            throw McpToolException(portRangeMessage(context, value));
        port = qint64(value.get<quint64>());
    } else if (value.is_number_integer()) {
        port = value.get<qint64>();
    } else if (value.is_number()) {
        const double real = value.get<double>();
        if (!std::isfinite(real) || real != std::round(real))
            throw McpToolException(QStringLiteral("%1: \"port\" must be a whole number (got: %2)").arg(context, layoutValueText(value)));
        // The range is tested on the real number, because converting one outside the 64-bit range
        // to an integer is undefined.
        if (real < double(kLowestPort) || real > double(kHighestPort))
            throw McpToolException(portRangeMessage(context, value));
        port = qint64(real);
    } else if (value.is_string()) {
        port = integerText(value.get<QString>().trimmed());
    }
    if (!port)
        throw McpToolException(QStringLiteral("%1: \"port\" must be an integer (got: %2)").arg(context, layoutValueText(value)));
    // Catches what the branches above let through, such as 0, -1 or the text "70000".
    if (*port < kLowestPort || *port > kHighestPort)
        throw McpToolException(portRangeMessage(context, value));
    return port;
}

layout::LayoutCommand readLayoutCommand(const Json &command)
{
    try {
        return layout::LayoutCommand::fromJson(command);
    } catch (const std::exception &error) {
        // A parse failure leaves as the layout refusal with the reader's message, so callers need
        // not handle the model's own exceptions.
        throw layoutRejectedRefusal(errorText(error));
    }
}

layout::GroupCommandBinding agentGroupCommandBinding()
{
    layout::GroupCommandBinding binding;
    // Uses the same hexadecimal reading as commandTemplateText, so a payload reads alike in group
    // commands and in the blunder scan.
    binding.payloadAsText = hexPayloadToText;
    return binding;
}

// Unlike commandTemplateText, this returns a text payload as written, with hexadecimal left
// undecoded. A payload of another type is given as its JSON text, and null as an empty one.
QString commandPayloadEcho(const Json &command)
{
    const Json text = layoutValueAt(command, "payloadString");
    if (isNonEmptyText(text))
        return text.get<QString>();
    const Json payload = layoutValueAt(command, "payload");
    if (payload.is_string())
        return payload.get<QString>();
    return payload.is_null() ? QString() : QString::fromStdString(payload.dump());
}

QStringList commandPlaceholderNames(const QString &payload)
{
    // Differs from blunderPlaceholderNames: names are not trimmed, an empty one counts, and
    // repeats stay. "{{b}}{{a}}{{b}}" gives a, b, b after sorting.
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([^}]*)\\}\\}"));
    QStringList names;
    for (auto it = pattern.globalMatch(payload); it.hasNext();)
        names << it.next().captured(1);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// The pattern is the agent's own text: it runs on the engine whose step
// budget keeps a pathological one from holding the event loop.
bool expectedPatternFinds(const layout::JsRegExp &compiled, const QString &pattern, const QString &text)
{
    try {
        return compiled.exec(text).has_value();
    } catch (const layout::RegexError &) {
        // Running out of steps gets its own error code, so it can be told apart from a pattern
        // that did not match.
        throw McpToolException(QStringLiteral("expected_pattern is too costly to match (it ran past the regex engine's "
                                              "step limit); simplify the pattern, for example without nested "
                                              "repetition such as (a+)+"),
                               QStringLiteral("expected_pattern_too_costly"), Json{{"pattern", pattern}});
    }
}

} // namespace

std::optional<layout::JsRegExp> compileExpectedPattern(const QString &pattern)
{
    // No pattern means no check. Compiling is a step of its own, so an invalid pattern can be
    // refused before there is a response to compare.
    if (pattern.isEmpty())
        return std::nullopt;
    layout::JsRegExp compiled(pattern);
    if (!compiled.isValid())
        throw McpToolException(QStringLiteral("expected_pattern is not a valid regex: ") + compiled.errorString(),
                               QStringLiteral("invalid_expected_pattern"), Json{{"pattern", pattern}});
    return compiled;
}

void assertExpectedPattern(const std::optional<layout::JsRegExp> &compiled, const QString &pattern, const QString &echo,
                           const QString &response, const Json &extraFields)
{
    if (!compiled)
        return;
    // A match in either text is enough, so a pattern found only in the echo passes even with an
    // empty response. The echo is searched only when the response has no match.
    if (expectedPatternFinds(*compiled, pattern, response) || expectedPatternFinds(*compiled, pattern, echo))
        return;
    Json details{{"pattern", pattern}, {"responseBody", response}, {"payloadEcho", echo}};
    // Extra fields are written last and replace a standard detail of the same name.
    for (const auto &[key, value] : extraFields.items())
        details[key] = value;
    // This form of arg fills all three places in one pass, so a "%2" inside the pattern or
    // response is not taken for a place to fill.
    throw McpToolException(QStringLiteral("expected_pattern did not match. pattern=%1 responseBody=%2 payloadEcho=%3")
                               .arg(pattern, response.isEmpty() ? QStringLiteral("(empty)") : response, echo),
                           QStringLiteral("expected_pattern_mismatch"), details);
}

} // namespace kelzo
