/*
 * Checks and edits the key/value tables behind a control's custom values and carries a renamed
 * placeholder into the commands and group templates that spell it as {{name}}. The table functions
 * copy their input, change the copy and return it, so a caller has to store the result. For a
 * rename, the command ids bound to the component or group are collected, each command found in the
 * layout is rewritten as a copy, and that copy is handed back only when nothing else in the layout
 * uses the command. The layout itself is taken as const and stays unchanged.
 */
#include "core/layout/editor/custom_value_mapping_helpers.h"

#include "core/layout/model/action_button_components.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"

#include <QRegularExpression>
#include <QSet>

namespace kelzo::layout {

namespace {

// Expects trimmed text: in this pattern syntax "$" also matches just before a final newline, so an
// untrimmed name could pass. Both callers trim first.
bool isPlaceholderName(const QString &name)
{
    // Static, so the pattern is compiled on the first call and reused by later ones.
    static const QRegularExpression pattern(QString::fromUtf16(kCustomValuePlaceholderNamePattern));
    return pattern.match(name).hasMatch();
}

// A table that is no object, such as a null one, counts as having no keys.
bool mappingHasKey(const Json &table, const QString &key)
{
    return table.is_object() && table.contains(key.toStdString());
}

// The edits below index and erase by key, which needs an object; anything else starts as an empty
// one.
Json mappingTableCopy(const Json &table) { return table.is_object() ? table : Json::object(); }

// The braces belong to the search text, so renaming "a" leaves "{{ab}}" alone. A spelling with
// inner spaces, "{{ a }}", is a different text and is not matched.
QString placeholderOf(const QString &name) { return QStringLiteral("{{") + name + QStringLiteral("}}"); }

// None stays none instead of becoming an empty text, so an unset field does not make the command
// look changed.
std::optional<QString> rewrittenText(const std::optional<QString> &text, const QString &from, const QString &to)
{
    if (!text)
        return std::nullopt;
    return rewriteCustomValuePlaceholderInText(*text, from, to);
}

// The payload's bytes with every occurrence of the old placeholder's bytes
// replaced; none when the payload is no hexadecimal text.
std::optional<QString> rewrittenHexPayload(const QString &payload, const QString &from, const QString &to)
{
    QByteArray bytes;
    try {
        bytes = LayoutCommand::hexStringToBytes(payload);
    } catch (const LayoutFormatError &) {
        return std::nullopt;
    }
    const QByteArray old = placeholderOf(from).toUtf8();
    // Returned exactly as it was written, since reformatting it (spacing, letter case) would make
    // the command differ although no placeholder was renamed.
    if (!bytes.contains(old))
        return payload;
    bytes.replace(old, placeholderOf(to).toUtf8());
    // The form the library keeps hexadecimal payloads in.
    QStringList pairs;
    pairs.reserve(bytes.size());
    // The cast to uchar matters where char is signed: byte FF would otherwise be formatted as -1.
    // Two digits with zero padding keep the pairs aligned; renaming "a" to "b" turns 7B 7B 61 7D
    // 7D into 7B 7B 62 7D 7D.
    for (const char byte : std::as_const(bytes))
        pairs << QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    return pairs.join(QLatin1Char(' '));
}

bool idsContain(const OptionalTexts &ids, const QString &id)
{
    for (const std::optional<QString> &entry : ids)
        if (entry && *entry == id)
            return true;
    return false;
}

// Searches depth first, so a command used only inside nested body steps is found as well.
bool stepsUseCommand(const QList<MacroStep> &steps, const QString &commandId)
{
    for (const MacroStep &step : steps) {
        if (step.commandId == commandId)
            return true;
        if (step.bodySteps && stepsUseCommand(*step.bodySteps, commandId))
            return true;
    }
    return false;
}

bool itemsUseCommand(const QList<LayoutActionItem> &items, const QString &commandId)
{
    return std::any_of(items.begin(), items.end(),
                       [&](const LayoutActionItem &item) { return item.commandId == commandId; });
}

// Uses of a command beyond the components' own bindings and the groups'
// shared commands.
bool commandUsedElsewhere(const LayoutModel &layout, const QString &commandId)
{
    for (const LayoutMacro &macro : layout.macros)
        if (stepsUseCommand(macro.steps, commandId))
            return true;
    // A command that names itself for re-authentication is not an outside use, hence the id check.
    for (const LayoutCommand &command : layout.commands)
        if (command.id != commandId && command.reauthCommandId == commandId)
            return true;
    for (const PagePtr &page : layout.pages)
        for (const ComponentPtr &c : page->components) {
            // The type text decides the cast here and in the functions below, so it has to be
            // tested first; a static_cast to the wrong class is undefined behaviour.
            if (c->type == QLatin1String("popupMenu")
                && itemsUseCommand(static_cast<const PopupMenuComponent &>(*c).items, commandId))
                return true;
            if (c->type == QLatin1String("rtsp")
                && itemsUseCommand(static_cast<const RTSPComponent &>(*c).tapActions, commandId))
                return true;
        }
    return false;
}

} // namespace

std::optional<QString> normalizeCustomValuePlaceholderName(const QString &text, bool allowRuntimeInjectedNames)
{
    const QString name = text.trimmed();
    if (!isPlaceholderName(name))
        return std::nullopt;
    // The comparison is case-sensitive: "selectedValue" is refused here, "SelectedValue" is not.
    if (!allowRuntimeInjectedNames && name == QString::fromUtf16(kRuntimeInjectedPlaceholderName))
        return std::nullopt;
    return name;
}

// Applies the same name rules as the normalizing function, plus the check for a taken name, and
// returns the first failure as the message to show.
std::optional<QString> customValuePlaceholderNameError(const QString &typed, bool allowRuntimeInjectedNames,
                                                       const QString &currentKey, const Json &table)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Name is required");
    // Has to come before the checks below: the current key is normally in the table itself and
    // would be reported as already in use. It also lets an existing key stay even if it breaks the
    // name rules.
    if (name == currentKey)
        return std::nullopt;
    if (!isPlaceholderName(name))
        return QStringLiteral("Use letters, numbers, underscore; start with a letter or _");
    if (!allowRuntimeInjectedNames && name == QString::fromUtf16(kRuntimeInjectedPlaceholderName))
        return QStringLiteral("That name is reserved (filled live by dropdowns/sliders)");
    if (mappingHasKey(table, name))
        return QStringLiteral("That name is already in use");
    return std::nullopt;
}

