/*
 * Checks port and preset names and answers the first problem found, or nothing. Both name checks
 * run in a fixed order and share one character test. A port name is compared with a map that
 * already holds it, so it may occur once there, while a preset is compared only with the other
 * presets.
 */
#include "core/matrix/name_rules.h"

#include "core/matrix/port_text.h"

namespace kelzo {

const QRegularExpression &defaultInputRegex()
{
    // Matches one character outside space to tilde, so a match means the name is refused. Built on
    // the first call and shared by later ones.
    static const QRegularExpression pattern(QStringLiteral("[^\\x20-\\x7E]"));
    return pattern;
}

namespace {

int holders(const Json &side, const QString &name)
{
    int count = 0;
    if (!side.is_object() && !side.is_array())
        return 0;
    for (const Json &entry : side)
        if (entry.is_object() && entry.contains("name") && portText(entry["name"]) == name)
            ++count;
    return count;
}

bool printable(const QString &text)
{
    return !defaultInputRegex().match(text).hasMatch();
}

} // namespace

std::optional<QString> validation(const QString &name, const Json &ports, const std::optional<QStringList> &denied)
{
    if (name.isEmpty())
        return QStringLiteral("Missing name");
    // One holder is the port being named itself; a second one makes a duplicate. The same name on
    // an input and an output is accepted.
    if (ports.is_object()
        && ((ports.contains("inputs") && holders(ports["inputs"], name) > 1)
            || (ports.contains("outputs") && holders(ports["outputs"], name) > 1)))
        return QStringLiteral("Duplicate");
    if (denied) {
        // An empty denied text is skipped because every string contains it, which would refuse all
        // names.
        for (const QString &text : *denied)
            if (!text.isEmpty() && name.contains(text))
                return QStringLiteral("Invalid input: \"%1\"").arg(text);
    }
    if (!printable(name))
        return QStringLiteral("Invalid character input.");
    return std::nullopt;
}

std::optional<QString> presetNameError(const QString &name, int preset, const Json &modes)
{
    if (name.isEmpty())
        return QStringLiteral("Preset name is empty.");
    if (modes.is_object()) {
        // Map keys are text, so preset 3 is compared as "3" and does not collide with its own
        // stored name.
        const std::string own = std::to_string(preset);
        for (auto it = modes.begin(); it != modes.end(); ++it)
            if (it.key() != own && it.value().is_object() && it.value().contains("name")
                && portText(it.value()["name"]) == name)
                return QStringLiteral("Preset name is duplicated!");
    }
    if (!printable(name))
        return QStringLiteral("Invalid character input.");
    return std::nullopt;
}

bool presetsKeepData(const Json &modes)
{
    if (!modes.is_object())
        return false;
    for (const Json &preset : modes) {
        if (!preset.is_object() || !preset.contains("data"))
            continue;
        const Json &data = preset["data"];
        // Null, {} and "" count as nothing saved; one preset with other data is enough for true.
        if (!data.is_null() && !(data.is_object() && data.empty()) && !(data.is_string() && data.get<std::string>().empty()))
            return true;
    }
    return false;
}

} // namespace kelzo
