// References of components and button groups to commands, macros, variables,
// pages and components that the layout lacks.
#include "core/layout/design/layout_design_analyzer.h"
#include "core/layout/design/layout_design_checks.h"

#include <array>

namespace kelzo::layout::design_review {

namespace {

// The kind of target a reference points at. It picks the id set in IdSets::of and the rule,
// wording and fix key in ComponentReferences::test, so a new kind needs a case in both.
enum class Against { commands, macros, variables, pages };

// The ids that count as existing, gathered once per check from the whole layout and then only
// read.
struct IdSets
{
    QSet<QString> commands, macros, variables, pages;
    // Affects only the wording of missing-command messages; the extra ids themselves are already
    // merged into commands.
    bool withDeviceLibrary = false;

    const QSet<QString> &of(Against against) const
    {
        switch (against) {
        case Against::commands: return commands;
        case Against::macros: return macros;
        case Against::variables: return variables;
        // Leaves the switch for the return below, which gives every path a result. A kind without
        // its own case would end up there too and be looked up among the pages.
        case Against::pages: break;
        }
        return pages;
    }
};

// A missing or non-array list gives an empty set, so every reference of that kind is then reported
// as missing. Entries without a usable id are skipped, and duplicates collapse.
QSet<QString> idSet(const Json *list)
{
    QSet<QString> ids;
    if (!list || !list->is_array())
        return ids;
    for (const Json &entry : *list) {
        if (!entry.is_object())
            continue;
        const std::optional<QString> id = memberText(entry, "id");
        if (id && !id->isEmpty())
            ids.insert(*id);
    }
    return ids;
}

// The text ids of every component map on every page map, for the stale-member
// test of the button groups (which asks for each listed id).
QSet<QString> layoutComponentIds(const Json &layout)
{
    QSet<QString> ids;
    const Json *pages = member(layout, "pages");
    if (!pages || !pages->is_array())
        return ids;
    for (const Json &page : *pages) {
        const Json *components = member(page, "components");
        if (!components || !components->is_array())
            continue;
        // Covers all pages, whatever page is under review, because a group may list components
        // from any of them. A component on another page is therefore not stale.
        for (const Json &component : *components) {
            const Json *own = member(component, "id");
            if (own && own->is_string())
                ids.insert(QString::fromStdString(own->get_ref<const std::string &>()));
        }
    }
    return ids;
}

// Tests the references of one component and appends an observation for each id that is not found.
// It keeps references to the id sets, page id, component and output, so it must not outlive them;
// checkReferenceIntegrity makes a new one for each component.
class ComponentReferences
{
public:
    ComponentReferences(const IdSets &ids, const PageId &pageId, const Json &component, Observations &out)
        : m_ids(ids), m_pageId(pageId), m_component(component), m_out(out),
          m_componentId(memberText(component, "id"))
    {
    }

    // The component's "key", tested when it is a non-empty text.
    void field(const char *key, Against against, const QString &label, bool clears = true)
    {
        // An absent or empty value means that nothing is referenced, so it is not reported.
        const std::optional<QString> value = memberText(m_component, key);
        // The key is passed on so that test() can offer a patch setting exactly this field to
        // null.
        if (value && !value->isEmpty())
            test(*value, against, label, clears ? QString::fromLatin1(key) : QString());
    }

    // Each entry of the list "key"; with numbered, the label ends with the
    // entry's place from 0.
    void listEntries(const char *key, Against against, const QString &label, bool numbered = true)
    {
        const Json *list = member(m_component, key);
        if (!list || !list->is_array())
            return;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json &entry = (*list)[i];
            // Null entries are skipped but still counted in the label: in ["c1", null, "c9"] a
            // missing c9 is reported as "ToggleButton edge 2".
            if (entry.is_null())
                continue;
            const QString value = valueText(entry);
            // No field to clear is passed, since a null patch for this key would address the whole
            // list and not just the one bad entry.
            if (!value.isEmpty())
                test(value, against, numbered ? label + QString::number(i) : label, QString());
        }
    }

