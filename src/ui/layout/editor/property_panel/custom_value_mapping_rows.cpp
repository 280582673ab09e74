/*
 * Turns what is typed into placeholder name and value fields into layout edits for the selected
 * component or group. componentTable and groupTable pair a key prefix with callbacks that look the
 * selection up afresh, so the row code works through a Table without knowing who owns the
 * mappings. Value keystrokes, additions and removals end in store; a committed rename ends in
 * replace, which also sends the commands rewritten for the new name. The line fields are
 * registered with the panel by key and outlive a build, so buildRows drops those of vanished
 * mappings, and a rename moves its fields before the table is stored.
 */
#include "ui/layout/editor/property_panel/custom_value_mapping_rows.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/editor/custom_value_mapping_helpers.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Marks a field whose signals are already connected: fields outlive builds.
constexpr char kMappingFieldHooked[] = "customValueMappingHooked";
constexpr int kMappingMessageSeconds = 2;

// Shown for kinds whose table may itself hold selectedValue, which then pins that placeholder.
const QString kMappingHelpA = QStringLiteral(
    "Add placeholder name and value. Edit the name, then press Enter or click away. Use in templates as {{name}}. "
    "Set selectedValue to pin {{selectedValue}} when reusing dropdown-style commands.");
// Shown for kinds that supply selectedValue from the control while it runs, so the text tells the
// user not to add it.
const QString kMappingHelpB = QStringLiteral(
    "Add placeholder name and value. Edit the name, then press Enter or click away. Use in templates as {{name}} "
    "(e.g. {{value1}}). selectedValue is filled live from this control and cannot be set here.");

// What sets one kind's table apart from another's; everything else in the rows is common to the
// kinds.
struct MappingKindInfo
{
    // Compared with the component's own type string before its table is read, so it has to match
    // the string the model uses.
    QString type;
    // Start of the panel field keys of this kind. It keeps the fields of different kinds apart in
    // the panel's one set of keys.
    QString prefix;
    // Handed to the name check and to the rename, which decide with it whether a name that the
    // runtime fills in may be used.
    bool allowRuntimeInjectedNames;
    bool liveValueHelp;
};

// The single place where a kind is tied to its type string, key prefix, name rule and help text. A
// new kind needs a case here as well as in mappingTableOf and storeMappingTable.
MappingKindInfo mappingKindInfo(CustomValueMappingKind kind)
{
    switch (kind) {
    case CustomValueMappingKind::button:
        return {QStringLiteral("button"), QStringLiteral("customValue_"), true, false};
    case CustomValueMappingKind::toggleGroup:
        return {QStringLiteral("toggleGroup"), QStringLiteral("tg_custom_"), true, false};
    case CustomValueMappingKind::cyclicToggle:
        return {QStringLiteral("toggleButton"), QStringLiteral("tbtn_custom_"), true, false};
    case CustomValueMappingKind::radioGroup:
        return {QStringLiteral("radioGroup"), QStringLiteral("radio_custom_"), true, false};
    case CustomValueMappingKind::slider:
        return {QStringLiteral("slider"), QStringLiteral("slider_custom_"), false, true};
    case CustomValueMappingKind::dropdownWithLabel:
        return {QStringLiteral("dropdownWithLabel"), QStringLiteral("dwl_custom_"), false, true};
    case CustomValueMappingKind::dropdown:
        return {QStringLiteral("dropdown"), QStringLiteral("dd_custom_"), false, true};
    }
    // Reached only by a value outside the enumerators. The type is then empty and both flags are
    // false.
    return {};
}

