/*
 * Replaces the content of one page with copies of a template's components and groups. It first
 * empties the page, then builds two maps from template ids to fresh ids, one for variables and one
 * for components. Components are copied through their JSON and rebound with the variable map;
 * groups are copied the same way and use both maps. Only then are the variables provided for the
 * new components and given starting values, stream tiles before selections. The layout's epoch and
 * group index are updated at the end.
 */
#include "core/layout/design/templates/page_template_apply.h"

#include "core/layout/design/design_targets.h"
#include "core/layout/editor/layout_deletion.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_variable.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/variable_provisioning.h"
// The resolver constructs its variable pointer inline: the manager must be complete.
#include "core/layout/model/variable_manager.h"
#include "core/layout/exec/templates/template_resolver.h"

#include <QHash>
#include <algorithm>

namespace kelzo::layout {

namespace {

using IdMap = QHash<QString, QString>;

// Keeps ids in the order first seen and without repeats, so a variable shared by several template
// components gets one fresh id and stays shared among the copies.
void collectVariable(QStringList &ids, const std::optional<QString> &id)
{
    if (id && !id->isEmpty() && !ids.contains(*id))
        ids << *id;
}

// An id outside the map gives none rather than the old id, so a copy is not left bound to a
// variable of the template.
std::optional<QString> remapped(const IdMap &variables, const std::optional<QString> &id)
{
    if (id && variables.contains(*id))
        return variables.value(*id);
    return std::nullopt;
}

// An empty result stands for no home value, whether the mapping is missing, is no map, or holds
// null; callers test with isEmpty().
QString templateHome(const Json &customValueMappings)
{
    if (!customValueMappings.is_object() || !customValueMappings.contains("_templateHome"))
        return {};
    const Json &home = customValueMappings.at("_templateHome");
    return home.is_null() ? QString() : templateValueText(home);
}

// The casts rely on the type text matching the component's real class, so a new type needs its own
// branch with the right class. Types without a branch keep what the JSON copy gave them, bindings
// included.
void rebindCopy(UIComponent &component, const IdMap &variables)
{
    const QString &type = component.type;
    if (type == QLatin1String("button")) {
        auto &button = static_cast<ButtonComponent &>(component);
        button.commandId.reset();
        button.overrideCommandId.reset();
        button.variableId = remapped(variables, button.variableId);
    } else if (type == QLatin1String("dropdownWithLabel")) {
        auto &dropdown = static_cast<DropdownWithLabelComponent &>(component);
        dropdown.commandId.reset();
        dropdown.overrideCommandId.reset();
        dropdown.variableId = remapped(variables, dropdown.variableId);
    } else if (type == QLatin1String("dropdown")) {
        auto &dropdown = static_cast<DropdownComponent &>(component);
        dropdown.commandId.reset();
        dropdown.variableId = remapped(variables, dropdown.variableId);
    } else if (type == QLatin1String("toggleButton")) {
        auto &toggle = static_cast<ToggleButtonComponent &>(component);
        // The edges are cleared in place, so the container keeps its number of entries.
        for (std::optional<QString> &edge : toggle.commandIdsOnEdge)
            edge.reset();
        toggle.variableId = remapped(variables, toggle.variableId);
    } else if (type == QLatin1String("slider")) {
        auto &slider = static_cast<SliderComponent &>(component);
        slider.commandId.reset();
        slider.macroId.reset();
        slider.variableId = remapped(variables, slider.variableId);
    } else if (type == QLatin1String("rtsp")) {
        auto &tile = static_cast<RTSPComponent &>(component);
        tile.variableId = remapped(variables, tile.variableId);
        QList<LayoutActionItem> actions;
        // Each action is rebuilt from its label, and only the fields copied here come across. A
        // field added to LayoutActionItem is lost in template copies until it is listed here or
        // shown to be one that must be cleared.
        for (const LayoutActionItem &old : std::as_const(tile.tapActions)) {
            LayoutActionItem action(old.label);
            action.targetPageId = old.targetPageId;
            action.openDeviceId = old.openDeviceId;
            action.setVariableValue = old.setVariableValue;
            action.parameterOverrides = old.parameterOverrides;
            // Unlike remapped, this keeps the old id when the map lacks it. applyPageTemplate
            // collects the ids of tap actions beforehand, so there the fresh id is found.
            if (old.setVariableId && !old.setVariableId->isEmpty())
                action.setVariableId = variables.value(*old.setVariableId, *old.setVariableId);
            actions << action;
        }
        tile.tapActions = actions;
    } else if (type == QLatin1String("text")) {
        auto &text = static_cast<TextComponent &>(component);
        text.variableId = remapped(variables, text.variableId);
    } else if (type == QLatin1String("toggleGroup")) {
        auto &group = static_cast<ToggleGroupComponent &>(component);
        group.variableId = remapped(variables, group.variableId);
    } else if (type == QLatin1String("radioGroup")) {
        auto &group = static_cast<RadioGroupComponent &>(component);
        // This variableId is a plain text, not an optional, so an empty text takes the place of
        // none.
        group.variableId = remapped(variables, group.variableId).value_or(QString());
    }
}

// Entries that are no text or name no copied component are dropped, and the order of the rest is
// kept. With a -> n1 and b -> n2, the list [a, x, b] becomes [n1, n2].
Json rewriteIds(const Json &list, const IdMap &components)
{
    Json rewritten = Json::array();
    for (const Json &id : list)
        if (id.is_string() && components.contains(id.get<QString>()))
            rewritten.push_back(components.value(id.get<QString>()));
    return rewritten;
}

// Writes the first variable with the id, over any value it has; an unknown id changes nothing.
void setVariable(LayoutModel &layout, const QString &id, const Json &value)
{
    for (const std::shared_ptr<LayoutVariable> &variable : std::as_const(layout.variables)) {
        if (variable->id == id) {
            variable->setValue(value);
            return;
        }
    }
}

// The pointers are borrowed from the page and hold only while its components stay in place. Kind
// must be the class that belongs to the type text, as the cast is not checked.
template <typename Kind>
QList<const Kind *> componentsOfType(const OperationPage &page, const char *type)
{
    QList<const Kind *> list;
    for (const ComponentPtr &component : page.components)
        if (component->type == QLatin1String(type))
            list << static_cast<const Kind *>(component.get());
    return list;
}

// Reading order: top to bottom, then left to right. Rows are compared exactly, so a component at y
// 10 comes before one at y 11 even if it lies further right. Components at the same place keep
// their page order.
template <typename Kind>
void sortByPlace(QList<const Kind *> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const Kind *a, const Kind *b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
}

// A labelled dropdown that shares a tile's variable decides the value; tiles without one are
// spread over their own streams by position. Values are written without looking at the present
// one, so of several tiles on one variable the last in reading order decides.
void seedStreamVariables(LayoutModel &layout, const OperationPage &page)
{
    QHash<QString, QString> homes;
    for (const DropdownWithLabelComponent *dropdown : componentsOfType<DropdownWithLabelComponent>(page, "dropdownWithLabel")) {
        if (!dropdown->variableId || dropdown->variableId->isEmpty())
            continue;
        QString home = templateHome(dropdown->customValueMappings);
        if (home.isEmpty()) {
            if (dropdown->options.isEmpty())
                continue;
            home = dropdown->options.first();
        }
        // When two dropdowns share a variable, the later one replaces the home of the earlier.
        homes.insert(*dropdown->variableId, home);
    }
    QList<const RTSPComponent *> tiles = componentsOfType<RTSPComponent>(page, "rtsp");
    sortByPlace(tiles);
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const RTSPComponent *tile = tiles[i];
        // The test for an empty map also guards the modulo and keys.first() below, which need at
        // least one key.
        if (!tile->variableId || tile->variableId->isEmpty() || tile->streamUrlByValue.isEmpty())
            continue;
        QStringList keys;
        for (const auto &entry : tile->streamUrlByValue)
            keys << entry.first;
        // Without a dropdown home, tile index 4 with keys [A, B, C] takes 4 % 3 = 1, so B. The
        // index counts skipped tiles too.
        QString value = homes.value(*tile->variableId, keys[i % keys.size()]);
        // A home that names no stream of this tile falls back to the first key, not to the one
        // picked by position.
        if (!keys.contains(value))
            value = keys.first();
        setVariable(layout, *tile->variableId, value);
    }
}

// Dropdowns are gathered before buttons and the first entry for a variable stays, so a dropdown's
// first option beats a button's selectionValue, and among buttons the first in reading order wins.
void seedSelectionVariables(LayoutModel &layout, const OperationPage &page)
{
    QHash<QString, QString> selections;
    for (const DropdownWithLabelComponent *dropdown : componentsOfType<DropdownWithLabelComponent>(page, "dropdownWithLabel"))
        if (dropdown->variableId && !dropdown->variableId->isEmpty() && !dropdown->options.isEmpty()
            && !selections.contains(*dropdown->variableId))
            selections.insert(*dropdown->variableId, dropdown->options.first());
    QList<const ButtonComponent *> buttons = componentsOfType<ButtonComponent>(page, "button");
    sortByPlace(buttons);
    for (const ButtonComponent *button : std::as_const(buttons)) {
        const QString value = button->selectionValue.value_or(QString()).trimmed();
        if (button->variableId && !button->variableId->isEmpty() && !value.isEmpty()
            && !selections.contains(*button->variableId))
            selections.insert(*button->variableId, value);
    }
    // Kept apart from the selections because a toggle's home replaces the present value, while a
    // selection only fills a blank one.
    QHash<QString, QString> toggles;
    for (const ToggleButtonComponent *toggle : componentsOfType<ToggleButtonComponent>(page, "toggleButton")) {
        const QString home = templateHome(toggle->customValueMappings);
        if (toggle->variableId && !toggle->variableId->isEmpty() && !home.isEmpty())
            toggles.insert(*toggle->variableId, home);
    }
    if (selections.isEmpty() && toggles.isEmpty())
        return;
    for (const std::shared_ptr<LayoutVariable> &variable : std::as_const(layout.variables)) {
        if (toggles.contains(variable->id)) {
            variable->setValue(toggles.value(variable->id));
            continue;
        }
        if (!selections.contains(variable->id))
            continue;
        const Json &value = variable->value();
        // Null and text of nothing but spaces count as blank. A number 0 or a false counts as set
        // and is kept, as is a value written earlier by seedStreamVariables.
        const bool blank = value.is_null() || (value.is_string() && value.get<QString>().trimmed().isEmpty());
        if (blank)
            variable->setValue(selections.value(variable->id));
    }
}

} // namespace