std::optional<Json> renameCustomValueMappingKey(const Json &table, const QString &oldKey, const QString &newText,
                                                bool allowRuntimeInjectedNames)
{
    const std::optional<QString> name = normalizeCustomValuePlaceholderName(newText, allowRuntimeInjectedNames);
    if (!name || *name == oldKey || mappingHasKey(table, *name))
        return std::nullopt;
    Json result = mappingTableCopy(table);
    const std::string old = oldKey.toStdString();
    // The value is copied out before the erase. An old key that is absent still yields the new
    // key, with an empty text. With insertion order kept, renaming a to c in {a:1, b:2} gives
    // {b:2, c:1}.
    Json value = result.contains(old) ? result[old] : Json("");
    result.erase(old);
    result[name->toStdString()] = std::move(value);
    return result;
}

// Gaps are filled first: with value1 and value3 present the result is value2. The loop ends
// because a table has finitely many keys.
QString nextCustomValueMappingKey(const Json &table)
{
    for (int n = 1;; ++n) {
        const QString key = QStringLiteral("value") + QString::number(n);
        if (!mappingHasKey(table, key))
            return key;
    }
}

Json withNextCustomValueMapping(const Json &table)
{
    Json result = mappingTableCopy(table);
    result[nextCustomValueMappingKey(result).toStdString()] = "";
    return result;
}

