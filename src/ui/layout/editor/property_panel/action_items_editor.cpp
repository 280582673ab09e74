/*
 * Builds the editor widget for a list of action items and turns each user action in it into a new
 * list handed to the caller's callback. One build creates a shared EditorState that its handlers
 * hold, so every edit starts from the list the previous one left. Line edits and picked kinds live
 * in the panel under keys made of component id and position, and so can outlast a build; adding,
 * removing and rebuilding must keep those keys in step with the list. State and panel maps are
 * brought up to date before the callback runs.
 */
#include "ui/layout/editor/property_panel/action_items_editor.h"

#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/command_field_frame.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>
#include <memory>

namespace kelzo::layout {

namespace {

using Kind = ActionItemsEditor::Kind;

// Object name under which a line edit carries its current handler object, so that the next build
// can find and delete it.
const char *const kHandlerName = "actionItemFieldHandler";

// What one build of the editor works on: each edit takes the list as the
// last edit left it.
struct EditorState
{
    // Taken once at build time. All field and kind keys of this build derive from it, whatever is
    // selected in the panel later.
    QString componentId;
    QList<LayoutActionItem> items;
    // Gets the complete list on every change, not just the changed item.
    std::function<void(const QList<LayoutActionItem> &)> onChanged;
    ActionItemsEditor::Options options;
};

// One component's prefix can begin another's: "action_btn1" also starts "action_btn10_label_0".
// Code that must tell them apart has to look at what follows the prefix.
QString prefixOf(const QString &componentId) { return QStringLiteral("action_") + componentId; }
QString labelKey(const QString &componentId, qsizetype index)
{
    return prefixOf(componentId) + QStringLiteral("_label_") + QString::number(index);
}
// For component "btn1" and index 2 this gives "action_btn1_varval_2". pruneFields relies on the
// index being the last part after an underscore.
QString valueKey(const QString &componentId, qsizetype index)
{
    return prefixOf(componentId) + QStringLiteral("_varval_") + QString::number(index);
}
// These keys go into the panel's kind choices, a separate map, and lack the "action_" prefix:
// "btn1_2" is the pick for the third item of "btn1".
QString kindKey(const QString &componentId, qsizetype index) { return componentId + u'_' + QString::number(index); }

// Strings show without JSON quotes and null shows as an empty field. Other values show as JSON
// text, but typing over them stores a string, since the value field's handler wraps the typed text
// as one.
QString valueText(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return toJsonText(value);
}

// Only the variable kind has a caller-supplied name. The empty result at the end covers a number
// that is no Kind, which is possible because kinds are also stored as plain int.
QString kindText(Kind kind, const ActionItemsEditor::Options &options)
{
    switch (kind) {
    case Kind::variableOnly:
        return options.variableOnlyTypeLabel;
    case Kind::command:
        return QStringLiteral("Run command");
    case Kind::macro:
        return QStringLiteral("Run macro");
    case Kind::pageJump:
        return QStringLiteral("Go to page");
    case Kind::openDevice:
        return QStringLiteral("Open device panel");
    }
    return {};
}

// An index below `count` written in full, else none.
std::optional<qsizetype> indexIn(const QString &text, qsizetype count)
{
    bool ok = false;
    const qsizetype index = text.toLongLong(&ok);
    // Comparing the number written back with the input rejects other spellings of it: with count
    // 3, "2" gives 2, while "02" parses to 2 but differs from "2", and "3" is out of range.
    if (!ok || index < 0 || index >= count || QString::number(index) != text)
        return std::nullopt;
    return index;
}

// Drops the fields of positions the list no longer has. With count 2, the key ending in "_label_1"
// stays and the one ending in "_label_2" is disposed of.
void pruneFields(PropertyPanel &panel, const QString &componentId, qsizetype count)
{
    const QString prefix = prefixOf(componentId);
    for (const QString &key : panel.fieldKeys()) {
        if (!key.startsWith(prefix))
            continue;
        const QString rest = key.mid(prefix.size());
        // Also keeps a component with a longer id out of this: for prefix "action_btn1" the key
        // "action_btn10_label_0" leaves "0_label_0", which matches neither form.
        if (!rest.startsWith(QLatin1String("_label_")) && !rest.startsWith(QLatin1String("_varval_")))
            continue;
        // The part after the last underscore is the index, so "_varval_12" gives "12".
        if (!indexIn(rest.section(u'_', -1), count))
            panel.disposeField(key);
    }
}

void pruneKindChoices(PropertyPanel &panel, const QString &componentId, qsizetype count)
{
    // A reference to the panel's own map, so erasing here changes what resolvedKind finds in the
    // next build.
    QHash<QString, int> &choices = panel.actionItemKindOverrides();
    const QString prefix = componentId + u'_';
    for (auto it = choices.begin(); it != choices.end();) {
        // erase() returns the following entry, which is why the iterator advances by itself only
        // in the other branch.
        if (it.key().startsWith(prefix) && !indexIn(it.key().mid(prefix.size()), count))
            it = choices.erase(it);
        else
            ++it;
    }
}

// Creates the fields of all present positions first, then drops what lies beyond the end. It suits
// a list whose items kept their positions; after a removal resetFields is needed instead.
void ensureFields(PropertyPanel &panel, const QString &componentId, const QList<LayoutActionItem> &items)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        panel.ensureLineField(labelKey(componentId, i), items.at(i).label);
        panel.ensureLineField(valueKey(componentId, i), valueText(items.at(i).setVariableValue));
    }
    pruneFields(panel, componentId, items.size());
    pruneKindChoices(panel, componentId, items.size());
}

