/*
 * Scans a layout tree for commands, buttons and groups whose wiring would send the wrong thing,
 * and turns the findings into JSON for a tool result or a refusal. collectBlunders copies the
 * commands and groups out of the tree, runs four scans that append to one shared hit list, and
 * then filters by code. The scans judge a payload as text through commandTemplateText,
 * blunderPlaceholderNames and cheapResolvePlaceholders; nothing is sent and the tree is not
 * changed. blundersAttachment groups the hits by code, attachBlunders merges that into a result,
 * and refuseBlockingBlunders throws it.
 */
#include "core/mcp/layout/blunder_pack.h"

#include "core/common/ipv4_text.h"
#include "core/layout/exec/transports/wake_on_lan.h"
#include "core/layout/model/button_group.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/mcp_protocol.h"

#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

namespace kelzo {

namespace {

// A member as text; absent and null stay absent.
std::optional<QString> blunderText(const Json &object, const char *key)
{
    // Null is tested before the conversion to text, so callers can tell a missing member from an
    // empty one and choose their own fallback.
    const Json value = layoutValueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    return layoutValueText(value);
}

using CommandMap = std::vector<std::pair<QString, Json>>;

// Commands by id, in list order; a later command of the same id takes the
// earlier one's place.
CommandMap blunderCommandMap(const Json &tree)
{
    // The vector keeps the order of the layout's list, so hits come out in that order too; a map
    // sorted by id would change it.
    CommandMap commands;
    for (const Json &command : layoutArrayAt(tree, "commands")) {
        if (!command.is_object())
            continue;
        const QString id = blunderText(command, "id").value_or(QString());
        if (id.isEmpty())
            continue;
        const auto same = std::find_if(commands.begin(), commands.end(), [&](const auto &entry) { return entry.first == id; });
        // Commands A, B, A give two entries: the second A overwrites the first in place and stays
        // ahead of B.
        if (same != commands.end())
            same->second = command;
        else
            commands.emplace_back(id, command);
    }
    return commands;
}

// The pointer refers into the vector passed in and holds as long as that vector lives unchanged.
// Null means an unknown id, which scanGroupBindings reports as a ghost and
// scanSelectedValueOnButtons skips.
const Json *blunderCommand(const CommandMap &commands, const QString &id)
{
    for (const auto &[commandId, command] : commands)
        if (commandId == id)
            return &command;
    return nullptr;
}

// Returns copies of the pages. A missing or empty page id means the whole layout; an id that
// matches no page gives an empty list, so the checks bound to a page find nothing. A page without
// an id is left out once a page is asked for.
std::vector<Json> blunderPagesInScope(const Json &tree, const std::optional<QString> &pageId)
{
    std::vector<Json> pages;
    const bool scoped = pageId && !pageId->isEmpty();
    for (const Json &page : layoutArrayAt(tree, "pages"))
        if (page.is_object() && (!scoped || blunderText(page, "id") == pageId))
            pages.push_back(page);
    return pages;
}

// The first component of that id on any page (pages without an id skipped).
const Json *blunderFindComponent(const Json &tree, const QString &componentId)
{
    // Ids are compared as JSON values, so a component whose id is the number 5 does not match the
    // member id "5".
    const Json wanted(componentId);
    // The walk uses find on the tree itself, so the returned pointer refers to an element of the
    // caller's tree. A pointer into a copied page list would dangle after the return.
    const auto pages = tree.is_object() ? tree.find("pages") : tree.end();
    if (pages == tree.end() || !pages->is_array())
        return nullptr;
    for (const Json &page : *pages) {
        if (!page.is_object() || layoutValueAt(page, "id").is_null())
            continue;
        // The test above has shown that the id is present, which the const operator[] requires. An
        // id that is not text ends the scan with an exception instead of skipping the page.
        if (!page["id"].is_string())
            throw KelzoException(QStringLiteral("Page \"id\" must be text (got: %1)").arg(layoutValueText(page["id"])));
        const auto components = page.find("components");
        if (components == page.end() || !components->is_array())
            continue;
        for (const Json &component : *components)
            if (component.is_object() && component.value("id", Json()) == wanted)
                return &component;
    }
    return nullptr;
}

// Null and absent count as none; anything but a map is a mistyped layout.
Json blunderCustomValues(const Json &object)
{
    const Json values = layoutValueAt(object, "customValueMappings");
    if (values.is_null())
        return Json::object();
    // Callers go on to use the result as a map. No scan catches this exception, so one mistyped
    // member ends collectBlunders without a pack.
    if (!values.is_object())
        throw KelzoException(QStringLiteral("\"customValueMappings\" must be a map"));
    return values;
}

// Compiled once and shared by later calls. The capture needs at least one character, so "{{}}" is
// not a placeholder; "{{ zone }}" is one, with its blanks captured.
const QRegularExpression &blunderPlaceholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([^}]+)\\}\\}"));
    return pattern;
}

