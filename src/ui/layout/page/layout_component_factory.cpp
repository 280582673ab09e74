/*
 * Turns a layout component into the widget that shows it, and resolves the ids stored in the
 * component into the commands, macros and variable that widget needs. buildLayoutComponent tests
 * the concrete type of the component, gathers the inputs with the helpers above it and gives the
 * new widget the component's box. Buttons and dropdowns also look up their group, whose shared
 * command and variable are combined with their own. An id that is unset, or a command or macro id
 * that is not in the maps, gives an empty value instead of an error. updateLayoutComponent covers
 * the one control that can take new inputs in place, the stream preview.
 */
#include "ui/layout/page/layout_component_factory.h"

#include "core/app/app_context.h"
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/placeholder_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"
#include "platform/app_paths.h"
#include "ui/layout/panel/layout_device_panel_button.h"
#include "ui/layout/runtime/layout_action_menu.h"
#include "ui/layout/runtime/layout_dropdown.h"
#include "ui/layout/runtime/layout_image.h"
#include "ui/layout/runtime/layout_page_jump.h"
#include "ui/layout/runtime/layout_rtsp.h"
#include "ui/layout/runtime/layout_slider.h"
#include "ui/layout/runtime/layout_text.h"
#include "ui/layout/runtime/layout_toggle_button.h"
#include "ui/layout/runtime/layout_toggle_group.h"

#include <QColor>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWidget>
#include <cmath>

namespace kelzo::layout {

namespace {

// The options of a radio group side by side or stacked, sharing the box
// evenly at whatever size the canvas gives it.
class OptionStrip : public QWidget
{
public:
    OptionStrip(bool horizontal, QWidget *parent) : QWidget(parent), m_horizontal(horizontal) {}
    // Options take their places in the order they are added. Nothing is placed here: an option
    // added after the last resize waits for the next one.
    void addOption(QWidget *option) { m_options.append(option); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const qsizetype count = m_options.size();
        // Without options there is nothing to place, and the step below would be a division by
        // zero.
        if (count == 0)
            return;
        // Both edges of a share are rounded from the same exact step, so neighbours meet without a
        // gap or an overlap and the last one ends at the strip's edge. With 100 pixels and 3
        // options the step is 33.33: the edges fall at 0, 33, 67 and 100, which gives shares of
        // 33, 34 and 33.
        const double step = (m_horizontal ? width() : height()) / double(count);
        for (qsizetype i = 0; i < count; ++i) {
            const int from = int(std::lround(step * double(i)));
            const int to = int(std::lround(step * double(i + 1)));
            if (m_horizontal)
                m_options[i]->setGeometry(from, 0, to - from, height());
            else
                m_options[i]->setGeometry(0, from, width(), to - from);
        }
    }

private:
    bool m_horizontal;
    QList<QWidget *> m_options;
};

// An unset id and an id the map lacks both give nullopt, so callers can chain fallbacks by testing
// the result alone. The command is copied out and does not depend on the map afterwards.
std::optional<LayoutCommand> commandById(const ComponentFactoryInputs &inputs, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    const auto found = inputs.commands.constFind(*id);
    return found == inputs.commands.constEnd() ? std::nullopt : std::optional<LayoutCommand>(*found);
}

std::optional<LayoutMacro> macroById(const ComponentFactoryInputs &inputs, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    const auto found = inputs.macros.constFind(*id);
    return found == inputs.macros.constEnd() ? std::nullopt : std::optional<LayoutMacro>(*found);
}

// The variable manager is optional in the inputs, so it is tested along with the id; if either is
// missing the result is null.
std::shared_ptr<LayoutVariable> variableById(const ComponentFactoryInputs &inputs, const std::optional<QString> &id)
{
    return id && inputs.variables ? inputs.variables->getVariable(*id) : nullptr;
}

// Keeps one entry per id, empty where the command is missing, so that position i of the result
// still belongs to position i of the ids. The ids A, unknown, C give A, nullopt, C; dropping the
// gap would move C to the second place.
QList<std::optional<LayoutCommand>> commandList(const ComponentFactoryInputs &inputs, const OptionalTexts &ids)
{
    QList<std::optional<LayoutCommand>> commands;
    for (const auto &id : ids)
        commands << commandById(inputs, id);
    return commands;
}

// Nothing stored stays nullopt and is not turned into an empty set of values, so
// computeGroupComponentIndexValues can still tell the two apart.
std::optional<ComponentIndexValues> storedIndexValues(const std::optional<GroupIndexValues> &stored)
{
    if (!stored)
        return std::nullopt;
    ComponentIndexValues values;
    for (const auto &[key, value] : *stored)
        values.insert(key, value);
    return values;
}

// A filled box with a centred text: the stand-in for what has no control.
class TextBox : public QWidget
{
public:
    TextBox(QString text, QColor fill, QColor ink, int pointSize, QWidget *parent)
        : QWidget(parent), m_text(std::move(text)), m_fill(std::move(fill)), m_ink(std::move(ink)), m_size(pointSize)
    {
        // The text is painted, not held by a child label, so a screen reader finds it only through
        // this name. It is read from m_text because the parameter has been moved from.
        setAccessibleName(m_text);
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill);
        QFont font = painter.font();
        // The size counts pixels. 0, as the grey boxes pass it, leaves the widget's own font size
        // alone; setPixelSize takes only values above zero.
        if (m_size > 0)
            font.setPixelSize(m_size);
        painter.setFont(font);
        painter.setPen(m_ink);
        // Six pixels on each side keep the wrapped text off the edge: a box of 100 by 40 leaves
        // the text 88 by 28.
        painter.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, m_text);
    }

private:
    QString m_text;
    QColor m_fill;
    QColor m_ink;
    int m_size;
};