// Discards the fields before making them again, because keys name positions and not items. After
// item 0 of three is removed, the key ending in "_label_0" has to show the label that belonged to
// item 1, not the text its old field still holds.
void resetFields(PropertyPanel &panel, const QString &componentId, const QList<LayoutActionItem> &items)
{
    const QString prefix = prefixOf(componentId);
    for (const QString &key : panel.fieldKeys())
        if (key.startsWith(prefix))
            panel.disposeField(key);
    ensureFields(panel, componentId, items);
}

// A pick by the user wins over what the item's fields say. It has to: right after "Run macro" is
// picked the item has no macro id yet, so kindForItem alone would answer variableOnly and the
// macro picker would not appear.
Kind resolvedKind(PropertyPanel &panel, const QString &componentId, qsizetype index, const LayoutActionItem &item)
{
    const QHash<QString, int> &choices = panel.actionItemKindOverrides();
    const auto found = choices.constFind(kindKey(componentId, index));
    return found != choices.constEnd() ? Kind(found.value()) : ActionItemsEditor::kindForItem(item);
}

// The single way a changed item gets into the list. An index outside the list is ignored and the
// callback does not run.
void replaceItem(EditorState &state, qsizetype index, const LayoutActionItem &item)
{
    if (index < 0 || index >= state.items.size())
        return;
    QList<LayoutActionItem> next = state.items;
    next[index] = item;
    // Stored before the callback, so that anything the callback sets off already sees the new
    // list. The callback gets the local copy, which stays valid even if state.items is replaced
    // meanwhile.
    state.items = next;
    state.onChanged(next);
}

// The field's handler of this build; the one of an earlier build goes first.
QObject *freshHandler(QLineEdit *field)
{
    // The line edit belongs to the panel and can be older than this build. Deleting the earlier
    // handler object cuts the connection made with it as context; otherwise one keystroke would
    // also run the earlier build's lambda on that build's outdated list. On first use nothing is
    // found, and deleting null does nothing.
    delete field->findChild<QObject *>(QLatin1String(kHandlerName), Qt::FindDirectChildrenOnly);
    // The field owns the handler, so both go together.
    auto *handler = new QObject(field);
    handler->setObjectName(QLatin1String(kHandlerName));
    return handler;
}

