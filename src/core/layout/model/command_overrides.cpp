// Override maps: a command's fields changed for one use, laid over a library
// command just before it is sent, and made from an edited copy of it.
#include "core/layout/model/layout_command.h"
#include "core/common/json_read.h"
#include "core/layout/model/layout_json.h"

#include <cmath>

namespace kelzo::layout {

namespace {

// A null value gives none, so a text override cannot be told apart from one that was never set.
// Values of other types go through valueText, so a number stored in a text field is still used.
std::optional<QString> overrideText(const Json &overrides, const char *key)
{
    const Json &value = jsonMember(overrides, key);
    if (value.is_null())
        return std::nullopt;
    return valueText(value);
}

// Accepts three spellings of a number. An integer is taken as it is, a float goes through
// json::wholeNumber, and anything else is turned into text and parsed, so a port typed as "8080"
// is read by integerFromText.
std::optional<qint64> overrideInt(const Json &overrides, const char *key)
{
    const Json &value = jsonMember(overrides, key);
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        return json::wholeNumber(value.get<double>());
    }
    return integerFromText(valueText(value));
}

// Absence and a bad value differ here: a missing key gives none, while a key that is present but
// not a boolean, such as null, 1 or "true", gives false. The type test comes first because
// get<bool> throws on other types.
std::optional<bool> overrideBool(const Json &overrides, const char *key)
{
    if (!jsonHas(overrides, key))
        return std::nullopt;
    const Json &value = jsonMember(overrides, key);
    return value.is_boolean() && value.get<bool>();
}

// None becomes a JSON null rather than a missing key, so the map can record that a field was
// cleared.
Json textJson(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json();
}

} // namespace

// Works on a copy and leaves the library command untouched. Most overrides are gathered in one
// CommandChanges and laid over in a single copyWith; anything but a filled object returns the
// command unchanged.
LayoutCommand LayoutCommand::applyOverrides(const Json &overrides) const
{
    if (!overrides.is_object() || overrides.empty())
        return *this;
    CommandChanges c;
    c.target = overrideText(overrides, "target");
    c.port = overrideInt(overrides, "port");
    c.payload = overrideText(overrides, "payload");
    c.payloadString = overrideText(overrides, "payloadString");
    // Only a text is looked up as a method name; any other type leaves the change unset instead of
    // failing.
    if (const Json &method = jsonMember(overrides, "httpMethod"); method.is_string())
        c.httpMethod = httpMethodFromName(textOf(method));
    // Header values are turned into texts one by one. The resulting map is handed over whole, even
    // when it is empty.
    if (const Json &headers = jsonMember(overrides, "httpHeaders"); headers.is_object()) {
        Json texts = Json::object();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            texts[it.key()] = valueText(it.value()).toStdString();
        c.httpHeaders = texts;
    }
    c.httpCookies = overrideText(overrides, "httpCookies");
    c.httpAdvancedRequest = overrideText(overrides, "httpAdvancedRequest");
    c.reauthCommandId = overrideText(overrides, "reauthCommandId");
    c.reauthTriggerPattern = overrideText(overrides, "reauthTriggerPattern");
    c.telnetReadyPattern = overrideText(overrides, "telnetReadyPattern");
    c.appendCrlf = overrideBool(overrides, "appendCrlf");
    c.udpFrame = overrideText(overrides, "udpFrame");
    c.telnetRequireReady = overrideBool(overrides, "telnetRequireReady");
    c.followRedirects = overrideBool(overrides, "followRedirects");
    c.maxRedirects = overrideInt(overrides, "maxRedirects");
    c.responseType = overrideText(overrides, "responseType");
    c.requestTimeout = overrideInt(overrides, "requestTimeout");
    if (const Json &strategy = jsonMember(overrides, "connectionStrategy"); strategy.is_string())
        c.connectionStrategy = connectionStrategyFromName(textOf(strategy));
    c.tcpPreset = overrideText(overrides, "tcpPreset");
    c.tcpTransportProfile = overrideText(overrides, "tcpTransportProfile");
    c.tcpEncoding = overrideText(overrides, "tcpEncoding");
    LayoutCommand command = copyWith(c);
    // Parameters are set after copyWith because null has a meaning of its own here: it removes
    // them. Hence the jsonHas test, which tells a null from a missing key. An object replaces the
    // parameters whole, without merging, and any other type leaves them alone.
    if (jsonHas(overrides, "parameters")) {
        const Json &parameters = jsonMember(overrides, "parameters");
        if (parameters.is_null())
            command.parameters.reset();
        else if (parameters.is_object())
            command.parameters = parameters;
    }
    return command;
}