    // Action items: their command, macro, variable and page, labelled with
    // their place from 1.
    void actionItems(const char *key, const QString &label)
    {
        const Json *items = member(m_component, key);
        if (!items || !items->is_array())
            return;
        for (std::size_t i = 0; i < items->size(); ++i) {
            const Json &item = (*items)[i];
            // Entries that are not objects still take up a place, so the number in the label
            // matches the position in the list.
            if (!item.is_object())
                continue;
            const QString itemLabel = label + QStringLiteral(" action ") + QString::number(i + 1);
            const std::array<std::pair<const char *, Against>, 4> refs{
                std::pair{"commandId", Against::commands}, std::pair{"macroId", Against::macros},
                std::pair{"setVariableId", Against::variables}, std::pair{"targetPageId", Against::pages}};
            // The four references are tested independently, so one action can yield up to four
            // observations under the same label.
            for (const auto &[refKey, against] : refs) {
                const std::optional<QString> value = memberText(item, refKey);
                if (value && !value->isEmpty())
                    test(*value, against, itemLabel, QString());
            }
        }
    }

    const std::optional<QString> &componentId() const { return m_componentId; }

private:
    // Every component reference ends up here. A found id returns at once; a missing one becomes a
    // concern with a message, a fix object and, when a single field can be cleared, an example
    // patch. For a button b1 whose commandId c9 is unknown, the fix holds commandId c9 and a
    // suggestion, and the patch sets commandId to null on b1.
    void test(const QString &value, Against against, const QString &label, const QString &clearedField)
    {
        if (m_ids.of(against).contains(value))
            return;
        const char *rule = nullptr;
        // Names the kind of target, not the field it was read from. A bad overrideCommandId is
        // reported under "commandId" and a bad setVariableId under "variableId"; the actual field
        // name appears only in the patch.
        const char *fixKey = nullptr;
        QString part, suggestion;
        switch (against) {
        case Against::commands:
            rule = "missingCommand";
            part = QStringLiteral(" references missing command id ");
            fixKey = "commandId";
            suggestion = QStringLiteral("Add the command with kv2_add_command, or clear the reference.");
            break;
        case Against::macros:
            rule = "missingMacro";
            part = QStringLiteral(" references missing macro id ");
            fixKey = "macroId";
            suggestion = QStringLiteral("Add the macro or clear the reference.");
            break;
        case Against::variables:
            rule = "missingVariable";
            part = QStringLiteral(" references missing variable id ");
            fixKey = "variableId";
            suggestion = QStringLiteral("Create the variable (add/seed tools) or clear variableId.");
            break;
        case Against::pages:
            rule = "missingPage";
            part = QStringLiteral(" references missing page id ");
            fixKey = "targetPageId";
            suggestion = QStringLiteral("Point at an existing page_id or add the page.");
            break;
        }
        QString message = label + part + quoted(value);
        if (m_componentId)
            message += QStringLiteral(" on ") + quoted(*m_componentId);
        message += QLatin1Char('.');
        // Tells the reader which libraries were searched, since a command may be absent from the
        // layout and still be known to the device library.
        if (against == Against::commands)
            message += QStringLiteral(" (Checked against layout commands")
                       + (m_ids.withDeviceLibrary ? QStringLiteral(" + device library") : QString())
                       + QStringLiteral(".)");
        Json fix = Json::object();
        fix[fixKey] = value;
        fix["suggestion"] = suggestion;
        // A patch needs both a field to clear and a component id to address; without either, the
        // fix carries only the missing id and the suggestion.
        if (!clearedField.isEmpty() && m_componentId) {
            Json patch = Json::object();
            patch[clearedField.toStdString()] = nullptr;
            fix["patchExample"] = patchExample(*m_componentId, std::move(patch));
        }
        m_out.append(observation(rule, DesignReviewSeverity::concern, message, m_pageId, m_componentId,
                                 std::move(fix)));
    }