// A choice of an id: the chosen one goes into `field`, the empty choice
// raises `clear`.
void onIdChosen(QComboBox *picker, const std::shared_ptr<EditorState> &state, qsizetype index,
                std::optional<QString> LayoutActionItem::Changes::*field, bool LayoutActionItem::Changes::*clear)
{
    // The two member pointers let one handler serve variables, commands, macros and pages.
    // QComboBox::activated comes only from a choice by the user, so setting the shown entry from
    // code never edits the item.
    QObject::connect(picker, &QComboBox::activated, picker, [state, picker, index, field, clear](int chosen) {
        if (index >= state->items.size())
            return;
        const QVariant id = picker->itemData(chosen);
        LayoutActionItem::Changes changes;
        // The "(select ...)" entry carries no data, so its QVariant is invalid and the clear flag
        // is raised. An entry with data "m1" writes "m1" instead.
        if (id.isValid())
            changes.*field = id.toString();
        else
            changes.*clear = true;
        // Copies the item as it is in the state now, not as it was when the card was built, so
        // earlier edits to its other fields survive.
        replaceItem(*state, index, state->items.at(index).copyWith(changes));
    });
}

// Entries go in before the value is shown, since only an existing entry can be selected. The
// picker comes back unconnected; each caller adds its own handler.
QComboBox *choiceField(PropertyPanel &panel, const QString &name, const QList<PickerEntry> &entries,
                       const QVariant &shown)
{
    QComboBox *picker = sectionPicker(name);
    addPickerEntries(picker, entries);
    showPickerValue(picker, shown);
    panel.place(picker);
    return picker;
}

} // namespace

// The order of the tests decides when several fields are set: an item with macro "m1" and command
// "c1" counts as a macro. Empty ids count as unset, and an item with nothing set falls through to
// variableOnly.
ActionItemsEditor::Kind ActionItemsEditor::kindForItem(const LayoutActionItem &item)
{
    // Only presence is tested, not the number, because -1 stands for "open a device, none chosen
    // yet" and must still count as this kind.
    if (item.openDeviceId)
        return Kind::openDevice;
    if (item.macroId && !item.macroId->isEmpty())
        return Kind::macro;
    if (item.targetPageId && !item.targetPageId->isEmpty())
        return Kind::pageJump;
    if (item.commandId && !item.commandId->isEmpty())
        return Kind::command;
    return Kind::variableOnly;
}

// Clears the fields of the other kinds but invents no id for the picked one. An item with command
// "c1" turned into a macro loses "c1" and keeps whatever macro id it had, possibly none.
LayoutActionItem ActionItemsEditor::itemWithKind(const LayoutActionItem &item, Kind kind)
{
    LayoutActionItem::Changes changes;
    changes.clearCommandId = kind != Kind::command;
    changes.clearMacroId = kind != Kind::macro;
    changes.clearTargetPageId = kind != Kind::pageJump;
    changes.clearOpenDeviceId = kind != Kind::openDevice;
    changes.clearSetVariableId = kind != Kind::variableOnly;
    changes.clearSetVariableValue = kind != Kind::variableOnly;
    // The placeholder makes kindForItem report openDevice even before a device is chosen. The
    // id-based kinds have no such mark and rely on the stored pick.
    if (kind == Kind::openDevice && !item.openDeviceId)
        changes.openDeviceId = -1;
    return item.copyWith(changes);
}

// Fills in the preferred variable only where the item has none, so a variable the user chose is
// never replaced. Trimming serves the blank test alone; the id is stored as given.
LayoutActionItem ActionItemsEditor::withPreferredVariable(const LayoutActionItem &item,
                                                          const std::optional<QString> &preferredVariableId)
{
    if (!preferredVariableId || preferredVariableId->trimmed().isEmpty())
        return item;
    if (item.setVariableId && !item.setVariableId->isEmpty())
        return item;
    LayoutActionItem::Changes changes;
    changes.setVariableId = preferredVariableId;
    return item.copyWith(changes);
}

