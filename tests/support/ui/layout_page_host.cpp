/*
 * Builds real runtime controls from a layout model and wires them to one shared variable manager,
 * macro engine and runtime record. The constructor fills those three first, because the build step
 * copies ids from the model into resolved commands, macros and variables and hands the runtime to
 * the controls. Each page becomes a fixed-size widget in a stack, and two hashes map page ids and
 * component ids to their widgets. Jumps from controls and macros go through one callback that
 * records the id and switches the stack. Rebuilding a control repeats the same lookups against the
 * model as it stands then.
 */
#include "support/ui/layout_page_host.h"

#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/images/layout_image_store.h"
#include "platform/app_paths.h"
#include "ui/base/focus_ring.h"
#include "ui/layout/runtime/layout_action_menu.h"
#include "ui/layout/runtime/layout_image.h"
#include "ui/layout/runtime/layout_page_jump.h"
#include "ui/layout/runtime/layout_rtsp.h"
#include "ui/layout/runtime/layout_slider.h"
#include "ui/layout/runtime/layout_text.h"
#include "ui/layout/runtime/layout_toggle_button.h"
#include "ui/layout/runtime/layout_toggle_group.h"

#include <QLabel>
#include <algorithm>

namespace kelzo::test {

using namespace kelzo::layout;

namespace {

// Linear search that returns a copy of the first command with the id. An unset id and an id the
// layout doesn't hold both give an empty result, which callers use to fall through to their next
// candidate.
std::optional<LayoutCommand> commandById(const LayoutModel &layout, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const LayoutCommand &command : layout.commands)
        if (command.id == *id)
            return command;
    return std::nullopt;
}

// Works like commandById: first match by id, empty when the id is unset or not found.
std::optional<LayoutMacro> macroById(const LayoutModel &layout, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const LayoutMacro &macro : layout.macros)
        if (macro.id == *id)
            return macro;
    return std::nullopt;
}

// An unset id gives a null pointer without asking the manager. The result shares the manager's
// variable rather than copying it, unlike the command and macro lookups.
std::shared_ptr<LayoutVariable> variableById(VariableManager &variables, const std::optional<QString> &id)
{
    return id ? variables.getVariable(*id) : nullptr;
}

// Keeps one entry per id, in order, so an entry's position still matches its id. With c1 and c3 in
// the layout, the ids c1, unset, c3 give three entries with the middle one empty, not a list of
// two.
QList<std::optional<LayoutCommand>> commandList(const LayoutModel &layout, const OptionalTexts &ids)
{
    QList<std::optional<LayoutCommand>> commands;
    for (const auto &id : ids)
        commands << commandById(layout, id);
    return commands;
}

} // namespace

