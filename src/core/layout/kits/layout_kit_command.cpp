/*
 * Turns a kit's JSON command templates into LayoutCommand records. Reading and deciding are kept
 * apart: the fromJson methods store the members as optionals, and expand later chooses protocol,
 * payload and connection strategy from the kind word and the kit's defaults. On top of that choice
 * expand lays the template's own method and then its override object, so later layers win over
 * earlier ones. Only the id and name passed through expand stay out of the override's reach.
 */
#include "core/layout/kits/layout_kit_command.h"

#include "core/layout/exec/http/http_command_sender.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"
#include "core/layout/exec/transports/udp_frame.h"
#include "core/layout/kits/layout_kit_values.h"

namespace kelzo::layout {

namespace {

// Gives nothing for an absent or unknown word, and expand then falls back to telnetPersistent.
// Blanks around the word and its case do not count: " One-Shot " becomes "one-shot" and selects
// telnetOneshot.
std::optional<ConnectionStrategy> telnetStrategyFromWord(const Json *value)
{
    if (!value)
        return std::nullopt;
    const QString word = kitjson::asText(*value).trimmed().toLower();
    if (word == u"telnetoneshot" || word == u"oneshot" || word == u"one_shot" || word == u"one-shot")
        return ConnectionStrategy::telnetOneshot;
    if (word == u"telnetpersistent" || word == u"persistent")
        return ConnectionStrategy::telnetPersistent;
    return std::nullopt;
}

} // namespace

LayoutKitCommandDefaults LayoutKitCommandDefaults::fromJson(const Json &object)
{
    LayoutKitCommandDefaults defaults;
    if (const Json *telnet = kitjson::objectMember(object, "telnet")) {
        defaults.telnetTarget = kitjson::optionalText(*telnet, "target");
        defaults.telnetPort = kitjson::integer(*telnet, "port");
        defaults.telnetAppendCrlf = kitjson::flag(*telnet, "appendCrlf");
        const Json *strategy = kitjson::member(*telnet, "connectionStrategy");
        // A JSON null is passed on as a null pointer, since the function tests only the pointer
        // and would otherwise read the null as text.
        defaults.telnetConnectionStrategy = telnetStrategyFromWord(strategy && !strategy->is_null() ? strategy : nullptr);
        defaults.telnetReadyPattern = kitjson::optionalText(*telnet, "expectedIndicator");
        // "expectedIndicator" wins; "readyPattern" is read only when the first gave no text.
        if (!defaults.telnetReadyPattern)
            defaults.telnetReadyPattern = kitjson::optionalText(*telnet, "readyPattern");
        defaults.telnetPreset = kitjson::optionalText(*telnet, "preset");
    }
    if (const Json *udp = kitjson::objectMember(object, "udp")) {
        defaults.udpPort = kitjson::integer(*udp, "port");
        defaults.udpAppendCrlf = kitjson::flag(*udp, "appendCrlf");
        std::optional<QString> frame = kitjson::optionalText(*udp, "frame");
        if (!frame)
            frame = kitjson::optionalText(*udp, "udpFrame");
        defaults.udpFrame = normalizeUdpFrame(frame);
    }
    return defaults;
}

std::optional<HttpMethod> parseMethod(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    const QString word = kitjson::asText(*value).toLower();
    if (word == u"post")
        return HttpMethod::post;
    if (word == u"put")
        return HttpMethod::put;
    if (word == u"patch")
        return HttpMethod::patch;
    if (word == u"delete")
        return HttpMethod::delete_;
    if (word == u"head")
        return HttpMethod::head;
    if (word == u"options")
        return HttpMethod::options;
    // Reached by unknown words as well, so the result still holds a value. In expand that value
    // replaces the method the kind chose: an http_post_json template with method "fetch" ends up
    // as get.
    return HttpMethod::get;
}

LayoutKitCommand LayoutKitCommand::fromJson(const Json &object)
{
    LayoutKitCommand command;
    command.id = kitjson::text(object, "id");
    command.name = kitjson::text(object, "name");
    command.kind = kitjson::optionalText(object, "kind");
    command.hex = kitjson::optionalText(object, "hex");
    command.line = kitjson::optionalText(object, "line");
    command.path = kitjson::optionalText(object, "path");
    command.body = kitjson::optionalText(object, "body");
    command.method = parseMethod(kitjson::member(object, "method"));
    const Json *full = kitjson::member(object, "full");
    // The choice depends on null, not on type. A "full" holding a string still hides a
    // "layoutCommand" object, then fails the object test below, and the template keeps no
    // override.
    const Json *override = full && !full->is_null() ? full : kitjson::member(object, "layoutCommand");
    if (override && override->is_object())
        command.layoutCommand = *override;
    return command;
}

LayoutCommand LayoutKitCommand::expand(const LayoutKitCommandDefaults &defaults, const QString &commandId,
                                       const QString &target) const
{
    // A missing kind becomes "tcp_hex", which has no branch of its own: it lands in the final else
    // together with any unknown word, giving a persistent TCP command with a hex payload.
    const QString kindWord = kind.value_or(QStringLiteral("tcp_hex")).trimmed().toLower();
    // Only the hex text is trimmed. Blanks at either end of a line are part of what is sent and
    // are kept.
    const QString hexPayload = hex.value_or(QString()).trimmed();
    const QString linePayload = line.value_or(QString());

    // The fixed fields (custom type, no ready wait, redirects, JSON replies,
    // 5 s) are the record's defaults.
    LayoutCommand command;
    command.id = commandId;
    command.name = name;
    command.type = CommandType::custom;
    command.target = target;
    // A text payload is stored twice, hex-encoded in payload and readable in payloadString, and
    // both must come from the same text. asHex sets payload alone.
    const auto asString = [&command](const QString &text) {
        command.payload = LayoutCommand::stringToHex(text);
        command.payloadString = text;
        command.payloadFormat = PayloadFormat::string;
    };
    const auto asHex = [&command, &hexPayload] {
        command.payload = hexPayload;
        command.payloadFormat = PayloadFormat::hex;
    };

    if (kindWord == u"http_get") {
        command.protocol = Protocol::http;
        asString(kitHttpPathToUrlPayload(path.value_or(QStringLiteral("/"))));
        command.httpMethod = HttpMethod::get;
        command.connectionStrategy = ConnectionStrategy::httpManaged;
    } else if (kindWord == u"http_post_json") {
        command.protocol = Protocol::http;
        const QString url = kitHttpHostAndPathToUrl(target, path.value_or(QStringLiteral("/")));
        // The built URL replaces the target only when it carries a lower-case http or https
        // scheme; otherwise the address passed in stays.
        if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")))
            command.target = url;
        asString(body.value_or(QString()));
        command.httpMethod = HttpMethod::post;
        command.connectionStrategy = ConnectionStrategy::httpManaged;
    } else if (kindWord == u"rs232_hex") {
        command.protocol = Protocol::tcp;
        asHex();
        command.connectionStrategy = ConnectionStrategy::tcpOneshot;
    } else if (kindWord == u"telnet_line") {
        command.protocol = Protocol::tcp;
        // Trimming serves only the emptiness test. A target of blanks leaves the device address in
        // place, while any other is stored exactly as the kit wrote it.
        if (defaults.telnetTarget && !defaults.telnetTarget->trimmed().isEmpty())
            command.target = *defaults.telnetTarget;
        command.port = defaults.telnetPort;
        asString(linePayload);
        command.connectionStrategy = defaults.telnetConnectionStrategy.value_or(ConnectionStrategy::telnetPersistent);
        command.telnetReadyPattern = defaults.telnetReadyPattern;
        command.appendCrlf = defaults.telnetAppendCrlf;
        // The preset is applied after the telnet fields are set, so it has the last word on
        // whatever it changes. Its name must match exactly, unlike the kind word, and other names
        // have no effect.
        if (defaults.telnetPreset && *defaults.telnetPreset == u"telnetCli")
            command = applyTcpPresetToCommand(command, TcpPreset::telnetCli);
    } else if (kindWord == u"udp_line") {
        command.protocol = Protocol::udp;
        command.port = defaults.udpPort;
        asString(linePayload);
        command.appendCrlf = defaults.udpAppendCrlf;
        command.udpFrame = defaults.udpFrame;
    } else if (kindWord == u"udp_hex") {
        command.protocol = Protocol::udp;
        command.port = defaults.udpPort;
        asHex();
        command.udpFrame = defaults.udpFrame;
    } else {
        command.protocol = Protocol::tcp;
        asHex();
        command.connectionStrategy = ConnectionStrategy::tcpPersistent;
    }

    // Comes after the branches so that the template's own method beats the one its kind set, for
    // example put instead of post.
    if (method)
        command.httpMethod = method;
    if (layoutCommand && layoutCommand->is_object() && !layoutCommand->empty()) {
        Json merged = command.toJson();
        // The merge is shallow: a nested object in the override replaces the whole member instead
        // of being combined with it, and a null replaces the value too.
        for (auto it = layoutCommand->begin(); it != layoutCommand->end(); ++it)
            merged[it.key()] = it.value();
        // Written back after the merge because an import records commandId for this template and
        // looks the command up by it; an id from the override would break that link.
        merged["id"] = commandId;
        merged["name"] = name;
        const auto targetIt = merged.find("target");
        // An override may change the target but not blank it. For null or "" the target argument
        // goes back in, not the URL or telnet default a branch may have chosen.
        const bool hasTarget =
            targetIt != merged.end() && !targetIt->is_null() && !kitjson::asText(*targetIt).isEmpty();
        if (!hasTarget)
            merged["target"] = target;
        command = LayoutCommand::fromJson(merged);
    }
    return command;
}

} // namespace kelzo::layout