// Keeps picks attached to their items. With removed = 1 and picks for positions 0 to 3, the pick
// of 0 stays, that of 1 is dropped, and those of 2 and 3 end up at 1 and 2.
void ActionItemsEditor::shiftKindChoicesAfterRemoval(QHash<QString, int> &choices, const QString &componentId,
                                                     qsizetype removed)
{
    const QString prefix = componentId + u'_';
    // Shifted picks wait here until the loop is over, because inserting into a QHash during
    // iteration can invalidate the iterator, and a shifted pick could be visited again and moved
    // twice.
    QHash<QString, int> moved;
    for (auto it = choices.begin(); it != choices.end();) {
        // The list length is not known here, so the bound is simply a large one. Keys that do not
        // end in a plain index after the prefix give none and stay untouched.
        const std::optional<qsizetype> index =
            it.key().startsWith(prefix) ? indexIn(it.key().mid(prefix.size()), std::numeric_limits<int>::max())
                                        : std::nullopt;
        if (index && *index >= removed) {
            if (*index > removed)
                moved.insert(kindKey(componentId, *index - 1), it.value());
            it = choices.erase(it);
        } else {
            ++it;
        }
    }
    choices.insert(moved);
}

namespace {

// What the fields of one item's card are built with.
struct ActionItemCardContext
{
    PropertyPanel &panel;
    // For the handlers, which can run after the panel is destroyed; it then reads as null. The
    // plain reference above is for use during the build only.
    QPointer<PropertyPanel> self;
    std::shared_ptr<EditorState> state;
    // Empty when the option was missing or blank; build() has already sorted that out.
    std::optional<QString> preferred;
    // Null until actionItemCard creates the layout, which must happen before any of the field
    // functions below run.
    QVBoxLayout *cardColumn = nullptr;
    qsizetype index = 0;
};

// Returns the delete button unconnected; addActionItemLabelAndRemove gives it its action. Numbers
// shown to the user start at one, so index 0 reads "Menu item 1".
QToolButton *addActionItemHeader(QVBoxLayout *cardColumn, qsizetype i)
{
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Menu item ") + QString::number(i + 1));
    setTextRole(title, TextRole::strong);
    header->addWidget(title, 1);
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeActionItem"));
    remove->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error, 18));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setAccessibleName(QStringLiteral("Remove menu item ") + QString::number(i + 1));
    remove->setFocusPolicy(Qt::StrongFocus);
    setButtonKind(remove, ButtonKind::bare);
    header->addWidget(remove);
    cardColumn->addLayout(header);
    return remove;
}

void addActionItemLabelAndRemove(const ActionItemCardContext &card, QToolButton *remove, const LayoutActionItem &item)
{
    // Copied out of the card because the card is a local of the build loop, gone by the time a
    // handler runs.
    const std::shared_ptr<EditorState> state = card.state;
    const QPointer<PropertyPanel> self = card.self;
    const qsizetype i = card.index;
    QLineEdit *label = card.panel.ensureLineField(labelKey(state->componentId, i), item.label);
    // textEdited reports typing only, not setText(), so code that fills this field does not
    // trigger a second edit.
    QObject::connect(label, &QLineEdit::textEdited, freshHandler(label), [state, i](const QString &typed) {
        LayoutActionItem::Changes changes;
        changes.label = typed;
        if (i < state->items.size())
            replaceItem(*state, i, state->items.at(i).copyWith(changes));
    });
    card.cardColumn->addWidget(labelledField(QStringLiteral("Menu label"), label));
    card.panel.place(remove);
    card.panel.place(label);
    QObject::connect(remove, &QToolButton::clicked, remove, [self, state, i] {
        if (!self || i >= state->items.size())
            return;
        QList<LayoutActionItem> next = state->items;
        next.removeAt(i);
        state->items = next;
        // Shifts the picks before the fields are remade and the callback runs, so a rebuild
        // started by the callback finds list, picks and fields agreeing on positions.
        ActionItemsEditor::shiftKindChoicesAfterRemoval(self->actionItemKindOverrides(), state->componentId, i);
        resetFields(*self, state->componentId, next);
        state->onChanged(next);
    });
}