QWidget *textBox(const QString &objectName, const QString &text, const QColor &fill, const QColor &ink, int size,
                 QWidget *parent)
{
    auto *box = new TextBox(text, fill, ink, size, parent);
    box->setObjectName(objectName);
    return box;
}

// Collects what a dropdown sends and follows. The command is looked for in three places and the
// first hit wins: the component's override, the group's shared command, the component's own
// command. The first two count only if the group is made for this kind of dropdown, while the
// group itself and its shared variable are taken over whatever its kind.
LayoutDropdownBinding dropdownBinding(const ComponentFactoryInputs &inputs, const QString &componentId,
                                      GroupChildType kind, const std::optional<QString> &variableId,
                                      const std::optional<QString> &commandId,
                                      const std::optional<QString> &overrideCommandId,
                                      const std::optional<GroupIndexValues> &stored)
{
    LayoutDropdownBinding binding;
    const ButtonGroup *group = inputs.layout->getGroupByComponentId(componentId);
    if (group)
        binding.group = *group;
    // A shared variable id in the group decides alone: if it leads to no variable, the component's
    // own variable id is not tried.
    binding.variable = group && group->sharedVariableId ? variableById(inputs, group->sharedVariableId)
                                                        : variableById(inputs, variableId);
    // A plain dropdown in a group of labelled ones skips this block: it gets no index values and
    // goes straight to its own command.
    if (group && group->childType == kind) {
        binding.command = commandById(inputs, overrideCommandId);
        // Tests the command found, not the id, so an override that names a missing command still
        // falls through to the shared one.
        if (!binding.command)
            binding.command = commandById(inputs, group->sharedCommandId);
        binding.groupIndexValues = computeGroupComponentIndexValues(componentId, *group, storedIndexValues(stored));
    }
    if (!binding.command)
        binding.command = commandById(inputs, commandId);
    return binding;
}