// The code is also the key for grouping, for the onlyCodes filter and for
// suggestedToolsForBlunder, so a new code needs an entry in that table or it gets the fallback
// tool.
void addHit(QList<BlunderHit> &hits, const char *code, bool blocking, const QString &subject, const QString &message)
{
    hits.append(BlunderHit{QString::fromLatin1(code), blocking, subject, message});
}

// Looks at each command alone, whatever page was asked for and whether or not a component uses it.
// These hits are warnings, and one command can collect several: a tcp command with target "test"
// and no port gives both tcp_missing_port and suspicious_target.
void scanCommandTargets(const CommandMap &commands, QList<BlunderHit> &hits)
{
    for (const auto &[id, command] : commands) {
        // Lower-casing makes the comparisons below ignore case, so "TCP" and "tcp" are checked
        // alike.
        const QString protocol = blunderText(command, "protocol").value_or(QString()).toLower();
        const QString target = blunderText(command, "target").value_or(QString()).trimmed();
        const QString strategy = blunderText(command, "connectionStrategy").value_or(QString()).toLower();
        const QString preset = blunderText(command, "tcpPreset").value_or(QString()).toLower();
        const QString name = blunderText(command, "name").value_or(id);
        if ((protocol == QLatin1String("tcp") || protocol == QLatin1String("udp")) && layoutValueAt(command, "port").is_null())
            addHit(hits, "tcp_missing_port", false, id, QStringLiteral("%1 command \"%2\" has no port").arg(protocol, name));
        // The three target checks exclude one another, so a command gets at most one
        // suspicious_target. An empty target is accepted for remote and wol. The telnet check
        // looks for the word anywhere in the strategy or preset, so a longer name that contains it
        // counts as well.
        if (target.toLower() == QLatin1String("test"))
            addHit(hits, "suspicious_target", false, id, QStringLiteral("Command target is hostname \"test\" (unlikely to send)"));
        else if (target.isEmpty() && protocol != QLatin1String("remote") && protocol != QLatin1String("wol"))
            addHit(hits, "suspicious_target", false, id, QStringLiteral("Command has empty target"));
        else if (!target.isEmpty() && !hasDottedQuadShape(target)
                 && (strategy.contains(QLatin1String("telnet")) || preset.contains(QLatin1String("telnet"))))
            addHit(hits, "suspicious_target", false, id, QStringLiteral("Telnet strategy with non-IP target \"%1\"").arg(target));
        if (protocol != QLatin1String("wol"))
            continue;
        // Parameters may be absent or not an object; both end as an empty MAC and are reported as
        // missing.
        const Json parameters = layoutValueAt(command, "parameters");
        const QString mac = parameters.is_object() ? blunderText(parameters, "mac").value_or(QString()).trimmed() : QString();
        // A MAC that contains "{{" still has a placeholder to be filled, so its form cannot be
        // judged here and it is left alone.
        if (mac.isEmpty())
            addHit(hits, "wol_bad_mac", false, id, QStringLiteral("WoL command \"%1\" missing parameters.mac").arg(name));
        else if (!mac.contains(QLatin1String("{{")) && !layout::parseWakeOnLanMac(mac))
            addHit(hits, "wol_bad_mac", false, id, QStringLiteral("WoL command \"%1\" has invalid MAC \"%2\"").arg(name, mac));
    }
}

// Member id → the last group that lists it.
QMap<QString, int> blunderMemberGroups(const std::vector<Json> &groups)
{
    // The values are indexes into groups, so the result can be used only with the same, unchanged
    // vector.
    QMap<QString, int> owners;
    for (int g = 0; g < int(groups.size()); ++g)
        for (const Json &member : layoutArrayAt(groups[size_t(g)], "componentIds"))
            if (member.is_string())
                owners[member.get<QString>()] = g;
    return owners;
}