void addActionItemKindPicker(const ActionItemCardContext &card, Kind kind)
{
    const std::shared_ptr<EditorState> state = card.state;
    const QPointer<PropertyPanel> self = card.self;
    const qsizetype i = card.index;
    const std::optional<QString> preferred = card.preferred;
    QList<PickerEntry> kinds;
    // The order here is the order in the box. The enum value travels as the entry's int data, so
    // the handler does not depend on row numbers.
    for (Kind k : {Kind::variableOnly, Kind::command, Kind::macro, Kind::pageJump, Kind::openDevice})
        kinds.append({kindText(k, state->options), int(k), std::nullopt});
    QComboBox *type = choiceField(card.panel, QStringLiteral("actionType"), kinds, int(kind));
    card.cardColumn->addWidget(labelledField(QStringLiteral("Action type"), type));
    QObject::connect(type, &QComboBox::activated, type, [self, state, type, i, preferred](int index) {
        const QVariant value = type->itemData(index);
        if (!self || !value.isValid() || i >= state->items.size())
            return;
        const Kind picked = Kind(value.toInt());
        // Remembered before the item changes, since replaceItem runs the callback and a rebuild
        // from there must already find the picked kind.
        self->actionItemKindOverrides().insert(kindKey(state->componentId, i), int(picked));
        LayoutActionItem next = ActionItemsEditor::itemWithKind(state->items.at(i), picked);
        // Turning an item into a variable action gives it the preferred variable at once, provided
        // it has none of its own.
        if (picked == Kind::variableOnly)
            next = ActionItemsEditor::withPreferredVariable(next, preferred);
        replaceItem(*state, i, next);
        // The fields of the picked kind show even when the item stays as it was.
        if (self)
            self->requestRebuild();
    });
}

// A value picked from the offered choices fills the value field, and the
// label too while the label is still a placeholder or an earlier choice.
void addActionValueChoice(const ActionItemCardContext &card, const QString &current)
{
    const std::shared_ptr<EditorState> state = card.state;
    const QPointer<PropertyPanel> self = card.self;
    const qsizetype i = card.index;
    const std::optional<QString> preferred = card.preferred;
    // A reference into the shared state, good for this function only; the handler below reads the
    // options through its own copy of the pointer.
    const QStringList &choices = state->options.variableValueChoices;
    QList<PickerEntry> entries{{QStringLiteral("(pick a source key)"), {}, std::nullopt}};
    for (const QString &choice : choices)
        entries.append({choice, choice, std::nullopt});
    // A value outside the choices selects the first, empty entry here, and the note at the end of
    // this function tells the user about it.
    QComboBox *pick = choiceField(card.panel, QStringLiteral("actionValueChoice"), entries,
                                  choices.contains(current) ? QVariant(current) : QVariant());
    card.cardColumn->addWidget(labelledField(state->options.variableValueFieldLabel, pick));
    QObject::connect(pick, &QComboBox::activated, pick, [self, state, pick, i, preferred](int index) {
        // Going back to "(pick a source key)" gives no valid data and is ignored: the item keeps
        // its value.
        const QVariant value = pick->itemData(index);
        if (!self || !value.isValid() || i >= state->items.size())
            return;
        const QString choice = value.toString();
        const LayoutActionItem &was = state->items.at(i);
        LayoutActionItem::Changes changes;
        changes.setVariableValue = Json(choice.toStdString());
        // setText() does not raise textEdited, so the field's own handler stays quiet and value
        // and label reach the caller together in one change.
        if (QLineEdit *valueField = self->lineField(valueKey(state->componentId, i)))
            valueField->setText(choice);
        QLineEdit *labelField = self->lineField(labelKey(state->componentId, i));
        // Text in the label field takes precedence over the stored label, which serves only when
        // the field is missing or empty.
        const QString label = labelField && !labelField->text().isEmpty() ? labelField->text() : was.label;
        // With choices "hdmi1" and "hdmi2", picking "hdmi2" replaces the labels "Menu item 2" and
        // "hdmi1" but leaves "Living room" alone.
        if (label.isEmpty() || label.startsWith(QLatin1String("Action "))
            || label.startsWith(QLatin1String("Menu item ")) || state->options.variableValueChoices.contains(label)) {
            changes.label = choice;
            if (labelField)
                labelField->setText(choice);
        }
        replaceItem(*state, i, ActionItemsEditor::withPreferredVariable(was.copyWith(changes), preferred));
    });
    if (!current.isEmpty() && !choices.contains(current))
        card.cardColumn->addWidget(sectionNote(QStringLiteral("Current value \"") + current
                                                   + QStringLiteral("\" is not in the URL map."),
                                               QStringLiteral("actionValueNotInMap"), kSectionWarningOrange));
}