// One button per option, in a row or a column of equal shares.
QWidget *radioGroup(const ComponentFactoryInputs &inputs, const RadioGroupComponent &radio, QWidget *parent)
{
    // Without options there is nothing to press and the shares below would divide by zero, so a
    // labelled box takes the place, in edit mode and outside it.
    if (radio.options.isEmpty())
        return textBox(QStringLiteral("radioGroupEmpty"), QStringLiteral("Radio Group (no options)"),
                       QColor(0xFFE0E0E0u), Qt::black, 0, parent);
    auto *box = new OptionStrip(radio.horizontal, parent);
    box->setObjectName(QStringLiteral("radioGroup_") + radio.id);
    const qsizetype count = radio.options.size();
    // These are the sizes written into the option components, kept as fractions; the pixels come
    // from the strip. A horizontal radio of 300 by 40 with 4 options gives each 75 by 40, a
    // vertical one 300 by 10.
    const double optionWidth = radio.horizontal ? radio.width / double(count) : radio.width;
    const double optionHeight = radio.horizontal ? radio.height : radio.height / double(count);
    // Looked up once, before the loop, because the options share the radio's variable, command and
    // macro. What tells them apart is their index and selection value.
    const std::shared_ptr<LayoutVariable> variable = variableById(inputs, radio.variableId);
    const std::optional<LayoutCommand> command = commandById(inputs, radio.commandId);
    const std::optional<LayoutMacro> macro = macroById(inputs, radio.macroId);
    for (qsizetype i = 0; i < count; ++i) {
        // Each option is a button component made up here and not stored in the layout. Its id is
        // derived from the radio's, such as r1_opt_0 for the first option of r1, and also becomes
        // the widget's object name. The strip decides where it goes, hence the position 0, 0.
        ButtonComponent option(radio.id + QStringLiteral("_opt_") + QString::number(i), radio.options[i], 0, 0,
                               optionWidth, optionHeight);
        option.shape = radio.shape;
        option.backgroundColor = radio.backgroundColor;
        option.borderRadius = radio.borderRadius;
        option.commandId = radio.commandId;
        option.macroId = radio.macroId;
        option.customValueMappings = radio.customValueMappings;
        QWidget *control = nullptr;
        if (inputs.runtime.isEditMode) {
            control = new LayoutButtonEditPreview(option, box);
        } else {
            LayoutButtonInputs buttonInputs;
            buttonInputs.component = option;
            buttonInputs.command = command;
            buttonInputs.macro = macro;
            // Passes the option's place, counted from 0, under the key index: the third option
            // gets 2.
            buttonInputs.componentIndexValues = ComponentIndexValues{{QStringLiteral("index"), qint64(i)}};
            buttonInputs.variable = variable;
            // optionValues may be shorter than options; an option past its end gets its index as
            // text. With the options Low, Mid and High and the single value 10, the selection
            // values are 10, 1 and 2.
            buttonInputs.selectionValue = i < radio.optionValues.size() ? radio.optionValues[i] : QString::number(i);
            buttonInputs.variableShowSelected = true;
            control = new LayoutButton(buttonInputs, inputs.runtime, box);
        }
        control->setObjectName(option.id);
        box->addOption(control);
    }
    // The strip places its options in resizeEvent, which Qt holds back until the widget is shown
    // if it is still hidden.
    box->resize(int(radio.width), int(radio.height));
    return box;
}

// Serves both the building and the updating of a stream control, so the two hand over the same
// inputs.
LayoutRTSPInputs streamInputs(const ComponentFactoryInputs &inputs, const RTSPComponent &stream)
{
    std::function<void(int, int)> onSourceSize;
    // Both sides must be known and above zero. A width of 1920 without a height counts as unsized,
    // so the size is still asked for.
    const bool sized = stream.sourceWidth.value_or(0) > 0 && stream.sourceHeight.value_or(0) > 0;
    // The callback and the id are captured as copies, because the control calls back later, when
    // the arguments of this call may be gone.
    if (!sized && inputs.onStreamSourceSize)
        onSourceSize = [tell = inputs.onStreamSourceSize, id = stream.id](int width, int height) {
            tell(id, width, height);
        };
    return LayoutRTSPInputs{stream, variableById(inputs, stream.variableId), inputs.commands, std::move(onSourceSize)};
}

} // namespace