// Works out which command a button or toggle button would send, and reports a blocking hit when
// its payload wants {{selectedValue}} and neither the component nor its group supplies a fixed
// value for it.
void scanSelectedValueOnButtons(const Json &tree, const CommandMap &commands, const std::vector<Json> &groups,
                                const std::optional<QString> &pageId, QList<BlunderHit> &hits)
{
    const QMap<QString, int> owners = blunderMemberGroups(groups);
    for (const Json &page : blunderPagesInScope(tree, pageId)) {
        for (const Json &component : layoutArrayAt(page, "components")) {
            const std::optional<QString> type = blunderText(component, "type");
            const std::optional<QString> id = blunderText(component, "id");
            // An absent type compares as unequal to both texts, so such a component is skipped as
            // well, and type and id can be dereferenced below.
            if (!component.is_object() || !id || (type != QLatin1String("button") && type != QLatin1String("toggleButton")))
                continue;
            const Json *group = owners.contains(*id) ? &groups[size_t(owners.value(*id))] : nullptr;
            // The first source present wins: the component's override, then the group's shared
            // command, then the component's own command. With no override, shared "c1" and own
            // "c2", the payload of c1 is examined. Changing this order would check a different
            // payload.
            std::optional<QString> commandId = blunderText(component, "overrideCommandId");
            if (!commandId && group)
                commandId = blunderText(*group, "sharedCommandId");
            if (!commandId)
                commandId = blunderText(component, "commandId");
            const Json *command = commandId && !commandId->isEmpty() ? blunderCommand(commands, *commandId) : nullptr;
            if (!command || !commandTemplateText(*command).contains(QLatin1String("{{selectedValue}}")))
                continue;
            // A fixed value on either level is enough, in line with scanGroupBindings, which
            // merges the two maps before it resolves a payload.
            if (blunderCustomValues(component).contains("selectedValue")
                || (group && blunderCustomValues(*group).contains("selectedValue")))
                continue;
            addHit(hits, "selected_value_on_button", true, *id,
                   QStringLiteral("%1 \"%2\" bound to payload with {{selectedValue}} but no static selectedValue fill — use "
                                  "dropdown or index tokens")
                       .arg(*type, *id));
        }
    }
}

// These names count as mapped without an entry in the group's index mappings or custom values.
bool blunderBuiltInPlaceholder(const QString &name)
{
    static const QStringList names{"selectedValue", "rowIndex", "colIndex", "index", "labelIndex"};
    return names.contains(name) || name.startsWith(QLatin1String("var:"));
}