void addActionVariableFields(const ActionItemCardContext &card, const LayoutActionItem &item)
{
    PropertyPanel &panel = card.panel;
    const std::shared_ptr<EditorState> state = card.state;
    const qsizetype i = card.index;
    const std::optional<QString> preferred = card.preferred;
    QList<PickerEntry> variables{{QStringLiteral("(select variable)"), {}, std::nullopt}};
    if (panel.config().document)
        for (const auto &variable : panel.config().document->layout().variables)
            if (variable)
                variables.append(
                    {variable->name + QStringLiteral(" (") + variable->id + u')', variable->id, std::nullopt});
    // The preferred variable is displayed even though the item does not hold it yet. It gets
    // stored with the next value edit, through withPreferredVariable.
    const std::optional<QString> bound =
        item.setVariableId && !item.setVariableId->isEmpty() ? item.setVariableId : preferred;
    QComboBox *variable =
        choiceField(panel, QStringLiteral("actionVariable"), variables, bound ? QVariant(*bound) : QVariant());
    card.cardColumn->addWidget(labelledField(QStringLiteral("Variable"), variable));
    // Choosing the empty entry clears the variable; a later value edit fills in the preferred one
    // again if there is one.
    onIdChosen(variable, state, i, &LayoutActionItem::Changes::setVariableId,
               &LayoutActionItem::Changes::clearSetVariableId);

    const QString current = valueText(item.setVariableValue);
    const bool offersChoices = !state->options.variableValueChoices.isEmpty();
    if (offersChoices)
        addActionValueChoice(card, current);
    QLineEdit *value = panel.ensureLineField(valueKey(state->componentId, i), current);
    QObject::connect(value, &QLineEdit::textEdited, freshHandler(value), [state, i, preferred](const QString &typed) {
        if (i >= state->items.size())
            return;
        LayoutActionItem::Changes changes;
        // Stored as a JSON string in every case: typing 5 gives "5", not the number 5.
        changes.setVariableValue = Json(typed.toStdString());
        replaceItem(*state, i,
                    ActionItemsEditor::withPreferredVariable(state->items.at(i).copyWith(changes), preferred));
    });
    card.cardColumn->addWidget(labelledField(
        offersChoices ? QStringLiteral("Or type a value") : state->options.variableValueFieldLabel, value));
    panel.place(value);
}

void addActionCommandField(const ActionItemCardContext &card, const LayoutActionItem &item)
{
    // The picker comes from the frame rather than from choiceField, so filling, showing and
    // placing it are spelled out here.
    auto *frame = new CommandFieldFrame(QStringLiteral("Command"), PropertyPanelCommandFieldKind::command);
    frame->setObjectName(QStringLiteral("actionCommand"));
    QComboBox *picker = frame->picker();
    picker->setProperty("kelzoElides", true);
    QList<PickerEntry> entries{{QStringLiteral("(select command)"), {}, std::nullopt}};
    for (const LayoutCommand &command : card.panel.filteredCommandsWithSelected(item.commandId))
        entries.append({card.panel.commandPickerDisplayName(command), command.id, std::nullopt});
    addPickerEntries(picker, entries);
    // Without a command the invalid value stands for the "(select command)" entry, the one whose
    // data is empty.
    showPickerValue(picker, item.commandId ? QVariant(*item.commandId) : QVariant());
    card.panel.place(picker);
    card.cardColumn->addWidget(frame);
    onIdChosen(picker, card.state, card.index, &LayoutActionItem::Changes::commandId,
               &LayoutActionItem::Changes::clearCommandId);
}