LayoutPageHost::LayoutPageHost(AppContext &context, std::shared_ptr<LayoutModel> layout, Options options)
    : m_context(context), m_layout(std::move(layout)), m_variables(std::make_unique<VariableManager>())
{
    FocusRingTracker::install();
    setObjectName(QStringLiteral("layoutPageHost"));
    // The manager must hold the variables before any control is built, since build() looks them up
    // there by id.
    for (const auto &variable : m_layout->variables)
        m_variables->addVariable(variable);
    // The engine gets its own tables of commands and macros, taken here once. A command changed in
    // the layout later reaches a control through rebuild(), but not these tables. With a repeated
    // id the last entry wins here, while commandById returns the first.
    QHash<QString, LayoutCommand> commands;
    for (const LayoutCommand &command : m_layout->commands)
        commands.insert(command.id, command);
    QHash<QString, LayoutMacro> macros;
    for (const LayoutMacro &macro : m_layout->macros)
        macros.insert(macro.id, macro);
    // Used by both the engine and the controls. The id is recorded before the page is looked up,
    // so a jump to an unknown page is in the list too, and the caller gets false for it.
    const PageJumpCallback jump = [this](const QString &pageId) {
        jumps << pageId;
        return showPage(pageId);
    };
    m_engine = std::make_unique<MacroEngine>(&context.commandExecutor(), commands, options.deviceIp, std::nullopt,
                                             macros, jump, m_variables.get());

    // Everything in m_runtime is set before the page loop below, because build() passes it to the
    // controls as it constructs them.
    m_runtime.executor = &context.commandExecutor();
    m_runtime.commandContext.variables = m_variables.get();
    if (m_layout->metadata && m_layout->metadata->contains("httpConnections"))
        m_runtime.commandContext.httpConnections = (*m_layout->metadata)["httpConnections"];
    m_runtime.deviceIp = options.deviceIp;
    m_runtime.macroEngine = m_engine.get();
    m_runtime.variables = m_variables.get();
    m_runtime.pageJump = jump;
    // A boolean in the layout's metadata wins over the option, and false is the last resort.
    // Metadata true with the option false gives true; a flag stored as text, such as "true", is
    // not a boolean and leaves the choice to the option.
    const Json flag = m_layout->metadata ? m_layout->metadata->value("showFeedbackBubbles", Json()) : Json();
    m_runtime.showFeedbackBubbles = flag.is_boolean() ? flag.get<bool>() : options.feedback.value_or(false);
    m_runtime.isEditMode = options.editMode;
    m_runtime.makeTimer = options.makeTimer;
    m_runtime.openDevicePanel = options.openDevicePanel;

    m_pages = new QStackedWidget(this);
    for (const PagePtr &page : m_layout->pages) {
        auto *canvas = new QWidget(m_pages);
        canvas->setObjectName(QStringLiteral("page_") + page->id);
        canvas->setFixedSize(int(page->canvasWidth), int(page->canvasHeight));
        // Sorted in a copy, so the layout keeps its own component order. Sibling widgets created
        // later lie on top, so building in ascending zIndex gives the stacking; the stable sort
        // leaves components of equal zIndex in layout order.
        QList<ComponentPtr> stacked = page->components;
        std::stable_sort(stacked.begin(), stacked.end(),
                         [](const ComponentPtr &a, const ComponentPtr &b) { return a->zIndex < b->zIndex; });
        for (const ComponentPtr &component : stacked)
            if (QWidget *control = build(component, canvas))
                m_controls.insert(component->id, control);
        // The stack makes the first widget added its current one, so the layout's first page is
        // shown without a call to showPage().
        m_pages->addWidget(canvas);
        m_pageWidgets.insert(page->id, canvas);
    }
    // The host takes the first page's size and keeps it; showPage() changes only which page is
    // current. A layout without pages leaves the size unset.
    if (!m_layout->pages.isEmpty()) {
        const PagePtr &first = m_layout->pages.first();
        m_pages->setFixedSize(int(first->canvasWidth), int(first->canvasHeight));
        setFixedSize(m_pages->size());
    }
}

// The pages are deleted by hand because QWidget would delete its children only after this class's
// members, the engine and variables among them, were gone.
LayoutPageHost::~LayoutPageHost()
{
    // The controls go before the engine and variables they point at.
    delete m_pages;
    // The engine still exists here. It is destroyed after this body and before the variable
    // manager it points at, because it is declared after the manager.
    m_engine->invalidate();
}

// Resolves a button's ids into the objects its control needs, with group settings taking part when
// the button belongs to a group. It is static and works only on its arguments, so a test can call
// it without a host.
LayoutButtonInputs LayoutPageHost::buttonInputs(LayoutModel &layout, const OperationPage &, const ButtonComponent &button,
                                                VariableManager &variables)
{
    LayoutButtonInputs inputs;
    inputs.component = button;
    const ButtonGroup *group = layout.getGroupByComponentId(button.id);
    if (group) {
        inputs.group = *group;
        // In a group the order is override command, shared command, then the button's own below.
        // With override c2, shared c5 and own c1 the result is c2; if the layout has no c2 it is
        // c5, and c1 only if both are missing. Outside a group the override is not looked at.
        inputs.command = commandById(layout, button.overrideCommandId);
        if (!inputs.command)
            inputs.command = commandById(layout, group->sharedCommandId);
        // Stays unset when the button stores no index values, so that case remains distinct from a
        // stored but empty map.
        std::optional<ComponentIndexValues> stored;
        if (button.groupIndexValues) {
            stored.emplace();
            for (const auto &[key, value] : *button.groupIndexValues)
                stored->insert(key, value);
        }
        inputs.componentIndexValues = computeGroupComponentIndexValues(button.id, *group, stored);
    }
    if (!inputs.command)
        inputs.command = commandById(layout, button.commandId);
    inputs.macro = macroById(layout, button.macroId);
    // A shared variable id replaces the button's own outright: if it isn't found the variable is
    // null, with no fall back to the button's id as there is for commands.
    inputs.variable = group && group->sharedVariableId ? variableById(variables, group->sharedVariableId)
                                                        : variableById(variables, button.variableId);
    // The first that applies wins: the selection value, a non-empty active value, then the
    // button's zero-based position in its group. The third button of a group with neither value
    // gets "2"; a button outside a group stays without one.
    inputs.selectionValue = button.selectionValue;
    if (!inputs.selectionValue && button.activeValue && !button.activeValue->isEmpty())
        inputs.selectionValue = button.activeValue;
    if (!inputs.selectionValue && group)
        inputs.selectionValue = QString::number(group->componentIds.indexOf(button.id));
    // In a group the button's own setting is ignored, and a group without a shared variable gives
    // false.
    inputs.variableShowSelected = !group ? button.variableShowSelected
                                         : (group->sharedVariableId ? group->sharedVariableShowSelected : false);
    return inputs;
}