// Checks a group in three stages: its shared command id, the placeholders of the shared payload
// against the group's mappings, and then its members one by one with the payload resolved for
// them. Ids that name no command block; the other findings warn.
void scanGroupBindings(const Json &tree, const CommandMap &commands, const std::vector<Json> &groups,
                       const std::optional<QString> &pageId, QList<BlunderHit> &hits)
{
    const bool scoped = pageId && !pageId->isEmpty();
    // Holds the component ids of the requested page. Without a page it stays empty and is not
    // consulted, because the member filter tests scoped first.
    QSet<QString> inScope;
    if (scoped)
        for (const Json &page : blunderPagesInScope(tree, pageId))
            for (const Json &component : layoutArrayAt(page, "components"))
                if (const std::optional<QString> id = blunderText(component, "id"))
                    inScope.insert(*id);

    for (const Json &group : groups) {
        const QString groupId = blunderText(group, "id").value_or(QStringLiteral("(group)"));
        QStringList members;
        for (const Json &member : layoutArrayAt(group, "componentIds"))
            if (member.is_string() && (!scoped || inScope.contains(member.get<QString>())))
                members << member.get<QString>();
        // A group with no member on the requested page is left out entirely, its shared command
        // included. Without a page, a group with no members still has its own ids and payload
        // checked.
        if (scoped && members.isEmpty())
            continue;

        const QString sharedId = blunderText(group, "sharedCommandId").value_or(QString());
        // Null stands for two cases, no shared id and an unknown one. The next test separates
        // them, since only an unknown id is a hit.
        const Json *shared = sharedId.isEmpty() ? nullptr : blunderCommand(commands, sharedId);
        if (!sharedId.isEmpty() && !shared)
            addHit(hits, "ghost_command_id", true, groupId, QStringLiteral("Group sharedCommandId \"%1\" not in commands[]").arg(sharedId));
        // Stays empty when there is no shared command or it carries no text, and that switches off
        // the template, placeholder and resolution checks below.
        const QString sharedText = shared ? commandTemplateText(*shared) : QString();
        const QString groupTemplate = blunderText(group, "commandTemplate").value_or(QString());
        if (!sharedText.isEmpty() && !groupTemplate.isEmpty() && sharedText != groupTemplate)
            addHit(hits, "template_payload_mismatch", false, groupId,
                   QStringLiteral("Group commandTemplate differs from command payloadString (runtime uses payload)"));
        const Json mappings = layoutValueAt(group, "indexMappings");
        if (!sharedText.isEmpty()) {
            const Json custom = blunderCustomValues(group);
            // With the payload "SET {{zone}} {{rowIndex}}" and no mapping for either, zone is
            // reported and rowIndex is not, being built in. A name used twice in the payload gives
            // one hit per group, because the names come without duplicates.
            for (const QString &name : blunderPlaceholderNames(sharedText)) {
                bool mapped = blunderBuiltInPlaceholder(name) || custom.contains(name.toStdString());
                if (mappings.is_array())
                    for (const Json &mapping : mappings)
                        mapped = mapped || (mapping.is_object() && blunderText(mapping, "placeholderName") == name);
                if (!mapped)
                    addHit(hits, "missing_placeholder_mapping", false, groupId,
                           QStringLiteral("Payload uses {{%1}} with no index/custom mapping").arg(name));
            }
        }

        for (qsizetype position = 0; position < members.size(); ++position) {
            const QString &memberId = members[position];
            // The lookup covers all pages and takes the first match. A member id that no component
            // has is passed over without a hit.
            const Json *component = blunderFindComponent(tree, memberId);
            if (!component)
                continue;
            const QString ownCommand = blunderText(*component, "commandId").value_or(QString());
            if (!ownCommand.isEmpty() && !blunderCommand(commands, ownCommand))
                addHit(hits, "ghost_command_id", true, memberId, QStringLiteral("Cell commandId \"%1\" not in commands[]").arg(ownCommand));
            // An override explains why a cell differs from its group, so drift is reported only
            // for members without one.
            if (!sharedId.isEmpty() && !ownCommand.isEmpty() && sharedId != ownCommand
                && layoutValueAt(*component, "overrideCommandId").is_null())
                addHit(hits, "command_id_drift", false, memberId,
                       QStringLiteral("Cell commandId \"%1\" differs from group sharedCommandId \"%2\"").arg(ownCommand, sharedId));
            if (sharedText.isEmpty())
                continue;
            // The component's values are laid over a copy of the group's, so the component wins on
            // a shared key: with level 1 in the group and 5 in the component, {{level}} becomes 5.
            Json custom = blunderCustomValues(group);
            const Json own = blunderCustomValues(*component);
            for (const auto &[key, value] : own.items())
                custom[key] = value;
            const Json indexValues = layoutGroupIndexValues(group, position);
            const QString resolved = cheapResolvePlaceholders(sharedText, custom, mappings, indexValues);
            // The resolver leaves in place what it cannot fill, so reading the names from its
            // output gives the ones still open.
            QStringList left = blunderPlaceholderNames(resolved);
            const std::optional<QString> type = blunderText(*component, "type");
            // A dropdown is excused from selectedValue, the placeholder for which the button check
            // recommends a dropdown.
            if (type == QLatin1String("dropdown") || type == QLatin1String("dropdownWithLabel"))
                left.removeAll(QStringLiteral("selectedValue"));
            if (!left.isEmpty())
                addHit(hits, "unresolved_placeholders", false, memberId,
                       QStringLiteral("Resolved payload still has placeholders: ") + resolved);
        }
    }
}