// The casts are unchecked, so the component must already be known to be of this kind;
// componentTable gets it through selectedOfMappingKind for that reason. The table is returned by
// value, so it stays usable after an edit replaces the component.
Json mappingTableOf(const UIComponent &component, CustomValueMappingKind kind)
{
    switch (kind) {
    case CustomValueMappingKind::button:
        return static_cast<const ButtonComponent &>(component).customValueMappings;
    case CustomValueMappingKind::toggleGroup:
        return static_cast<const ToggleGroupComponent &>(component).customValueMappings;
    case CustomValueMappingKind::cyclicToggle:
        return static_cast<const ToggleButtonComponent &>(component).customValueMappings;
    case CustomValueMappingKind::radioGroup:
        return static_cast<const RadioGroupComponent &>(component).customValueMappings;
    case CustomValueMappingKind::slider:
        return static_cast<const SliderComponent &>(component).customValueMappings;
    case CustomValueMappingKind::dropdownWithLabel:
        return static_cast<const DropdownWithLabelComponent &>(component).customValueMappings;
    case CustomValueMappingKind::dropdown:
        return static_cast<const DropdownComponent &>(component).customValueMappings;
    }
    return Json::object();
}

// Changes and Result are both deduced from the edit function passed in, so one helper serves edits
// with different change structs and return types. The table is the one member set; the others keep
// their defaults and so ask for no change.
template <typename Changes, typename Result>
Result updateWithMappingTable(Result (*update)(const EditTarget &, EditSink &, const Changes &), const EditTarget &target,
                              EditSink &sink, const Json &table)
{
    Changes changes;
    changes.customValueMappings = table;
    return update(target, sink, changes);
}

// The kind's own edit with only the table given.
bool storeMappingTable(CustomValueMappingKind kind, const EditTarget &target, EditSink &sink, const Json &table)
{
    switch (kind) {
    case CustomValueMappingKind::button:
        return updateWithMappingTable(updateButton, target, sink, table);
    case CustomValueMappingKind::toggleGroup:
        return updateWithMappingTable(updateToggleGroup, target, sink, table);
    case CustomValueMappingKind::cyclicToggle:
        return updateWithMappingTable(updateCyclicToggleButton, target, sink, table);
    case CustomValueMappingKind::radioGroup:
        return updateWithMappingTable(updateRadioGroup, target, sink, table);
    case CustomValueMappingKind::slider:
        // The slider's edit returns a container instead of a yes or no, so a non-empty result is
        // what counts as stored.
        return !updateWithMappingTable(updateSlider, target, sink, table).isEmpty();
    case CustomValueMappingKind::dropdownWithLabel:
        return updateWithMappingTable(updateDropdownWithLabel, target, sink, table);
    case CustomValueMappingKind::dropdown:
        return updateWithMappingTable(updateDropdown, target, sink, table);
    }
    return false;
}

// The selected component as the layout now holds it (an earlier step of the
// same user action may have replaced it), else as the panel was given it.
ComponentPtr selectedAsStored(const PropertyPanel &panel)
{
    // The panel's copy of the selection supplies the id to look for. Without a selection or a
    // document there is nothing to search, and that copy is the answer, null included.
    const ComponentPtr &selected = panel.config().selectedComponent;
    if (!selected || !panel.config().document)
        return selected;
    // The id is searched on every page, because the selection does not say which page holds it. If
    // the stored component with that id has another type, the panel's copy is returned, so callers
    // do not suddenly get a different kind.
    for (const PagePtr &page : panel.config().document->layout().pages)
        for (const ComponentPtr &c : page->components)
            if (c->id == selected->id)
                return c->type == selected->type ? c : selected;
    return selected;
}

// Guards the unchecked casts in mappingTableOf: the result is null when nothing is selected or the
// type string differs from the kind's. Callers treat null as a reason to do nothing.
ComponentPtr selectedOfMappingKind(const PropertyPanel &panel, CustomValueMappingKind kind)
{
    ComponentPtr c = selectedAsStored(panel);
    return c && c->type == mappingKindInfo(kind).type ? c : nullptr;
}

// The group counterpart of selectedAsStored. It matches by id alone and falls back to the panel's
// copy when the layout no longer lists the group.
std::optional<ButtonGroup> selectedGroupAsStored(const PropertyPanel &panel)
{
    const std::optional<ButtonGroup> &selected = panel.config().selectedGroup;
    if (!selected || !panel.config().document)
        return selected;
    for (const ButtonGroup &g : panel.config().document->layout().buttonGroups)
        if (g.id == selected->id)
            return g;
    return selected;
}