void addActionMacroField(const ActionItemCardContext &card, const LayoutActionItem &item)
{
    QList<PickerEntry> entries{{QStringLiteral("(select macro)"), {}, std::nullopt}};
    for (const LayoutMacro &macro : card.panel.filteredMacrosWithSelected(item.macroId))
        entries.append({macro.name, macro.id, std::nullopt});
    // A card can get here without any macro id, when the kind was just picked; "(select macro)" is
    // then the value shown.
    QComboBox *picker = choiceField(card.panel, QStringLiteral("actionMacro"), entries,
                                    item.macroId ? QVariant(*item.macroId) : QVariant());
    card.cardColumn->addWidget(labelledField(QStringLiteral("Macro"), picker));
    onIdChosen(picker, card.state, card.index, &LayoutActionItem::Changes::macroId,
               &LayoutActionItem::Changes::clearMacroId);
}

void addActionPageField(const ActionItemCardContext &card, const LayoutActionItem &item)
{
    QComboBox *picker = choiceField(card.panel, QStringLiteral("actionTargetPage"),
                                    operationPageDropdownItems(card.panel, item.targetPageId),
                                    item.targetPageId ? QVariant(*item.targetPageId) : QVariant());
    card.cardColumn->addWidget(labelledField(QStringLiteral("Target page"), picker));
    onIdChosen(picker, card.state, card.index, &LayoutActionItem::Changes::targetPageId,
               &LayoutActionItem::Changes::clearTargetPageId);
}

void addActionDeviceField(const ActionItemCardContext &card, const LayoutActionItem &item)
{
    const std::shared_ptr<EditorState> state = card.state;
    const qsizetype i = card.index;
    // The placeholder -1 counts as no device for display, so the picker shows its unset state
    // instead of looking for a device numbered -1.
    const std::optional<qint64> bound = item.openDeviceId && *item.openDeviceId >= 0 ? item.openDeviceId : std::nullopt;
    QComboBox *picker = choiceField(card.panel, QStringLiteral("actionDevice"),
                                    remoteDeviceDropdownItems(card.panel.homeDevices(), bound),
                                    bound ? QVariant(*bound) : QVariant());
    card.cardColumn->addWidget(labelledField(QStringLiteral("Device"), picker));
    QObject::connect(picker, &QComboBox::activated, picker, [state, picker, i](int index) {
        if (i >= state->items.size())
            return;
        const QVariant id = picker->itemData(index);
        LayoutActionItem::Changes changes;
        // The empty choice writes -1 rather than clearing the field. Cleared, the item would look
        // like a variable action to kindForItem. This is also why onIdChosen is not used here.
        changes.openDeviceId = id.isValid() ? id.toLongLong() : qint64(-1);
        replaceItem(*state, i, state->items.at(i).copyWith(changes));
    });
}

// Takes the resolved kind as a parameter instead of reading it from the item, since a freshly
// picked kind may have left no trace in the item's fields.
void addActionKindFields(const ActionItemCardContext &card, Kind kind, const LayoutActionItem &item)
{
    switch (kind) {
    case Kind::variableOnly:
        addActionVariableFields(card, item);
        break;
    case Kind::command:
        addActionCommandField(card, item);
        break;
    case Kind::macro:
        addActionMacroField(card, item);
        break;
    case Kind::pageJump:
        addActionPageField(card, item);
        break;
    case Kind::openDevice:
        addActionDeviceField(card, item);
        break;
    }
}