    const IdSets &m_ids;
    const PageId &m_pageId;
    const Json &m_component;
    Observations &m_out;
    std::optional<QString> m_componentId;
};

// Maps each component type to the fields that hold its references. A type not named here, or a
// component without a type, gets no reference test, so a new type with references needs its own
// branch.
void checkComponent(ComponentReferences &refs, const QString &type)
{
    const auto C = Against::commands, M = Against::macros, V = Against::variables, P = Against::pages;
    if (type == QLatin1String("button")) {
        refs.field("commandId", C, QStringLiteral("Button"));
        // The label carries the field name because a button has two command fields whose messages
        // would otherwise read alike.
        refs.field("overrideCommandId", C, QStringLiteral("Button overrideCommandId"));
        refs.field("macroId", M, QStringLiteral("Button"));
        refs.field("variableId", V, QStringLiteral("Button"));
    } else if (type == QLatin1String("dropdown")) {
        refs.field("commandId", C, QStringLiteral("Dropdown"));
        refs.field("variableId", V, QStringLiteral("Dropdown"));
    } else if (type == QLatin1String("dropdownWithLabel") || type == QLatin1String("radioGroup")) {
        const QString label = type == QLatin1String("radioGroup") ? QStringLiteral("RadioGroup")
                                                                   : QStringLiteral("DropdownWithLabel");
        refs.field("commandId", C, label);
        refs.field("macroId", M, label);
        refs.field("variableId", V, label);
    } else if (type == QLatin1String("toggleButton")) {
        refs.field("variableId", V, QStringLiteral("ToggleButton"));
        refs.listEntries("commandIdsOnEdge", C, QStringLiteral("ToggleButton edge "));
    } else if (type == QLatin1String("toggleGroup")) {
        refs.field("variableId", V, QStringLiteral("ToggleGroup"));
        refs.listEntries("selectCommandIds", C, QStringLiteral("ToggleGroup select "));
    } else if (type == QLatin1String("text")) {
        refs.field("variableId", V, QStringLiteral("Text"));
    } else if (type == QLatin1String("pageJumpButton")) {
        refs.field("macroId", M, QStringLiteral("PageJumpButton"));
        refs.field("targetPageId", P, QStringLiteral("PageJumpButton"));
    } else if (type == QLatin1String("pageJumpDropdown")) {
        refs.field("macroId", M, QStringLiteral("PageJumpDropdown"));
        // Entries are not numbered here; the message identifies the bad one by its page id alone.
        refs.listEntries("pageIds", P, QStringLiteral("PageJumpDropdown allow-list"), false);
    } else if (type == QLatin1String("popupMenu")) {
        refs.actionItems("items", QStringLiteral("PopupMenu"));
    } else if (type == QLatin1String("rtsp")) {
        refs.field("variableId", V, QStringLiteral("RTSP"));
        refs.actionItems("tapActions", QStringLiteral("RTSP tap"));
    } else if (type == QLatin1String("slider")) {
        refs.field("variableId", V, QStringLiteral("Slider"));
    }
}

// Checks each button group's member list and its shared command, macro and variable. Groups belong
// to the layout and not to a page, so their observations carry neither a page nor a component id.
void checkGroups(const Json &layout, const IdSets &ids, Observations &out)
{
    const Json *groups = member(layout, "buttonGroups");
    if (!groups || !groups->is_array())
        return;
    // Filled at the first non-empty member id and reused for the later groups, so a layout whose
    // groups list no members never pays for the walk over all pages.
    std::optional<QSet<QString>> componentIds;
    for (const Json &group : *groups) {
        if (!group.is_object())
            continue;
        const std::optional<QString> groupId = memberText(group, "id");
        // Falls back from the name to the id and then to "?", so that the message can always refer
        // to the group somehow.
        const QString name = memberText(group, "name").value_or(groupId.value_or(QStringLiteral("?")));
        // Builds the fix from the group id, if there is one, plus the entries of the caller.
        // Entries are copied last, so one with the key "groupId" would replace the id set here.
        const auto report = [&](const char *rule, const QString &message, Json entries) {
            Json fix = Json::object();
            if (groupId)
                fix["groupId"] = *groupId;
            for (auto &[key, value] : entries.items())
                fix[key] = value;
            out.append(observation(rule, DesignReviewSeverity::concern, message, std::nullopt, std::nullopt,
                                   std::move(fix)));
        };

        QStringList stale;
        for (const QString &id : textEntries(member(group, "componentIds"))) {
            if (id.isEmpty())
                continue;
            if (!componentIds)
                componentIds = layoutComponentIds(layout);
            if (!componentIds->contains(id))
                stale.append(id);
        }
        // All stale ids of a group go into one observation, unlike component references, which get
        // one each.
        if (!stale.isEmpty())
            report("buttonGroupStaleComponentIds",
                   QStringLiteral("Button group ") + quoted(name) + QStringLiteral(" lists missing component id(s): ")
                       + stale.join(QStringLiteral(", ")) + QLatin1Char('.'),
                   Json{{"missingComponentIds", stale},
                        {"suggestion", "kv2_update_group to drop stale ids, or restore components."}});

        const std::optional<QString> command = memberText(group, "sharedCommandId");
        // ids.commands already includes the known command ids merged in by
        // checkReferenceIntegrity, so a command found only there is not reported here.
        if (command && !command->isEmpty() && !ids.commands.contains(*command))
            report("buttonGroupMissingSharedCommand",
                   QStringLiteral("Button group ") + quoted(name) + QStringLiteral(" sharedCommandId ")
                       + quoted(*command) + QStringLiteral(" is not in the layout command library."),
                   Json{{"commandId", *command},
                        {"suggestion", "kv2_add_command or kv2_update_group to clear sharedCommandId."}});

        const std::optional<QString> macro = memberText(group, "sharedMacroId");
        if (macro && !macro->isEmpty() && !ids.macros.contains(*macro))
            report("missingMacro",
                   QStringLiteral("Button group ") + quoted(name) + QStringLiteral(" sharedMacroId ") + quoted(*macro)
                       + QStringLiteral(" is not in the macro library."),
                   Json{{"macroId", *macro}, {"suggestion", "Add the macro or clear sharedMacroId on the group."}});

        const std::optional<QString> variable = memberText(group, "sharedVariableId");
        if (variable && !variable->isEmpty() && !ids.variables.contains(*variable))
            report("missingVariable",
                   QStringLiteral("Button group ") + quoted(name) + QStringLiteral(" sharedVariableId ")
                       + quoted(*variable) + QStringLiteral(" is not defined."),
                   Json{{"variableId", *variable},
                        {"suggestion", "Seed/create the variable or clear sharedVariableId."}});
    }
}

} // namespace