// Hands the component report on with the rewritten commands, as one edit.
class CommandCarryingSink final : public EditSink
{
public:
    // The inner sink is kept by reference and must outlive this object, which is therefore made on
    // the stack around a single store call.
    CommandCarryingSink(EditSink &inner, QList<LayoutCommand> commands)
        : m_inner(inner), m_commands(std::move(commands))
    {
    }
    bool componentUpdated(ComponentPtr component) override
    {
        // With no commands left to carry, the report goes on as a plain component edit.
        if (m_commands.isEmpty())
            return m_inner.componentUpdated(std::move(component));
        // The exchange empties the list while handing it over, so a second report through the same
        // sink does not send the commands again.
        return m_inner.componentUpdatedWithCommands(std::move(component), std::exchange(m_commands, {}));
    }
    bool componentsUpdated(QList<ComponentPtr> components) override
    {
        return m_inner.componentsUpdated(std::move(components));
    }
    bool groupUpdated(ButtonGroup group) override { return m_inner.groupUpdated(std::move(group)); }

private:
    EditSink &m_inner;
    QList<LayoutCommand> m_commands;
};

// The key under which `field` is registered below `prefix` (and not below
// `excluded`), or none.
std::optional<QString> mappingKeyOfField(const PropertyPanel &panel, const QString &prefix, const QWidget *field,
                                  const QString &excluded = {})
{
    // A null field would match a key whose field is also null, so it is turned away before the
    // search.
    if (!field)
        return std::nullopt;
    // The search compares widget pointers rather than trusting a remembered key, because a rename
    // moves a field to another key while its connections stay. Value keys and name keys share the
    // table's prefix; passing the name prefix as `excluded` keeps a value lookup from returning a
    // key such as "name_value1".
    for (const QString &key : panel.fieldKeys())
        if (key.startsWith(prefix) && (excluded.isEmpty() || !key.startsWith(excluded)) && panel.field(key) == field)
            return key.mid(prefix.size());
    return std::nullopt;
}

// With prefix "tg_custom_" and key "value1" this gives "tg_custom_name_value1", while the value
// field sits at "tg_custom_value1". An empty key gives the common start of the name fields, which
// the lookups use as a prefix.
QString mappingNameKey(const QString &prefix, const QString &key) { return prefix + QStringLiteral("name_") + key; }

// Takes the text of a name field as the mapping's new name. It runs when editing finishes and once
// more before a removal, so it has to cope with an unchanged name and with a field that is no
// longer registered.
void commitMappingRename(PropertyPanel &panel, const CustomValueMappingRows::Table &table, QLineEdit *nameField)
{
    const std::optional<QString> key = mappingKeyOfField(panel, table.prefix + QStringLiteral("name_"), nameField);
    if (!key || !table.current)
        return;
    // One snapshot serves both the check and the rename, so the two judge the same table.
    const Json current = table.current();
    const QString typed = nameField->text();
    if (const auto error = customValuePlaceholderNameError(typed, table.allowRuntimeInjectedNames, *key, current)) {
        // The refused text is replaced by the registered key, so the field again shows the name
        // the table really holds.
        nameField->setText(*key);
        CustomValueMappingRows::showMessage(panel, *error);
        return;
    }
    const QString name = typed.trimmed();
    // Enter or leaving the field without a real change ends here, so no edit is sent. Surrounding
    // spaces do not count: " value1 " typed over "value1" is the same name.
    if (name == *key)
        return;
    const std::optional<Json> renamed =
        renameCustomValueMappingKey(current, *key, name, table.allowRuntimeInjectedNames);
    // The rename itself can still refuse a name that passed the check above; the field is put back
    // in the same way.
    if (!renamed) {
        nameField->setText(*key);
        CustomValueMappingRows::showMessage(panel, QStringLiteral("That name is already in use"));
        return;
    }
    // Both fields move to the new key before the table is stored. Storing may rebuild the rows,
    // and buildRows disposes of fields whose key is not in the table, which would take away the
    // very fields the user is working in.
    panel.moveField(table.prefix + *key, table.prefix + name);
    panel.moveField(mappingNameKey(table.prefix, *key), mappingNameKey(table.prefix, name));
    nameField->setText(name);
    if (table.replace)
        table.replace(*renamed, *key, name);
}