// Resolves one button, grouped or single. The command falls back from the override to the group's
// shared one to the button's own; the first two are tried only inside a group, so a single
// button's override has no effect.
LayoutButtonInputs layoutButtonInputs(const ComponentFactoryInputs &inputs, const ButtonComponent &button)
{
    LayoutButtonInputs result;
    result.component = button;
    const ButtonGroup *group = inputs.layout->getGroupByComponentId(button.id);
    if (group) {
        result.group = *group;
        result.command = commandById(inputs, button.overrideCommandId);
        if (!result.command)
            result.command = commandById(inputs, group->sharedCommandId);
        result.componentIndexValues =
            computeGroupComponentIndexValues(button.id, *group, storedIndexValues(button.groupIndexValues));
    }
    if (!result.command)
        result.command = commandById(inputs, button.commandId);
    result.macro = macroById(inputs, button.macroId);
    result.variable = group && group->sharedVariableId ? variableById(inputs, group->sharedVariableId)
                                                        : variableById(inputs, button.variableId);
    // The value that marks this button as the chosen one is settled in order: its selectionValue,
    // even an empty one; then an activeValue that is not empty; then, in a group, its place there.
    // The second button of a group, with neither value set, gets 1.
    result.selectionValue = button.selectionValue;
    if (!result.selectionValue && button.activeValue && !button.activeValue->isEmpty())
        result.selectionValue = button.activeValue;
    if (!result.selectionValue && group)
        result.selectionValue = QString::number(group->componentIds.indexOf(button.id));
    // Inside a group the button's own flag is ignored. The group's flag counts, and only if the
    // group also shares a variable; otherwise the result is false.
    result.variableShowSelected = !group ? button.variableShowSelected
                                         : (group->sharedVariableId ? group->sharedVariableShowSelected : false);
    return result;
}