// Picks the control class from the component's dynamic type, resolves its ids and places it on the
// canvas. The component must be one of the layout's own objects, since its page is found by
// comparing shared pointers, not ids.
QWidget *LayoutPageHost::build(const ComponentPtr &component, QWidget *canvas)
{
    const PagePtr page = [&] {
        for (const PagePtr &candidate : m_layout->pages)
            if (candidate->components.contains(component))
                return candidate;
        return PagePtr();
    }();
    QWidget *control = nullptr;
    if (auto *button = dynamic_cast<ButtonComponent *>(component.get())) {
        // Only buttons switch to another class in edit mode, and the preview needs no resolved
        // inputs. The other layout controls keep their class and are given the mode through
        // m_runtime or as an argument.
        if (m_runtime.isEditMode)
            control = new LayoutButtonEditPreview(*button, canvas);
        else
            control = new LayoutButton(buttonInputs(*m_layout, *page, *button, *m_variables), m_runtime, canvas);
    } else if (auto *toggle = dynamic_cast<ToggleButtonComponent *>(component.get())) {
        control = new LayoutToggleButton(
            LayoutToggleButtonInputs{*toggle, commandList(*m_layout, toggle->commandIdsOnEdge),
                                     variableById(*m_variables, toggle->variableId)},
            m_runtime, canvas);
    } else if (auto *group = dynamic_cast<ToggleGroupComponent *>(component.get())) {
        control = new LayoutToggleGroup(
            LayoutToggleGroupInputs{*group, commandList(*m_layout, group->selectCommandIds),
                                    variableById(*m_variables, group->variableId)},
            m_runtime, canvas);
    } else if (auto *jumpButton = dynamic_cast<PageJumpButtonComponent *>(component.get())) {
        control = new LayoutPageJumpButton(*jumpButton, m_layout, m_runtime, canvas);
    } else if (auto *jumpDropdown = dynamic_cast<PageJumpDropdownComponent *>(component.get())) {
        control = new LayoutPageJumpDropdown(*jumpDropdown, m_layout, m_runtime, canvas);
    } else if (auto *dropdown = dynamic_cast<DropdownComponent *>(component.get())) {
        control = new LayoutDropdown(*dropdown,
                                     dropdownBinding(dropdown->id, GroupChildType::dropdown, dropdown->variableId,
                                                     dropdown->commandId, dropdown->overrideCommandId,
                                                     dropdown->groupIndexValues),
                                     m_runtime, canvas);
    } else if (auto *labelled = dynamic_cast<DropdownWithLabelComponent *>(component.get())) {
        control = new LayoutDropdownWithLabel(
            *labelled,
            dropdownBinding(labelled->id, GroupChildType::dropdownWithLabel, labelled->variableId, labelled->commandId,
                            labelled->overrideCommandId, labelled->groupIndexValues),
            m_runtime, canvas);
    } else if (auto *slider = dynamic_cast<SliderComponent *>(component.get())) {
        control = new LayoutSlider(
            *slider, LayoutSliderBinding{variableById(*m_variables, slider->variableId), commandById(*m_layout, slider->commandId)},
            m_runtime, canvas);
    } else if (auto *popup = dynamic_cast<PopupMenuComponent *>(component.get())) {
        // Gathered from the layout at each build, so a rebuilt menu gets the commands as they are
        // now.
        QHash<QString, LayoutCommand> commands;
        for (const LayoutCommand &command : m_layout->commands)
            commands.insert(command.id, command);
        control = new LayoutPopupMenu(*popup, commands, m_runtime, canvas);
    } else if (auto *image = dynamic_cast<ImageComponent *>(component.get())) {
        control = new LayoutImage(*image, LayoutImageSources{&m_context.layoutImages(), m_context.paths().dataRoot()},
                                  m_runtime.isEditMode, canvas);
    } else if (auto *stream = dynamic_cast<RTSPComponent *>(component.get())) {
        QHash<QString, LayoutCommand> commands;
        for (const LayoutCommand &command : m_layout->commands)
            commands.insert(command.id, command);
        control = new LayoutRTSP(LayoutRTSPInputs{*stream, variableById(*m_variables, stream->variableId), commands, {}},
                                 m_runtime, m_context.streamEngines(), canvas);
    } else if (auto *text = dynamic_cast<TextComponent *>(component.get())) {
        control = new LayoutText(*text, variableById(*m_variables, text->variableId), m_runtime.isEditMode, canvas);
    } else {
        // A type not handled above still gets a visible control naming it. This keeps the result
        // non-null, which rebuild() relies on.
        control = new QLabel(QStringLiteral("Unknown component: ") + component->type, canvas);
    }
    // Fractions are cut off, not rounded: a box at x 10.9 sits at 10.
    control->setGeometry(int(component->x), int(component->y), int(component->width), int(component->height));
    return control;
}