// The field under its caption, which wraps in a narrow row.
QWidget *captionedMappingField(const QString &caption, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(caption);
    label->setWordWrap(true);
    setTextRole(label, TextRole::fieldCaption);
    column->addWidget(label);
    column->addWidget(field);
    return box;
}

// Makes the row widget and its remove button anew, but asks the panel for the two line fields by
// key, so a field that already exists is used again in the new row.
QWidget *buildMappingRow(PropertyPanel &panel, const CustomValueMappingRows::Table &table, const QString &key,
                    const Json &value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("mappingRow_") + table.prefix + key);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QPointer<PropertyPanel> self(&panel);
    QLineEdit *name = panel.ensureLineField(mappingNameKey(table.prefix, key), key);
    QLineEdit *valueField = panel.ensureLineField(table.prefix + key, customValueMappingText(value));
    name->setAccessibleName(QStringLiteral("Placeholder name"));
    valueField->setPlaceholderText(QStringLiteral("Value"));
    valueField->setAccessibleName(QStringLiteral("Value"));
    // The property stops a reused field from being connected a second time, which would run each
    // commit twice. The lambda keeps the Table of the build that connected it; that still works
    // because its callbacks look up the selection whenever they are called.
    if (!name->property(kMappingFieldHooked).toBool()) {
        name->setProperty(kMappingFieldHooked, true);
        // Enter, and leaving the field after a change.
        QObject::connect(name, &QLineEdit::editingFinished, &panel, [self, table, field = QPointer<QLineEdit>(name)] {
            // Moving fields about during a rebuild can take the focus from one and so finish its
            // editing; that is not the user's commit and is ignored.
            if (self && field && !self->isRebuilding())
                commitMappingRename(*self, table, field);
        });
    }
    if (!valueField->property(kMappingFieldHooked).toBool()) {
        valueField->setProperty(kMappingFieldHooked, true);
        QObject::connect(valueField, &QLineEdit::textEdited, &panel,
                         [self, table, key, field = QPointer<QLineEdit>(valueField)](const QString &text) {
                             if (!self || !field || !table.store || !table.current)
                                 return;
                             // The captured key dates from the first build of this field. After
                             // "value1" was renamed to "size", the lookup yields "size", and
                             // typing updates that entry instead of bringing "value1" back. The
                             // captured key serves if the field is not found.
                             const QString now = mappingKeyOfField(*self, table.prefix, field, mappingNameKey(table.prefix, {}))
                                                     .value_or(key);
                             // The table is read again for each keystroke, so the new text is laid
                             // over the other entries as they stand now.
                             table.store(withCustomValueMapping(table.current(), now, text));
                         });
    }
    layout->addWidget(captionedMappingField(QStringLiteral("Placeholder name"), name), 2);
    layout->addWidget(captionedMappingField(QStringLiteral("Value"), valueField), 3);
    panel.place(name);
    panel.place(valueField);

    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeMapping"));
    remove->setIcon(materialIcon(QStringLiteral("remove_circle_outline"), colorScheme().error, 20));
    remove->setToolTip(QStringLiteral("Remove mapping"));
    remove->setAccessibleName(QStringLiteral("Remove mapping"));
    setButtonKind(remove, ButtonKind::bare);
    layout->addWidget(remove, 0, Qt::AlignBottom);
    panel.place(remove);
    // The button belongs to this one build, so it is connected without the hooked mark and
    // captures the current key. The fields are held through QPointers because they can go away
    // separately.
    QObject::connect(remove, &QToolButton::clicked, remove,
                     [self, table, key, nameField = QPointer<QLineEdit>(name),
                      field = QPointer<QLineEdit>(valueField)] {
                         if (!self || !table.store || !table.current)
                             return;
                         // A name typed and not yet committed is taken first.
                         if (nameField)
                             commitMappingRename(*self, table, nameField);
                         // Looked up after the rename above, which may have changed the key, and
                         // before the fields are disposed of, after which the lookup could no
                         // longer find it.
                         const QString now =
                             mappingKeyOfField(*self, table.prefix, field, mappingNameKey(table.prefix, {})).value_or(key);
                         // The set folds the two keys into one when no rename took place. Fields
                         // under the old and the new key are both dropped before the store, so a
                         // rebuild it causes does not meet them again.
                         for (const QString &k : QSet<QString>{now, key}) {
                             self->disposeField(mappingNameKey(table.prefix, k));
                             self->disposeField(table.prefix + k);
                         }
                         table.store(withoutCustomValueMapping(table.current(), now));
                     });
    return row;
}

} // namespace