// Collects groups by shared variable over the whole layout; the subject of a hit is the variable,
// not a group. Five groups on one variable give a single hit that states 5 and lists the first
// four.
void scanSharedVarCrosstalk(const std::vector<Json> &groups, QList<BlunderHit> &hits)
{
    std::vector<std::pair<QString, QStringList>> sharing;
    for (const Json &group : groups) {
        const QString variableId = blunderText(group, "sharedVariableId").value_or(QString());
        if (variableId.isEmpty())
            continue;
        const QString groupId = blunderText(group, "id").value_or(QStringLiteral("?"));
        const auto same = std::find_if(sharing.begin(), sharing.end(), [&](const auto &entry) { return entry.first == variableId; });
        if (same != sharing.end())
            same->second << groupId;
        else
            sharing.emplace_back(variableId, QStringList{groupId});
    }
    for (const auto &[variableId, groupIds] : sharing)
        if (groupIds.size() >= 2)
            addHit(hits, "shared_var_crosstalk", false, variableId,
                   QStringLiteral("sharedVariableId \"%1\" used by %2 groups (%3)")
                       .arg(variableId)
                       .arg(groupIds.size())
                       .arg(groupIds.mid(0, 4).join(QStringLiteral(", "))));
}

// A number of the layout as the resolver writes it: integers in decimal,
// reals in their shortest form with a fraction ("2.0").
QString blunderNumberText(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// Two integers stay an integer, which decides the text that ends up in the payload: 2 + 1 is
// written "3", while 2 + 1.0 is written "3.0".
Json blunderAdd(const Json &a, const Json &b)
{
    if (a.is_number_integer() && b.is_number_integer())
        return a.get<qint64>() + b.get<qint64>();
    return a.get<double>() + b.get<double>();
}

// Keeps the number kind as blunderAdd does: 3 times 10 is written "30" and 3 times 0.5 "1.5".
Json blunderMultiply(const Json &a, const Json &b)
{
    if (a.is_number_integer() && b.is_number_integer())
        return a.get<qint64>() * b.get<qint64>();
    return a.get<double>() * b.get<double>();
}

// One code with its hits in scan order. A group is created together with its first hit, so the
// entry builders can call hits.first() without a test.
struct BlunderCodeGroup {
    QString code;
    QList<BlunderHit> hits;
};

std::vector<BlunderCodeGroup> blunderGroupsByCode(const QList<BlunderHit> &hits)
{
    std::vector<BlunderCodeGroup> groups;
    for (const BlunderHit &hit : hits) {
        auto same = std::find_if(groups.begin(), groups.end(), [&](const BlunderCodeGroup &g) { return g.code == hit.code; });
        // push_back invalidates the end iterator held in same and may move the storage, so same is
        // set to the new group before it is used again.
        if (same == groups.end()) {
            groups.push_back(BlunderCodeGroup{hit.code, {}});
            same = std::prev(groups.end());
        }
        same->hits.append(hit);
    }
    // A code occurs once in this list, so sorting by code alone fixes the order and the output
    // does not depend on which scan ran first.
    std::sort(groups.begin(), groups.end(), [](const BlunderCodeGroup &a, const BlunderCodeGroup &b) { return a.code < b.code; });
    return groups;
}

// Ids keep the order in which they first appear. The compact entries use that order for their
// samples, while the detailed ones sort the list afterwards.
QStringList blunderDistinctIds(const QList<BlunderHit> &hits)
{
    QStringList ids;
    for (const BlunderHit &hit : hits)
        if (!ids.contains(hit.subjectId))
            ids << hit.subjectId;
    return ids;
}

} // namespace

bool BlunderPack::hasBlocking() const
{
    return std::any_of(hits.cbegin(), hits.cend(), [](const BlunderHit &hit) { return hit.blocking; });
}

// Keeps the scan order. Together with warningHits it splits the pack, so a hit lands in exactly
// one of the two lists.
QList<BlunderHit> BlunderPack::blockingHits() const
{
    QList<BlunderHit> out;
    for (const BlunderHit &hit : hits)
        if (hit.blocking)
            out.append(hit);
    return out;
}

QList<BlunderHit> BlunderPack::warningHits() const
{
    QList<BlunderHit> out;
    for (const BlunderHit &hit : hits)
        if (!hit.blocking)
            out.append(hit);
    return out;
}