// Gathers the id sets, then checks the components page by page and finally the groups. An absent
// or empty pageId selects all pages. Only the component checks follow that filter: targets are
// looked up across the whole layout and groups are always checked, so running this once per page
// repeats the group observations.
void checkReferenceIntegrity(const Json &layout, const PageId &pageId, Observations &out,
                             const std::optional<QSet<QString>> &knownCommandIds)
{
    IdSets ids;
    ids.commands = idSet(member(layout, "commands"));
    if (knownCommandIds) {
        ids.commands.unite(*knownCommandIds);
        // An empty set of known commands counts as no device library, so the message does not
        // claim that one was searched.
        ids.withDeviceLibrary = !knownCommandIds->isEmpty();
    }
    ids.macros = idSet(member(layout, "macros"));
    ids.variables = idSet(member(layout, "variables"));
    ids.pages = idSet(member(layout, "pages"));

    const Json noGroups = Json::array();
    const Json *groups = member(layout, "buttonGroups");
    // Gives the group lookup an array even when the layout has none. Both choices are const
    // lvalues, so this binds without a copy, and noGroups has to live as long as groupList.
    const Json &groupList = groups && groups->is_array() ? *groups : noGroups;
    const Json *pages = member(layout, "pages");
    if (pages && pages->is_array()) {
        for (const Json &page : *pages) {
            if (!page.is_object())
                continue;
            const PageId id = memberText(page, "id");
            // A page without an id never equals a requested one, so it is checked only when no
            // page is selected.
            if (pageId && !pageId->isEmpty() && id != pageId)
                continue;
            const Json *components = member(page, "components");
            if (!components || !components->is_array())
                continue;
            for (const Json &component : *components) {
                if (!component.is_object())
                    continue;
                ComponentReferences refs(ids, id, component, out);
                checkComponent(refs, memberText(component, "type").value_or(QString()));
                const Json *indexValues = member(component, "groupIndexValues");
                // Refers to the id stored inside refs, so it is valid only while refs lives, here
                // to the end of the loop body.
                const std::optional<QString> &componentId = refs.componentId();
                // Applies to every component type. An empty groupIndexValues object is ignored,
                // and a component without an id is skipped because it can neither be looked up in
                // the groups nor be addressed by a patch.
                if (indexValues && indexValues->is_object() && !indexValues->empty() && componentId
                    && !LayoutDesignAnalyzer::groupForComponent(groupList, componentId)) {
                    Json patch = Json::object();
                    patch["groupIndexValues"] = nullptr;
                    Json fix = Json::object();
                    fix["suggestion"] = "Add it to a group or clear groupIndexValues via kv2_update_component.";
                    fix["patchExample"] = patchExample(*componentId, std::move(patch));
                    // Reported as info, while missing references are concerns.
                    out.append(observation("orphanGroupMembership", DesignReviewSeverity::info,
                                           QStringLiteral("Component ") + quoted(*componentId)
                                               + QStringLiteral(" has groupIndexValues but is not in any button group."),
                                           id, componentId, std::move(fix)));
                }
            }
        }
    }
    checkGroups(layout, ids, out);
}

} // namespace kelzo::layout::design_review