// Brings the panel's registered fields in line with the table and returns new row widgets for the
// caller to place. It gives back at least one widget, since an empty table yields a notice.
QList<QWidget *> CustomValueMappingRows::buildRows(PropertyPanel &panel, const Table &table)
{
    const Json current = table.current ? table.current() : Json::object();
    QSet<QString> keys;
    // A value that is not an object leaves the key set empty, so the function returns with the
    // notice before the loop that builds rows.
    if (current.is_object())
        for (auto it = current.begin(); it != current.end(); ++it)
            keys << QString::fromStdString(it.key());
    const QString names = mappingNameKey(table.prefix, {});
    for (const QString &field : panel.fieldKeys()) {
        QString key;
        // The name prefix is tested first because name keys start with the table's prefix as well.
        // Tested the other way round, the name field of "value1" would be taken for a mapping
        // called "name_value1" and disposed of.
        if (field.startsWith(names))
            key = field.mid(names.size());
        else if (field.startsWith(table.prefix))
            key = field.mid(table.prefix.size());
        else
            continue;
        // Either field of a vanished mapping is enough to dispose of the pair, so a name field
        // does not stay behind without its value field.
        if (!keys.contains(key)) {
            panel.disposeField(mappingNameKey(table.prefix, key));
            panel.disposeField(table.prefix + key);
        }
    }

    QList<QWidget *> rows;
    if (keys.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No custom value mappings"));
        none->setObjectName(QStringLiteral("noCustomValueMappings"));
        setTextRole(none, TextRole::secondary);
        rows << none;
        return rows;
    }
    for (auto it = current.begin(); it != current.end(); ++it)
        rows << buildMappingRow(panel, table, QString::fromStdString(it.key()), it.value());
    return rows;
}

// Binds a kind to the panel's selection. The callbacks keep the kind and a guarded panel pointer
// but no component, so the Table remains usable after edits replace the component.
CustomValueMappingRows::Table CustomValueMappingRows::componentTable(PropertyPanel &panel, CustomValueMappingKind kind)
{
    const MappingKindInfo info = mappingKindInfo(kind);
    Table table;
    table.prefix = info.prefix;
    // Radio groups add the component's id, giving keys such as "radio_custom_<id>_value1", so two
    // radio groups with the same placeholder names do not share fields.
    if (kind == CustomValueMappingKind::radioGroup && panel.config().selectedComponent)
        table.prefix += panel.config().selectedComponent->id + u'_';
    table.allowRuntimeInjectedNames = info.allowRuntimeInjectedNames;
    QPointer<PropertyPanel> self(&panel);
    table.current = [self, kind] {
        const ComponentPtr c = self ? selectedOfMappingKind(*self, kind) : nullptr;
        return c ? mappingTableOf(*c, kind) : Json::object();
    };
    const auto store = [self, kind](const Json &t, EditSink &sink) {
        return self && storeMappingTable(kind, self->editTarget(), sink, t);
    };
    // The kind is checked again at the time of the call: the selection may have changed since the
    // Table was made, and the table must not be stored into another kind of component.
    table.store = [self, kind, store](const Json &t) {
        if (self && selectedOfMappingKind(*self, kind))
            applyComponentCustomValueMappings(*self, t, store, std::nullopt, std::nullopt);
    };
    table.replace = [self, kind, store](const Json &t, const QString &from, const QString &to) {
        if (self && selectedOfMappingKind(*self, kind))
            applyComponentCustomValueMappings(*self, t, store, from, to);
    };
    return table;
}