QString commandTemplateText(const Json &command)
{
    // An empty or non-text value counts as missing, so an empty payloadString lets
    // httpAdvancedRequest or the payload below be used.
    for (const char *key : {"payloadString", "httpAdvancedRequest"}) {
        const Json text = layoutValueAt(command, key);
        if (text.is_string() && !text.get<QString>().isEmpty())
            return text.get<QString>();
    }
    const Json payload = layoutValueAt(command, "payload");
    // A payload that does not read as hexadecimal gives an empty text here, and the placeholder
    // checks then skip the command.
    if (payload.is_string() && !payload.get<QString>().trimmed().isEmpty()) {
        const std::optional<QString> text = hexPayloadToText(payload.get<QString>());
        if (text && !text->isEmpty())
            return *text;
    }
    return QString();
}

std::optional<QString> hexPayloadToText(const QString &hex)
{
    // Separators go first and prefixes after them: "0x48, 0x69" becomes "0x480x69", then "4869",
    // and is returned as "Hi".
    QString digits;
    for (const QChar c : hex)
        if (!c.isSpace() && c != QLatin1Char(','))
            digits.append(c);
    digits.remove(QStringLiteral("0x")).remove(QStringLiteral("0X"));
    static const QRegularExpression hexOnly(QStringLiteral("^[0-9a-fA-F]+$"));
    // An odd number of digits cannot be split into bytes, so it gives no text instead of a
    // shortened one. Past this test the conversion of a pair cannot fail.
    if (digits.isEmpty() || digits.size() % 2 != 0 || !hexOnly.match(digits).hasMatch())
        return std::nullopt;
    QString text;
    // Two digits make one character with that code, from 00 to FF. No UTF-8 is decoded, so C3 A9
    // becomes two characters.
    for (qsizetype i = 0; i < digits.size(); i += 2)
        text.append(QChar(char16_t(digits.mid(i, 2).toUShort(nullptr, 16))));
    return text;
}