QFrame *actionItemCard(ActionItemCardContext &card, const LayoutActionItem &item)
{
    const Kind kind = resolvedKind(card.panel, card.state->componentId, card.index, item);
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("actionItemCard_") + QString::number(card.index));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    // Sets the context's column, which the calls below add their rows to; that is why the card is
    // passed as non-const.
    card.cardColumn = new QVBoxLayout(frame);
    card.cardColumn->setContentsMargins(8, 6, 8, 8);
    card.cardColumn->setSpacing(6);
    QToolButton *remove = addActionItemHeader(card.cardColumn, card.index);
    addActionItemLabelAndRemove(card, remove, item);
    addActionItemKindPicker(card, kind);
    addActionKindFields(card, kind, item);
    return frame;
}

void addActionItemAddButton(PropertyPanel &panel, QVBoxLayout *column, const std::shared_ptr<EditorState> &state,
                            const std::optional<QString> &preferred)
{
    QPointer<PropertyPanel> self(&panel);
    auto *add = new QPushButton(state->options.addButtonLabel);
    add->setObjectName(QStringLiteral("addActionItem"));
    add->setIcon(materialIcon(QStringLiteral("add"), colorScheme().primary, 18));
    column->addWidget(add, 0, Qt::AlignLeft);
    panel.place(add);
    QObject::connect(add, &QPushButton::clicked, add, [self, state, preferred] {
        if (!self)
            return;
        QList<LayoutActionItem> next = state->items;
        // The list still has its old size here, so with two items the new one is "Menu item 3".
        // addActionValueChoice recognises this prefix as a placeholder and overwrites it when a
        // value is picked.
        next.append(ActionItemsEditor::withPreferredVariable(
            LayoutActionItem(QStringLiteral("Menu item ") + QString::number(next.size() + 1)), preferred));
        state->items = next;
        // Appending moves no item, so existing fields can stay and only those of the new position
        // are created.
        ensureFields(*self, state->componentId, next);
        state->onChanged(next);
    });
}

} // namespace

QWidget *ActionItemsEditor::build(PropertyPanel &panel, const QList<LayoutActionItem> &items,
                                  std::function<void(const QList<LayoutActionItem> &)> onChanged,
                                  const Options &options)
{
    auto state = std::make_shared<EditorState>();
    // With no component selected, the keys are built from the word "unknown".
    state->componentId =
        panel.config().selectedComponent ? panel.config().selectedComponent->id : QStringLiteral("unknown");
    state->items = items;
    state->onChanged = std::move(onChanged);
    state->options = options;
    // Runs before any card is built. It also drops fields and picks left over from a longer list,
    // for example when the list was shortened outside this editor.
    ensureFields(panel, state->componentId, items);

    auto *editor = new QWidget;
    editor->setObjectName(QStringLiteral("actionItemsEditor"));
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(panel.commandFilterField());
    column->addWidget(panel.macroFilterField());
    if (items.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("No menu items yet. Add one below, or build from the URL map."));
        empty->setObjectName(QStringLiteral("actionItemsEmpty"));
        empty->setWordWrap(true);
        setTextRole(empty, TextRole::secondary);
        column->addWidget(empty);
    }

    // A blank id becomes none here, so the handlers and the variable picker need not test for
    // blanks again.
    const std::optional<QString> preferred =
        options.preferredVariableId && !options.preferredVariableId->trimmed().isEmpty() ? options.preferredVariableId
                                                                                           : std::nullopt;
    for (qsizetype i = 0; i < items.size(); ++i) {
        ActionItemCardContext card{panel, QPointer<PropertyPanel>(&panel), state, preferred, nullptr, i};
        column->addWidget(actionItemCard(card, items.at(i)));
    }
    addActionItemAddButton(panel, column, state, preferred);
    // Returned without a parent, so the caller has to put it into a layout or otherwise take
    // ownership.
    return editor;
}

} // namespace kelzo::layout