// Two absent maps are equal, but an absent map and an empty one are not.
bool _parametersMapsEqual(const std::optional<Json> &first, const std::optional<Json> &second)
{
    if (!first || !second)
        return !first && !second;
    // The loop below walks the first map's keys only, so without this test {a: 1} would equal {a:
    // 1, b: 2}.
    if (first->size() != second->size())
        return false;
    for (auto it = first->begin(); it != first->end(); ++it) {
        const Json &other = jsonMember(*second, it.key().c_str());
        // Nested lists and maps compare by content.
        if (!(other == it.value()))
            return false;
    }
    return true;
}

// Records only the fields that differ, under the keys applyOverrides reads: port 80 edited to 8080
// gives {"port": 8080}, and equal commands give an empty object. A new field that can be
// overridden needs a line in both functions.
Json overridesFromBase(const LayoutCommand &base, const LayoutCommand &edited)
{
    Json map = Json::object();
    // The optionals are compared themselves, so a field going from none to an empty text counts as
    // a change.
    const auto text = [&map](const char *key, const std::optional<QString> &b, const std::optional<QString> &e) {
        if (b != e)
            map[key] = textJson(e);
    };
    const auto integer = [&map](const char *key, const std::optional<qint64> &b, const std::optional<qint64> &e) {
        if (b != e)
            map[key] = e ? Json(*e) : Json();
    };
    text("target", base.target, edited.target);
    integer("port", base.port, edited.port);
    text("payload", base.payload, edited.payload);
    text("payloadString", base.payloadString, edited.payloadString);
    if (base.httpMethod != edited.httpMethod)
        map["httpMethod"] = edited.httpMethod ? Json(httpMethodName(*edited.httpMethod)) : Json();
    // Headers are stored as a whole: changing one of three writes all three.
    if (!_parametersMapsEqual(edited.httpHeaders, base.httpHeaders))
        map["httpHeaders"] = edited.httpHeaders ? *edited.httpHeaders : Json();
    text("httpCookies", base.httpCookies, edited.httpCookies);
    text("httpAdvancedRequest", base.httpAdvancedRequest, edited.httpAdvancedRequest);
    text("reauthCommandId", base.reauthCommandId, edited.reauthCommandId);
    text("reauthTriggerPattern", base.reauthTriggerPattern, edited.reauthTriggerPattern);
    text("telnetReadyPattern", base.telnetReadyPattern, edited.telnetReadyPattern);
    if (base.appendCrlf != edited.appendCrlf)
        map["appendCrlf"] = edited.appendCrlf ? Json(*edited.appendCrlf) : Json();
    text("udpFrame", base.udpFrame, edited.udpFrame);
    if (base.telnetRequireReady != edited.telnetRequireReady)
        map["telnetRequireReady"] = edited.telnetRequireReady;
    if (base.followRedirects != edited.followRedirects)
        map["followRedirects"] = edited.followRedirects;
    integer("maxRedirects", base.maxRedirects, edited.maxRedirects);
    text("responseType", base.responseType, edited.responseType);
    integer("requestTimeout", base.requestTimeout, edited.requestTimeout);
    if (base.connectionStrategy != edited.connectionStrategy)
        map["connectionStrategy"] =
            edited.connectionStrategy ? Json(connectionStrategyName(*edited.connectionStrategy)) : Json();
    text("tcpPreset", base.tcpPreset, edited.tcpPreset);
    text("tcpTransportProfile", base.tcpTransportProfile, edited.tcpTransportProfile);
    text("tcpEncoding", base.tcpEncoding, edited.tcpEncoding);
    // The null written for removed parameters is what makes applyOverrides reset them.
    if (!_parametersMapsEqual(edited.parameters, base.parameters))
        map["parameters"] = edited.parameters ? *edited.parameters : Json();
    return map;
}

} // namespace kelzo::layout