QStringList blunderPlaceholderNames(const QString &text)
{
    QStringList names;
    for (auto it = blunderPlaceholderPattern().globalMatch(text); it.hasNext();) {
        // "{{a}} {{ a }} {{b}}" gives a and b, since trimming comes before the duplicate test; a
        // name of blanks alone is dropped.
        const QString name = it.next().captured(1).trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QString cheapResolvePlaceholders(const QString &text, const Json &customValues, const Json &indexMappings,
                                 const Json &indexValues)
{
    // Replacement is plain text on a copy, and its order sets the precedence. A name filled by an
    // index mapping is gone before custom values are applied, so the mapping wins. A custom value
    // that itself contains {{rowIndex}} can still be filled by the last step.
    QString out = text;
    if (indexMappings.is_array()) {
        for (const Json &mapping : indexMappings) {
            if (!mapping.is_object())
                continue;
            const QString placeholder = blunderText(mapping, "placeholderName").value_or(QString());
            if (placeholder.isEmpty())
                continue;
            // A placeholder may take its number from an index of another name. With
            // placeholderName "ch", indexName "index", an index value of 2, operation offset and
            // offset 1, {{ch}} becomes 3.
            const QString indexName = blunderText(mapping, "indexName").value_or(placeholder);
            // The byte array made by toUtf8 lives until the end of this statement, which covers
            // the call; a pointer kept in a variable would dangle.
            Json value = layoutValueAt(indexValues, indexName.toUtf8().constData());
            if (value.is_null())
                value = layoutValueAt(mapping, "indexValue");
            // After the mapping's own indexValue has been tried, whatever is not a number becomes
            // 0, so the arithmetic below has a number to work on.
            if (!value.is_number())
                value = 0;
            const QString given = blunderText(mapping, "operationType").value_or(QString()).trimmed();
            // An empty operation means direct, which leaves the value as it is. A spelling the
            // layout model can parse is turned into the model's own name for the comparisons
            // below; one it cannot parse is kept as given.
            QString operation = QStringLiteral("direct");
            if (!given.isEmpty()) {
                const std::optional<layout::IndexOperationType> known = layout::IndexMapping::tryParseIndexOperationType(Json(given));
                operation = known ? layout::indexOperationTypeName(*known) : given;
            }
            // The operand must be a number: an offset or multiply without one writes the index
            // value unchanged.
            const Json offset = layoutValueAt(mapping, "offset");
            const Json multiplier = layoutValueAt(mapping, "multiplier");
            if (operation == QLatin1String("offset") && offset.is_number())
                value = blunderAdd(value, offset);
            else if (operation == QLatin1String("multiply") && multiplier.is_number())
                value = blunderMultiply(value, multiplier);
            out.replace(QStringLiteral("{{%1}}").arg(placeholder), blunderNumberText(value));
        }
    }
    if (customValues.is_object())
        for (const auto &[key, value] : customValues.items())
            out.replace(QStringLiteral("{{%1}}").arg(QString::fromStdString(key)), layoutValueText(value));
    // These come last, so a mapping or custom value of the same name takes precedence. An index
    // that has no value stays in the text as a placeholder.
    for (const char *name : {"rowIndex", "colIndex", "index"}) {
        const Json value = layoutValueAt(indexValues, name);
        if (!value.is_null())
            out.replace(QStringLiteral("{{%1}}").arg(QLatin1String(name)), layoutValueText(value));
    }
    return out;
}

BlunderPack collectBlunders(const Json &tree, const std::optional<QString> &pageId, const QSet<QString> &onlyCodes)
{
    // The scans take pointers into this vector and into groups, so neither may change once the
    // scans have begun.
    const CommandMap commands = blunderCommandMap(tree);
    std::vector<Json> groups;
    // Entries that are not objects are dropped first, so the group indexes used by the scans count
    // in this vector and not in the layout's list.
    for (const Json &group : layoutArrayAt(tree, "buttonGroups"))
        if (group.is_object())
            groups.push_back(group);
    QList<BlunderHit> hits;
    scanCommandTargets(commands, hits);
    scanSelectedValueOnButtons(tree, commands, groups, pageId, hits);
    scanGroupBindings(tree, commands, groups, pageId, hits);
    scanSharedVarCrosstalk(groups, hits);
    BlunderPack pack;
    // The filter runs after the scans, so asking for a single code does the full work and can
    // still meet the exception raised for a mistyped layout.
    for (const BlunderHit &hit : std::as_const(hits))
        if (onlyCodes.isEmpty() || onlyCodes.contains(hit.code))
            pack.hits.append(hit);
    return pack;
}

Json compactBlunderEntries(const QList<BlunderHit> &hits)
{
    constexpr int kHintLimit = 80;
    Json entries = Json::array();
    for (const BlunderCodeGroup &group : blunderGroupsByCode(hits)) {
        // n counts hits while sampleIds lists distinct subjects: three hits on two components give
        // n 3 and two ids.
        Json entry{{"code", group.code}, {"n", group.hits.size()}, {"sampleIds", blunderDistinctIds(group.hits).mid(0, 5)}};
        // The first hit can speak for its group because the scans give all hits of one code the
        // same blocking flag.
        const BlunderHit &first = group.hits.first();
        // A message of 100 characters is cut to 77 plus three dots, 80 in all; one of exactly 80
        // stays whole.
        if (first.blocking)
            entry["hint"] = first.message.size() > kHintLimit ? first.message.left(kHintLimit - 3) + QStringLiteral("...")
                                                               : first.message;
        entries.push_back(entry);
    }
    return Json{{"entries", entries}};
}

Json detailedBlunderEntries(const QList<BlunderHit> &hits)
{
    constexpr int kIdLimit = 40;
    Json entries = Json::array();
    for (const BlunderCodeGroup &group : blunderGroupsByCode(hits)) {
        QStringList ids = blunderDistinctIds(group.hits);
        // Sorting before the cut makes the ids that are kept independent of scan order. With 50
        // distinct ids, 40 are listed and idsTruncated is 10.
        std::sort(ids.begin(), ids.end());
        const BlunderHit &first = group.hits.first();
        Json entry{{"code", group.code},
                   {"n", group.hits.size()},
                   {"blocking", first.blocking},
                   {"message", first.message},
                   {"ids", ids.mid(0, kIdLimit)}};
        if (ids.size() > kIdLimit)
            entry["idsTruncated"] = ids.size() - kIdLimit;
        entry["suggestedTools"] = suggestedToolsForBlunder(group.code);
        entries.push_back(entry);
    }
    return entries;
}

QStringList suggestedToolsForBlunder(const QString &code)
{
    static const QMap<QString, QStringList> tools{
        {"ghost_command_id", {"kv2_update_group", "kv2_batch_update_components"}},
        {"selected_value_on_button", {"kv2_create_component_grid", "kv2_batch_add_commands", "kv2_update_group"}},
        {"template_payload_mismatch", {"kv2_update_command", "kv2_update_group", "kv2_execute_group_command"}},
        {"missing_placeholder_mapping", {"kv2_update_command", "kv2_update_group", "kv2_execute_group_command"}},
        {"command_id_drift", {"kv2_update_group", "kv2_batch_update_components"}},
        {"unresolved_placeholders", {"kv2_update_command", "kv2_update_group", "kv2_execute_group_command"}},
        {"tcp_missing_port", {"kv2_update_command", "kv2_batch_add_commands"}},
        {"suspicious_target", {"kv2_update_command", "kv2_batch_add_commands"}},
        {"wol_bad_mac", {"kv2_update_command", "kv2_batch_add_commands"}},
        {"shared_var_crosstalk", {"kv2_update_group", "kv2_list_variables"}},
    };
    // A code without an entry in the table still gets a suggestion, the verifying tool.
    return tools.value(code, QStringList{QStringLiteral("kv2_verify_layout")});
}

Json blundersAttachment(const BlunderPack &pack, const QString &deviceId, const std::optional<QString> &pageId)
{
    // attachBlunders relies on this null to hand back its result unchanged.
    if (pack.isEmpty())
        return nullptr;
    Json blunders = Json::object();
    const QList<BlunderHit> blocking = pack.blockingHits();
    const QList<BlunderHit> warnings = pack.warningHits();
    if (!blocking.isEmpty())
        blunders["blocking"] = compactBlunderEntries(blocking)["entries"];
    if (!warnings.isEmpty())
        blunders["warnings"] = compactBlunderEntries(warnings)["entries"];
    // Names the follow-up tool and its arguments: the same device, the page if one was given, and
    // the distinct codes found in this pack, sorted.
    blunders["expand"] = "kv2_verify_layout";
    QStringList codes;
    for (const BlunderHit &hit : pack.hits)
        if (!codes.contains(hit.code))
            codes << hit.code;
    std::sort(codes.begin(), codes.end());
    Json expandArgs{{"device_id", deviceId}};
    if (pageId && !pageId->isEmpty())
        expandArgs["page_id"] = *pageId;
    expandArgs["codes"] = codes;
    blunders["expandArgs"] = expandArgs;
    Json attachment{{"blunders", blunders}};
    // Depends on blocking hits alone, so a refusal caused only by an extra code on a warning
    // carries no before_done.
    if (!blocking.isEmpty())
        attachment["before_done"] = "Clear blunders.blocking, then kv2_verify_layout with codes.";
    return attachment;
}

Json attachBlunders(const Json &result, const Json &tree, const QString &deviceId, const std::optional<QString> &pageId)
{
    const Json attachment = blundersAttachment(collectBlunders(tree, pageId), deviceId, pageId);
    if (attachment.is_null())
        return result;
    // The keys go into a copy and replace any of the same name in the result. When there are hits
    // the result has to be an object or null, since other JSON types cannot be indexed by a text
    // key.
    Json out = result;
    for (const auto &[key, value] : attachment.items())
        out[key] = value;
    return out;
}

void refuseBlockingBlunders(const Json &tree, const QString &deviceId, bool dryRun, const QSet<QString> &alsoRefuseCodes,
                            const std::optional<QString> &pageId)
{
    // Leaving before the scan also means that a dry run does not meet the exceptions a mistyped
    // layout would raise in it.
    if (dryRun)
        return;
    const BlunderPack pack = collectBlunders(tree, pageId);
    // Extra codes let a caller refuse on a warning: with command_id_drift in the set, one drift
    // hit is enough although it does not block.
    const bool extra = std::any_of(pack.hits.cbegin(), pack.hits.cend(),
                                   [&](const BlunderHit &hit) { return alsoRefuseCodes.contains(hit.code); });
    if (!pack.hasBlocking() && !extra)
        return;
    // The whole pack goes into the attachment, warnings included, and not just the hits that
    // caused the refusal.
    throw McpToolException(QStringLiteral("layout has blocking binding blunders — fix before persist (see blunders; expand via "
                                          "kv2_verify_layout codes)"),
                           QStringLiteral("binding_blunders"), blundersAttachment(pack, deviceId, pageId));
}

} // namespace kelzo