// Adds an entry to the table as stored now. Like the update and removal below, it does nothing
// while the selection is of another kind.
void CustomValueMappingRows::addComponentMapping(PropertyPanel &panel, CustomValueMappingKind kind)
{
    const Table table = componentTable(panel, kind);
    if (selectedOfMappingKind(panel, kind))
        table.store(withNextCustomValueMapping(table.current()));
}

void CustomValueMappingRows::updateComponentMapping(PropertyPanel &panel, CustomValueMappingKind kind,
                                                    const QString &key, const QString &value)
{
    const Table table = componentTable(panel, kind);
    if (selectedOfMappingKind(panel, kind))
        table.store(withCustomValueMapping(table.current(), key, value));
}

void CustomValueMappingRows::removeComponentMapping(PropertyPanel &panel, CustomValueMappingKind kind,
                                                    const QString &key)
{
    const Table table = componentTable(panel, kind);
    if (selectedOfMappingKind(panel, kind))
        table.store(withoutCustomValueMapping(table.current(), key));
}

// The common end of component edits. Without both names it stores the table alone; with them it
// first works out which bound commands mention the old name, then sends component and commands
// through one sink.
void CustomValueMappingRows::applyComponentCustomValueMappings(
    PropertyPanel &panel, const Json &table, const std::function<bool(const Json &, EditSink &)> &store,
    const std::optional<QString> &renamedFrom, const std::optional<QString> &renamedTo)
{
    EditSink *sink = panel.config().edits;
    if (!sink || !store)
        return;
    const ComponentPtr component = selectedAsStored(panel);
    // A rename needs the component and the layout to find bound commands. If either is absent, the
    // table is still stored, without any command rewrite.
    if (!renamedFrom || !renamedTo || !component || !panel.config().document) {
        store(table, *sink);
        return;
    }
    const PlaceholderRenameRewrite rewrite = rewriteBoundCommandsOnPlaceholderRename(
        panel.config().document->layout(), *renamedFrom, *renamedTo, std::nullopt, component.get(), nullptr);
    CommandCarryingSink carrying(*sink, rewrite.commands);
    QPointer<PropertyPanel> self(&panel);
    store(table, carrying);
    // The store may have led to the panel being destroyed, so the guarded pointer is tested before
    // the notice about commands that kept the old name.
    if (self && rewrite.sharedCommandLeft)
        showMessage(*self, QString::fromUtf16(kSharedCommandsLeftMessage));
}