Json withCustomValueMapping(const Json &table, const QString &key, const QString &value)
{
    Json result = mappingTableCopy(table);
    // Stored as a JSON text whatever it looks like: typing 5 stores "5", not a number.
    result[key.toStdString()] = value.toStdString();
    return result;
}

// Erasing an absent key does nothing, so the result then equals the table given.
Json withoutCustomValueMapping(const Json &table, const QString &key)
{
    Json result = mappingTableCopy(table);
    result.erase(key.toStdString());
    return result;
}

QString customValueMappingText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Null shows as an empty text, not as the word null.
    if (value.is_null())
        return {};
    return toJsonText(value);
}

QString rewriteCustomValuePlaceholderInText(const QString &text, const QString &from, const QString &to)
{
    if (from == to || text.isEmpty())
        return text;
    // QString::replace works in place, so it runs on a copy. With "a" renamed to "b", "set {{a}}
    // {{ab}}" becomes "set {{b}} {{ab}}".
    return QString(text).replace(placeholderOf(from), placeholderOf(to));
}

LayoutCommand rewriteLayoutCommandCustomValuePlaceholder(const LayoutCommand &command, const QString &from,
                                                         const QString &to)
{
    if (from == to)
        return command;
    LayoutCommand result = command;
    result.target = rewrittenText(command.target, from, to);
    result.httpAdvancedRequest = rewrittenText(command.httpAdvancedRequest, from, to);
    // A kept text leads: the payload is recomputed only if that text changed. Without a kept text
    // the payload bytes are the only source. In both cases a payload that cannot be read as
    // hexadecimal stays as it is.
    if (command.payloadString) {
        result.payloadString = rewriteCustomValuePlaceholderInText(*command.payloadString, from, to);
        if (result.payloadString != command.payloadString) {
            // As the editor stores a typed payload: the hexadecimal form of
            // the kept text (its escapes already applied), or, for a hex
            // payload, its bytes with the placeholder replaced.
            if (command.payloadFormat == PayloadFormat::string)
                result.payload = LayoutCommand::stringToHex(*result.payloadString);
            else if (const auto hex = rewrittenHexPayload(command.payload, from, to))
                result.payload = *hex;
        }
    } else if (const auto hex = rewrittenHexPayload(command.payload, from, to)) {
        result.payload = *hex;
    }
    return result == command ? command : result;
}

ButtonGroup rewriteGroupCustomValuePlaceholder(const ButtonGroup &group, const QString &from, const QString &to)
{
    if (from == to)
        return group;
    // The target is set only when the group has one; the fields not set here are left to copyWith.
    ButtonGroup::Changes changes;
    changes.commandTemplate = rewriteCustomValuePlaceholderInText(group.commandTemplate, from, to);
    changes.labelTemplate = rewriteCustomValuePlaceholderInText(group.labelTemplate, from, to);
    if (group.target)
        changes.target = rewriteCustomValuePlaceholderInText(*group.target, from, to);
    return group.copyWith(changes);
}

// The ids come from the class the type text names. Other types give an empty list and so count as
// bound to nothing here; popup menu items and stream tap actions are looked up separately when a
// command's other uses are searched.
OptionalTexts boundCommandIdsForCustomValueRename(const UIComponent &component)
{
    const QString &type = component.type;
    if (type == QLatin1String("button")) {
        const auto &c = static_cast<const ButtonComponent &>(component);
        return {c.commandId, c.overrideCommandId};
    }
    if (type == QLatin1String("dropdown")) {
        const auto &c = static_cast<const DropdownComponent &>(component);
        return {c.commandId, c.overrideCommandId};
    }
    if (type == QLatin1String("dropdownWithLabel")) {
        const auto &c = static_cast<const DropdownWithLabelComponent &>(component);
        return {c.commandId, c.overrideCommandId};
    }
    if (type == QLatin1String("slider"))
        return {static_cast<const SliderComponent &>(component).commandId};
    if (type == QLatin1String("radioGroup"))
        return {static_cast<const RadioGroupComponent &>(component).commandId};
    if (type == QLatin1String("toggleButton"))
        return static_cast<const ToggleButtonComponent &>(component).commandIdsOnEdge;
    if (type == QLatin1String("toggleGroup"))
        return static_cast<const ToggleGroupComponent &>(component).selectCommandIds;
    return {};
}