// Tries the concrete types in turn and takes the first match, so a type derived from another one
// in this chain has to be tested before its base. The component must not be null, and
// inputs.layout must be set for the group lookups of buttons and dropdowns.
QWidget *buildLayoutComponent(const ComponentFactoryInputs &inputs, const ComponentPtr &component, QWidget *parent)
{
    const ControlRuntime &runtime = inputs.runtime;
    QWidget *control = nullptr;
    if (auto *button = dynamic_cast<ButtonComponent *>(component.get())) {
        // The preview takes the component alone: no command, macro or variable is resolved for it.
        if (runtime.isEditMode)
            control = new LayoutButtonEditPreview(*button, parent);
        else
            control = new LayoutButton(layoutButtonInputs(inputs, *button), runtime, parent);
    } else if (auto *toggle = dynamic_cast<ToggleButtonComponent *>(component.get())) {
        control = new LayoutToggleButton(LayoutToggleButtonInputs{*toggle, commandList(inputs, toggle->commandIdsOnEdge),
                                                                  variableById(inputs, toggle->variableId)},
                                         runtime, parent);
    } else if (auto *group = dynamic_cast<ToggleGroupComponent *>(component.get())) {
        control = new LayoutToggleGroup(LayoutToggleGroupInputs{*group, commandList(inputs, group->selectCommandIds),
                                                                variableById(inputs, group->variableId)},
                                        runtime, parent);
    } else if (auto *radio = dynamic_cast<RadioGroupComponent *>(component.get())) {
        control = radioGroup(inputs, *radio, parent);
    } else if (auto *jumpButton = dynamic_cast<PageJumpButtonComponent *>(component.get())) {
        control = new LayoutPageJumpButton(*jumpButton, inputs.layout, runtime, parent);
    } else if (auto *jumpDropdown = dynamic_cast<PageJumpDropdownComponent *>(component.get())) {
        control = new LayoutPageJumpDropdown(*jumpDropdown, inputs.layout, runtime, parent);
    } else if (auto *dropdown = dynamic_cast<DropdownComponent *>(component.get())) {
        control = new LayoutDropdown(*dropdown,
                                     dropdownBinding(inputs, dropdown->id, GroupChildType::dropdown, dropdown->variableId,
                                                     dropdown->commandId, dropdown->overrideCommandId,
                                                     dropdown->groupIndexValues),
                                     runtime, parent);
    } else if (auto *labelled = dynamic_cast<DropdownWithLabelComponent *>(component.get())) {
        control = new LayoutDropdownWithLabel(
            *labelled,
            dropdownBinding(inputs, labelled->id, GroupChildType::dropdownWithLabel, labelled->variableId,
                            labelled->commandId, labelled->overrideCommandId, labelled->groupIndexValues),
            runtime, parent);
    } else if (auto *slider = dynamic_cast<SliderComponent *>(component.get())) {
        control = new LayoutSlider(
            *slider, LayoutSliderBinding{variableById(inputs, slider->variableId), commandById(inputs, slider->commandId)},
            runtime, parent);
    } else if (auto *panelButton = dynamic_cast<DevicePanelButtonComponent *>(component.get())) {
        control = new LayoutDevicePanelButton(*panelButton, runtime, parent);
    } else if (auto *popup = dynamic_cast<PopupMenuComponent *>(component.get())) {
        control = new LayoutPopupMenu(*popup, inputs.commands, runtime, parent);
    } else if (auto *image = dynamic_cast<ImageComponent *>(component.get())) {
        control = new LayoutImage(*image,
                                  LayoutImageSources{&inputs.context->layoutImages(), inputs.context->paths().dataRoot()},
                                  runtime.isEditMode, parent);
    } else if (auto *stream = dynamic_cast<RTSPComponent *>(component.get())) {
        control = new LayoutRTSP(streamInputs(inputs, *stream), runtime, inputs.context->streamEngines(), parent);
    } else if (auto *text = dynamic_cast<TextComponent *>(component.get())) {
        control = new LayoutText(*text, variableById(inputs, text->variableId), runtime.isEditMode, parent);
    } else if (auto *broken = dynamic_cast<PlaceholderComponent *>(component.get())) {
        // The original type may be unknown. The box then reads "Broken control", otherwise for
        // example "Broken: slider".
        const QString kind = broken->placeholderOriginalType.value_or(QString());
        QColor tint(0xFFFF5722u);
        // At a quarter of full opacity the fill still lets what lies behind the box show through.
        tint.setAlphaF(0.25);
        control = textBox(QStringLiteral("brokenComponent_") + component->id,
                          kind.isEmpty() ? QStringLiteral("Broken control") : QStringLiteral("Broken: ") + kind, tint,
                          Qt::white, 11, parent);
    } else {
        // Reached when none of the casts matched. As this branch also makes a widget, control is
        // not null below.
        control = textBox(QStringLiteral("unknownComponent_") + component->id,
                          QStringLiteral("Unknown component: ") + component->type, QColor(0xFFE0E0E0u), Qt::black, 0,
                          parent);
    }
    // Fractions are cut off, not rounded: an x of 10.9 lands on 10. This geometry replaces the
    // size radioGroup gave its strip.
    control->setGeometry(int(component->x), int(component->y), int(component->width), int(component->height));
    return control;
}

bool updateLayoutComponent(const ComponentFactoryInputs &inputs, QWidget *control, const ComponentPtr &component)
{
    // A stream preview keeps its player: it follows new inputs itself.
    auto *stream = dynamic_cast<const RTSPComponent *>(component.get());
    auto *preview = qobject_cast<LayoutRTSP *>(control);
    // All of it must match: the component is a stream, the control is a stream preview, and both
    // carry the same id. Without the id test a preview could be handed the inputs of a different
    // stream. False is no failure here, it tells the caller to build a new control.
    if (!stream || !preview || preview->component().id != stream->id)
        return false;
    preview->setInputs(streamInputs(inputs, *stream));
    return true;
}

} // namespace kelzo::layout