QWidget *CustomValueMappingRows::buildComponentBlock(PropertyPanel &panel, CustomValueMappingKind kind)
{
    if (!selectedOfMappingKind(panel, kind))
        return nullptr;
    const MappingKindInfo info = mappingKindInfo(kind);
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("customValueMappings"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Custom Value Mappings"));
    setTextRole(title, TextRole::strong);
    column->addWidget(title);
    auto *help = new QLabel(info.liveValueHelp ? kMappingHelpB : kMappingHelpA);
    help->setObjectName(QStringLiteral("customValueMappingsHelp"));
    help->setWordWrap(true);
    setTextRole(help, TextRole::secondary);
    column->addWidget(help);
    if (kind == CustomValueMappingKind::slider) {
        auto *live = new QLabel(QStringLiteral("Use {{selectedValue}} for the live slider position."));
        live->setWordWrap(true);
        setTextRole(live, TextRole::secondary);
        column->addWidget(live);
    }
    // The Table is made afresh for this build, so the prefix follows the component selected now.
    for (QWidget *row : buildRows(panel, componentTable(panel, kind)))
        column->addWidget(row);
    addAddButton(panel, column, [kind](PropertyPanel &p) { addComponentMapping(p, kind); });
    return block;
}

// The group counterpart of componentTable. The group's id is part of the prefix, so groups with
// equal placeholder names have separate fields.
CustomValueMappingRows::Table CustomValueMappingRows::groupTable(PropertyPanel &panel)
{
    Table table;
    const std::optional<ButtonGroup> group = panel.config().selectedGroup;
    // The returned Table has empty callbacks, which is why addGroupMapping and the row code test
    // them before calling.
    if (!group)
        return table;
    table.prefix = QStringLiteral("group_custom_") + group->id + u'_';
    table.allowRuntimeInjectedNames =
        group->childType == GroupChildType::button || group->childType == GroupChildType::toggleButton;
    QPointer<PropertyPanel> self(&panel);
    table.current = [self] {
        const std::optional<ButtonGroup> g = self ? selectedGroupAsStored(*self) : std::nullopt;
        return g ? g->customValueMappings : Json::object();
    };
    table.store = [self](const Json &t) {
        const std::optional<ButtonGroup> g = self ? selectedGroupAsStored(*self) : std::nullopt;
        if (!g || !self->config().edits)
            return;
        // The changes go onto the group as stored now, not the one seen when the Table was made,
        // so other edits made in between are kept.
        ButtonGroup::Changes changes;
        changes.customValueMappings = t;
        self->config().edits->groupUpdated(g->copyWith(changes));
    };
    table.replace = [self](const Json &t, const QString &from, const QString &to) {
        const std::optional<ButtonGroup> g = self ? selectedGroupAsStored(*self) : std::nullopt;
        if (!g || !self->config().edits)
            return;
        // The group's own uses of the placeholder are rewritten first, because the command search
        // below works from the renamed group and its shared command id.
        const ButtonGroup renamed = rewriteGroupCustomValuePlaceholder(*g, from, to);
        PlaceholderRenameRewrite rewrite;
        if (self->config().document)
            rewrite = rewriteBoundCommandsOnPlaceholderRename(self->config().document->layout(), from, to,
                                                              OptionalTexts{renamed.sharedCommandId}, nullptr,
                                                              &renamed);
        // The given table is laid over the rewritten group last, so the stored mappings are
        // exactly those the rename produced.
        ButtonGroup::Changes changes;
        changes.customValueMappings = t;
        self->config().edits->groupUpdatedWithCommands(renamed.copyWith(changes), rewrite.commands);
        if (self && rewrite.sharedCommandLeft)
            showMessage(*self, QString::fromUtf16(kSharedCommandsLeftMessage));
    };
    return table;
}

void CustomValueMappingRows::addGroupMapping(PropertyPanel &panel)
{
    const Table table = groupTable(panel);
    if (table.store)
        table.store(withNextCustomValueMapping(table.current()));
}

QPushButton *CustomValueMappingRows::addAddButton(PropertyPanel &panel, QVBoxLayout *column,
                                                  std::function<void(PropertyPanel &)> add)
{
    auto *button = new QPushButton(QStringLiteral("Add Value Mapping"));
    button->setObjectName(QStringLiteral("addValueMapping"));
    button->setIcon(materialIcon(QStringLiteral("add"), colorScheme().primary, 18));
    column->addWidget(button, 0, Qt::AlignLeft);
    panel.place(button);
    QPointer<PropertyPanel> self(&panel);
    // The button is its own connection context, so the connection ends with it. The panel is
    // checked separately before `add` receives it by reference.
    QObject::connect(button, &QPushButton::clicked, button, [self, add = std::move(add)] {
        if (self)
            add(*self);
    });
    return button;
}

QString CustomValueMappingRows::helpText(bool selectedValueIsLive)
{
    return selectedValueIsLive ? kMappingHelpB : kMappingHelpA;
}

// A panel that is hidden, for instance while its fields are being committed on the way out, shows
// nothing.
void CustomValueMappingRows::showMessage(PropertyPanel &panel, const QString &text)
{
    if (panel.isVisible())
        showRSnackbar(text, kMappingMessageSeconds);
}

} // namespace kelzo::layout