// An empty id is refused first, because it would otherwise match a binding that holds an empty
// text.
bool componentReferencesCommand(const UIComponent &component, const QString &commandId)
{
    return !commandId.isEmpty() && idsContain(boundCommandIdsForCustomValueRename(component), commandId);
}

// Users and sharing groups are gathered as sets of ids, so a component bound twice to the command,
// say as its command and its override, counts once. When both a group and a component are given,
// the group decides.
bool canSafelyRewriteLayoutCommand(const LayoutModel &layout, const QString &commandId, const UIComponent *component,
                                   const ButtonGroup *group)
{
    if (commandId.isEmpty() || commandUsedElsewhere(layout, commandId))
        return false;
    QSet<QString> users;
    for (const PagePtr &page : layout.pages)
        for (const ComponentPtr &c : page->components)
            if (componentReferencesCommand(*c, commandId))
                users << c->id;
    QSet<QString> sharers;
    for (const ButtonGroup &g : layout.buttonGroups)
        if (g.sharedCommandId == commandId)
            sharers << g.id;
    if (group) {
        if (std::any_of(sharers.begin(), sharers.end(), [&](const QString &id) { return id != group->id; }))
            return false;
        // True as well when no component is bound to the command directly, as all_of holds for an
        // empty set: the group may use it through its shared command alone.
        return std::all_of(users.begin(), users.end(),
                           [&](const QString &id) { return group->componentIds.contains(id); });
    }
    // A group sharing the command rules out a rewrite for a single component, even one that
    // belongs to that group.
    return component && sharers.isEmpty() && users.size() == 1 && users.contains(component->id);
}

// Ids given by the caller win even when the list is empty, in which case nothing is rewritten. One
// call can both return rewritten commands and report a shared one left alone, because each id is
// judged separately.
PlaceholderRenameRewrite rewriteBoundCommandsOnPlaceholderRename(const LayoutModel &layout, const QString &from,
                                                                 const QString &to,
                                                                 const std::optional<OptionalTexts> &commandIds,
                                                                 const UIComponent *component,
                                                                 const ButtonGroup *group)
{
    PlaceholderRenameRewrite result;
    if (from == to || (!component && !group))
        return result;
    OptionalTexts ids;
    if (commandIds)
        ids = *commandIds;
    else if (group)
        ids = {group->sharedCommandId};
    else
        ids = boundCommandIdsForCustomValueRename(*component);
    // The same command may be bound in several places, such as several edges of a toggle; without
    // this set it would be returned more than once.
    QSet<QString> done;
    for (const std::optional<QString> &id : std::as_const(ids)) {
        if (!id || id->isEmpty() || done.contains(*id))
            continue;
        done << *id;
        const auto found = std::find_if(layout.commands.begin(), layout.commands.end(),
                                        [&](const LayoutCommand &c) { return c.id == *id; });
        // A binding may name a command the layout does not hold; it is skipped.
        if (found == layout.commands.end())
            continue;
        LayoutCommand next = rewriteLayoutCommandCustomValuePlaceholder(*found, from, to);
        // Tested before the check for other uses, so a shared command that does not contain the
        // placeholder does not raise the flag.
        if (next == *found)
            continue;
        if (canSafelyRewriteLayoutCommand(layout, *id, component, group))
            result.commands << std::move(next);
        else
            result.sharedCommandLeft = true;
    }
    return result;
}

} // namespace kelzo::layout