Json pageTemplateDesignTargetMetadata(const QString &designTargetId)
{
    if (const std::optional<DesignTarget> target = designTargetById(designTargetId))
        return {{"id", target->id}, {"label", target->label}, {"width", double(target->width)},
                {"height", double(target->height)}};
    return {{"id", designTargetId}};
}

PageTemplateApplyResult applyPageTemplate(LayoutModel &layout, OperationPage &page,
                                          const PageTemplateDefinition &pageTemplate)
{
    // Whatever the page held leaves with its variables and memberships.
    QStringList earlier;
    // The ids are gathered first because each deletion changes the page's component list, which
    // must not happen while it is being walked.
    for (const ComponentPtr &component : std::as_const(page.components))
        earlier << component->id;
    for (const QString &id : std::as_const(earlier))
        deleteLayoutComponent(id, layout, page, nullptr);

    // A template without a page counts as one without components: the page ends up empty and keeps
    // its name.
    const QList<ComponentPtr> templateComponents = pageTemplate.page ? pageTemplate.page->components : QList<ComponentPtr>();
    QStringList variableIds;
    for (const ComponentPtr &component : templateComponents) {
        collectVariable(variableIds, componentVariableId(*component));
        if (const auto *tile = dynamic_cast<const RTSPComponent *>(component.get()))
            for (const LayoutActionItem &action : tile->tapActions)
                collectVariable(variableIds, action.setVariableId);
    }
    // Shared variables of groups go into the same list, so a group and its members that used one
    // variable meet again on one fresh id.
    for (const ButtonGroup &group : pageTemplate.buttonGroups)
        collectVariable(variableIds, group.sharedVariableId);
    IdMap variables;
    // The whole map has to be ready before the first copy is rebound, since components, tap
    // actions and groups all look ids up in it.
    for (const QString &id : std::as_const(variableIds))
        variables.insert(id, generateId(layout.ids()));

    IdMap componentIds;
    QList<ComponentPtr> copies;
    for (const ComponentPtr &component : templateComponents) {
        // Going through JSON gives a separate component and leaves the template untouched. The
        // fresh id is set before the component is created, and the old one is noted for the group
        // lists below.
        Json object = component->toJson();
        const QString fresh = generateId(layout.ids());
        object["id"] = fresh;
        componentIds.insert(component->id, fresh);
        ComponentPtr copy = createComponentFromJson(object);
        rebindCopy(*copy, variables);
        copies << copy;
    }
    if (pageTemplate.page)
        page.name = pageTemplate.page->name;
    page.components = copies;
    layout.infiniteCanvasMode = true;
    // Other metadata entries are kept; only "designTarget" is replaced. Metadata that is missing
    // or no map starts as an empty map.
    Json metadata = layout.metadata && layout.metadata->is_object() ? *layout.metadata : Json::object();
    metadata["designTarget"] = pageTemplateDesignTargetMetadata(pageTemplate.entry.designTargetId);
    layout.metadata = metadata;

    PageTemplateApplyResult result;
    for (const ButtonGroup &group : pageTemplate.buttonGroups) {
        Json object = group.toJson();
        object["id"] = generateId(layout.ids());
        object["sharedCommandId"] = nullptr;
        object["sharedMacroId"] = nullptr;
        // The shared variable moves through the same map as the components' bindings; an id
        // without a counterpart becomes null.
        const std::optional<QString> shared = remapped(variables, group.sharedVariableId);
        object["sharedVariableId"] = shared ? Json(*shared) : Json();
        object["commandTemplate"] = "";
        object["componentIds"] = rewriteIds(object.value("componentIds", Json::array()), componentIds);
        if (object.contains("customLabelIds") && object["customLabelIds"].is_array())
            object["customLabelIds"] = rewriteIds(object["customLabelIds"], componentIds);
        if (object.contains("originalLayouts") && object["originalLayouts"].is_object()) {
            Json layouts = Json::object();
            // This map is keyed by component id, so its keys have to move to the fresh ids while
            // the values stay as they are. Entries of components that were not copied are left
            // out.
            for (auto it = object["originalLayouts"].begin(); it != object["originalLayouts"].end(); ++it) {
                const QString key = QString::fromStdString(it.key());
                if (componentIds.contains(key))
                    layouts[componentIds.value(key).toStdString()] = it.value();
            }
            object["originalLayouts"] = layouts;
        }
        ButtonGroup copy = ButtonGroup::fromJson(object);
        // A group with no member left after the rewrite is neither added to the layout nor
        // reported in the result.
        if (copy.componentIds.isEmpty())
            continue;
        layout.buttonGroups << copy;
        layout.invalidateComponentGroupIndex();
        result.groups << copy;
    }

    // Must come before the seeding, which only writes to variables already in the layout's list.
    for (const ComponentPtr &component : std::as_const(page.components))
        ensureVariablesForComponent(*component, page.id, layout);
    // Streams go first: the selection step then finds their variables filled and leaves them,
    // unless a toggle button with a home value shares one.
    seedStreamVariables(layout, page);
    seedSelectionVariables(layout, page);
    layout.bumpModificationEpoch();
    layout.invalidateComponentGroupIndex();
    result.componentCount = page.components.size();
    return result;
}

} // namespace kelzo::layout