// Both dropdown kinds resolve their ids here. The group's shared variable applies to any member,
// but its commands and index values only when the group's child type matches the kind passed in.
LayoutDropdownBinding LayoutPageHost::dropdownBinding(const QString &componentId, GroupChildType kind,
                                                      const std::optional<QString> &variableId,
                                                      const std::optional<QString> &commandId,
                                                      const std::optional<QString> &overrideCommandId,
                                                      const std::optional<GroupIndexValues> &stored)
{
    LayoutDropdownBinding binding;
    const ButtonGroup *group = m_layout->getGroupByComponentId(componentId);
    if (group)
        binding.group = *group;
    binding.variable = group && group->sharedVariableId ? variableById(*m_variables, group->sharedVariableId)
                                                        : variableById(*m_variables, variableId);
    // In a group of another kind the override and shared commands are skipped and the dropdown's
    // own command is used. In a matching group that own command is the last choice, after override
    // and shared.
    if (group && group->childType == kind) {
        binding.command = commandById(*m_layout, overrideCommandId);
        if (!binding.command)
            binding.command = commandById(*m_layout, group->sharedCommandId);
        std::optional<ComponentIndexValues> own;
        if (stored) {
            own.emplace();
            for (const auto &[key, value] : *stored)
                own->insert(key, value);
        }
        binding.groupIndexValues = computeGroupComponentIndexValues(componentId, *group, own);
    }
    if (!binding.command)
        binding.command = commandById(*m_layout, commandId);
    return binding;
}

// Replaces the control of the first component with the id, and does nothing for an unknown id. The
// old widget is deleted at once, so a pointer a test took from control() earlier must be fetched
// again.
void LayoutPageHost::rebuild(const QString &componentId)
{
    for (const PagePtr &page : m_layout->pages)
        for (const ComponentPtr &component : page->components)
            if (component->id == componentId) {
                QWidget *canvas = m_pageWidgets.value(page->id);
                delete m_controls.take(componentId);
                QWidget *control = build(component, canvas);
                // A child created under a parent that is already visible stays hidden until it is
                // shown. The constructor needs no such call, as its controls appear together with
                // the host.
                control->show();
                m_controls.insert(componentId, control);
                return;
            }
}

// Looks the id up backwards from the current widget; empty when the layout has no pages.
QString LayoutPageHost::shownPageId() const
{
    return m_pageWidgets.key(m_pages->currentWidget());
}

// An unknown id returns false and leaves the current page in place. A direct call isn't added to
// the jumps list, as only the callback records.
bool LayoutPageHost::showPage(const QString &pageId)
{
    QWidget *canvas = m_pageWidgets.value(pageId);
    if (!canvas)
        return false;
    m_pages->setCurrentWidget(canvas);
    return true;
}

} // namespace kelzo::test
