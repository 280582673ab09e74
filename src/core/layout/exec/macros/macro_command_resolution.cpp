/*
 * Fills the placeholders in a stored command and reports the fields that changed as JSON
 * overrides. buildEffectiveMacroBindings() collects the names used in the template fields and
 * settles for each whether a step override or a macro variable supplies it.
 * resolveMacroCommandTemplateOverrides() then sends the fields through resolveField(), which fills
 * the bound words first and passes the outcome to the layout variable resolver. A word without a
 * binding stays in the text after the first pass, so the second can still fill it.
 */
#include "core/layout/exec/macros/macro_command_resolution.h"

#include "core/layout/exec/http/curl_request.h"
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/exec/templates/template_resolver.h"
#include "core/layout/model/variable_manager.h"

#include <QRegularExpression>
#include <cmath>

namespace kelzo::layout {

namespace {

const QRegularExpression &wordPlaceholderPattern()
{
    // Just letters, digits and underscores count as a name: "{{volume}}" matches, while "{{ volume
    // }}" and "{{a.b}}" do not and are left to the layout variable pass.
    static const QRegularExpression pattern(QStringLiteral("\\{\\{(\\w+)\\}\\}"));
    return pattern;
}

const PlaceholderBinding *findBinding(const MacroBindings &bindings, const QString &name)
{
    for (const auto &entry : bindings)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

// A name that is already bound keeps its place in the list and gets the new binding, so adding
// through here never creates a second entry for it.
void putBinding(MacroBindings &bindings, const QString &name, const PlaceholderBinding &binding)
{
    for (auto &entry : bindings)
        if (entry.first == name) {
            entry.second = binding;
            return;
        }
    bindings.append({name, binding});
}

// Blank text counts as no value, so later code has one empty case to handle.
std::optional<QString> trimmedOrNone(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return value->trimmed();
}

QString resolveField(const QString &text, const MacroBindings &bindings, const MacroLocals &locals,
                     VariableManager *variables)
{
    // The macro words go first, so a bound name wins over whatever the layout resolver would put
    // there. Text inserted by this pass is read again by the next one.
    const QString words = bindings.isEmpty() ? text : substituteMacroWordPlaceholders(text, bindings, locals, variables);
    return applyLayoutVarPlaceholdersToMacroText(words, variables);
}

} // namespace

PlaceholderBindingKind placeholderBindingKind(const PlaceholderBinding &binding)
{
    if (binding.type == QLatin1String("macroVar"))
        return PlaceholderBindingKind::macroVar;
    if (binding.type == QLatin1String("layoutVar"))
        return PlaceholderBindingKind::layoutVar;
    // An unknown type ends up here too and is treated as a literal.
    return PlaceholderBindingKind::literal;
}

MacroTemplateFields MacroTemplateFields::of(const LayoutCommand &command)
{
    return MacroTemplateFields{commandPayloadText(command), command.httpAdvancedRequest, command.target,
                               trimmedOrNone(command.wolMac()), trimmedOrNone(command.wolBindAddress())};
}

QStringList placeholderNamesFromTemplate(const QString &templateText)
{
    QStringList names;
    auto it = wordPlaceholderPattern().globalMatch(templateText);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // Names are listed once, in order of first appearance: "{{a}}-{{b}}-{{a}}" gives a, b.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

MacroBindings effectiveMacroPlaceholderBindings(const std::optional<StepOverrides> &overrides,
                                                const MacroPlaceholderMap &placeholders, const QString &templateText)
{
    const QStringList names = placeholderNamesFromTemplate(templateText);
    // A text without word placeholders gets no bindings, even when the step has overrides.
    if (names.isEmpty())
        return {};
    MacroBindings bindings = overrides.value_or(StepOverrides());
    for (const QString &name : names) {
        // A step override beats the macro's own variable of that name. A name known to neither
        // stays unbound, which keeps its placeholder in the text.
        if (findBinding(bindings, name) || !placeholders.contains(name))
            continue;
        PlaceholderBinding binding;
        binding.type = QStringLiteral("macroVar");
        binding.variableId = placeholders.value(name);
        bindings.append({name, binding});
    }
    return bindings;
}

MacroBindings buildEffectiveMacroBindings(const MacroTemplateFields &fields, const MacroPlaceholderMap &placeholders,
                                          const std::optional<StepOverrides> &overrides)
{
    MacroBindings bindings = effectiveMacroPlaceholderBindings(overrides, placeholders, fields.payloadText);
    // The calls each start from the full override list, so the same names come back for several
    // fields; putBinding() merges them instead of appending duplicates.
    for (const auto &text : {fields.advancedRequest, fields.target, fields.mac, fields.bindAddress}) {
        if (!text || text->isEmpty())
            continue;
        for (const auto &entry : effectiveMacroPlaceholderBindings(overrides, placeholders, *text))
            putBinding(bindings, entry.first, entry.second);
    }
    return bindings;
}

QString macroValueToSubstitutionString(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        // A whole real is written without a fraction: 5.0 gives "5", while 2.5 goes on to
        // templateValueText(). The bound keeps the cast inside the range of qint64, which ends
        // near 9.22e18.
        if (std::isfinite(real) && real == std::trunc(real) && std::abs(real) < 9.2e18)
            return QString::number(qint64(real));
    }
    return templateValueText(value);
}

QString substituteMacroWordPlaceholders(const QString &text, const MacroBindings &bindings, const MacroLocals &locals,
                                        VariableManager *variables)
{
    QString result = text;
    auto it = wordPlaceholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        const PlaceholderBinding *binding = findBinding(bindings, name);
        if (!binding)
            continue;
        // The value stays null when the bound variable has no id or cannot be found, and null
        // becomes empty text. A bound placeholder therefore disappears, unlike an unbound one,
        // which stays as written.
        Json value;
        switch (placeholderBindingKind(*binding)) {
        case PlaceholderBindingKind::macroVar:
            if (binding->variableId)
                value = locals.value(*binding->variableId);
            break;
        case PlaceholderBindingKind::layoutVar:
            if (binding->variableId && variables)
                if (const auto variable = variables->getVariable(*binding->variableId))
                    value = variable->value();
            break;
        case PlaceholderBindingKind::literal:
            value = binding->value.value_or(Json());
            break;
        }
        // This replaces each occurrence of the name at once. The matches come from the untouched
        // input, so changes of length in the result do not disturb the iteration.
        result.replace(QStringLiteral("{{") + name + QStringLiteral("}}"), macroValueToSubstitutionString(value));
    }
    return result;
}

QString applyLayoutVarPlaceholdersToMacroText(const QString &text, VariableManager *variables)
{
    return CommandTemplateResolver(variables).resolveTemplate({}, text);
}

// Each field is resolved from the stored command and compared with its former text; a key is added
// just for a difference, so unchanged fields never override anything.
std::optional<Json> resolveMacroCommandTemplateOverrides(const LayoutCommand &command, const MacroBindings &bindings,
                                                         const MacroLocals &locals, VariableManager *variables)
{
    const MacroTemplateFields fields = MacroTemplateFields::of(command);
    const auto resolve = [&](const QString &text) { return resolveField(text, bindings, locals, variables); };
    const auto braces = [](const std::optional<QString> &text) { return text && text->contains(QLatin1String("{{")); };

    Json overrides = Json::object();
    // An HTTP command's values go into the URL's path and query
    // percent-encoded and into an advanced request's parsed fields.
    const bool http = command.protocol == Protocol::http;
    // The lookup runs through the same resolve function, so the HTTP parts follow the same binding
    // order as plain text.
    const PlaceholderLookup lookup = lookupThroughResolver(resolve);
    const QString payload = httpPayloadIsUrl(command) ? fillPlaceholders(fields.payloadText, lookup, true)
                                                      : resolve(fields.payloadText);
    if (payload != fields.payloadText) {
        // Text and hex form are set together so that the two keep describing the same payload.
        overrides["payloadString"] = payload;
        overrides["payload"] = LayoutCommand::stringToHex(payload);
    }
    if (fields.advancedRequest && !fields.advancedRequest->isEmpty()) {
        const QString advanced =
            http ? fillAdvancedRequestPlaceholders(*fields.advancedRequest, lookup) : resolve(*fields.advancedRequest);
        if (advanced != *fields.advancedRequest)
            overrides["httpAdvancedRequest"] = advanced;
    }
    if (braces(fields.target)) {
        const QString target = http ? fillUrlPlaceholders(*fields.target, lookup) : resolve(*fields.target);
        if (target != *fields.target)
            overrides["target"] = target;
    }
    // An address without "{{" is passed on unchanged, because the parameters below are built from
    // both addresses even when one of them changed. The comparison uses the trimmed addresses, so
    // surrounding blanks alone cause no override.
    const std::optional<QString> mac = braces(fields.mac) ? std::optional<QString>(resolve(*fields.mac)) : fields.mac;
    const std::optional<QString> bind =
        braces(fields.bindAddress) ? std::optional<QString>(resolve(*fields.bindAddress)) : fields.bindAddress;
    if (mac != fields.mac || bind != fields.bindAddress)
        overrides["parameters"] = parametersWithAddresses(command.parameters, mac, bind).value_or(Json());
    if (overrides.empty())
        return std::nullopt;
    return overrides;
}

} // namespace kelzo::layout
