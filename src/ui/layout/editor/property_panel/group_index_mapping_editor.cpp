/*
 * Builds the cards that edit a group's index mappings, for commands and for labels, and saves what
 * is typed in them after a short pause. A field edit or source choice calls scheduleSave, the
 * timer calls flushPending, and writeMapping then reads the panel's fields, merges them with the
 * stored mapping and sends the group to the EditSink. Fields live in the panel under keys made
 * from group id, position and kind, while the chosen sources and lookup variables wait in maps
 * under similar keys. Because positions are part of the keys, removing a mapping must clear what
 * is kept for it and those after it.
 */
#include "ui/layout/editor/property_panel/group_index_mapping_editor.h"

#include "core/layout/editor/group_index_mapping_edits.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/group_binding_cards.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/number_field.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo::layout {

namespace {

// Name of the dynamic property that marks a field as already connected. The panel keeps the fields
// across card builds, so without the mark each new build would connect the same field once more.
constexpr char kIndexMappingFieldHooked[] = "indexMappingFieldHooked";

// Command and label mappings both count from 0, so the kind has to be part of the key; otherwise
// the first of each would share one pending edit and one set of choices.
QString mappingEditKey(const QString &groupId, qsizetype position, bool label)
{
    return label ? labelIndexMappingEditKey(groupId, position) : indexMappingEditKey(groupId, position);
}

// A title of one line: cut to the card's width with "…", the whole of it as
// the tooltip.
QLabel *indexMappingTitle(const QString &text, int width)
{
    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("indexMappingTitle"));
    setTextRole(title, TextRole::strong);
    QFont bold = title->font();
    bold.setBold(true);
    // The cut is made once for the given width and measured in bold, since regular metrics would
    // underestimate the text and let the title run over.
    title->setText(QFontMetrics(bold).elidedText(text, Qt::ElideRight, width));
    title->setToolTip(text);
    title->setAccessibleName(text);
    title->setProperty("kelzoElides", true);
    return title;
}

} // namespace

// The panel is both the QObject parent and the target of the stored reference, so the editor must
// not outlive it. The single-shot timer fires once after the last restart.
GroupIndexMappingEditor::GroupIndexMappingEditor(PropertyPanel &panel) : QObject(&panel), m_panel(panel)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { flushPending(); });
}

// The document's layout is searched first, since it holds the current state; the selected group in
// the config serves when there is no document or the id is not in it. Returns a copy, or nothing
// if neither has the id, and callers must then skip their edit.
std::optional<ButtonGroup> GroupIndexMappingEditor::groupAsStored(const PropertyPanel &panel, const QString &groupId)
{
    if (panel.config().document)
        for (const ButtonGroup &g : panel.config().document->layout().buttonGroups)
            if (g.id == groupId)
                return g;
    const std::optional<ButtonGroup> &shown = panel.config().selectedGroup;
    if (shown && shown->id == groupId)
        return shown;
    return std::nullopt;
}

// Each call restarts the pause, so a run of keystrokes in one card ends in a single write. Only
// the mapping's address is remembered here; the texts are read when the write happens.
void GroupIndexMappingEditor::scheduleSave(const QString &groupId, qsizetype position, bool label)
{
    m_debounce.stop();
    // Another group's edit never waits behind this one: it is written first.
    if (m_pendingKey && m_pendingGroupId != groupId)
        flushPending();
    m_pendingKey = mappingEditKey(groupId, position, label);
    m_pendingGroupId = groupId;
    m_debounce.start();
}

// Writes the waiting edit at once, or does nothing if there is none, so it may be called at any
// time.
void GroupIndexMappingEditor::flushPending()
{
    m_debounce.stop();
    if (!m_pendingKey)
        return;
    // The key is taken out before writing. If the update leads back here, there is nothing pending
    // and the same edit is not written twice.
    const QString key = *std::exchange(m_pendingKey, std::nullopt);
    const std::optional<IndexMappingKeyParts> parts = parseIndexMappingEditKey(key);
    if (parts)
        writeMapping(m_pendingGroupId, parts->position, parts->label);
}

// Rebuilds one mapping from the panel's fields and stores the whole list it belongs to. The group
// is fetched afresh, so the other mappings and properties come from the stored state and not from
// an older card.
void GroupIndexMappingEditor::writeMapping(const QString &groupId, qsizetype position, bool label)
{
    EditSink *sink = m_panel.config().edits;
    const std::optional<ButtonGroup> group = groupAsStored(m_panel, groupId);
    if (!sink || !group)
        return;
    QList<IndexMapping> mappings = label ? group->labelIndexMappings : group->indexMappings;
    // The list may have become shorter between the edit and the timer; an edit whose mapping is
    // gone is dropped.
    if (position >= mappings.size())
        return;
    const QString key = mappingEditKey(groupId, position, label);
    const QString prefix = indexMappingFieldPrefix(groupId, position, label);
    // Tells a missing field from an empty one: no field gives nullopt, a field the user has
    // emptied gives an empty string.
    const auto text = [&](const char *suffix) -> std::optional<QString> {
        const QString field = prefix + QLatin1String(suffix);
        return m_panel.field(field) ? std::optional<QString>(m_panel.fieldText(field)) : std::nullopt;
    };
    const IndexMapping &stored = mappings.at(position);
    // A source chosen in the combo box wins over the stored one, which may not have caught up yet.
    const IndexOperationType type = m_chosenTypes.value(key, stored.operationType);
    // The number of the operation in use as the user wrote it, in the form
    // the edit reads; a text that is none is marked and the stored number kept.
    const auto number = [&](const char *suffix, IndexOperationType user) -> std::optional<QString> {
        const std::optional<QString> typed = text(suffix);
        // Only the number of the source in use goes through committedNumberText. With "multiply"
        // chosen, the text of the hidden offset field is passed on as it stands.
        if (!typed || type != user || !m_panel.lineField(prefix + QLatin1String(suffix)))
            return typed;
        const QString read = m_panel.committedNumberText(prefix + QLatin1String(suffix));
        return read.isEmpty() ? typed : std::optional<QString>(read);
    };
    IndexMappingFieldTexts fields;
    fields.placeholder = text("_placeholder");
    fields.offset = number("_offset", IndexOperationType::offset);
    fields.list = text("_list");
    fields.multiplier = number("_multiplier", IndexOperationType::multiply);
    fields.expression = text("_expression");
    // Two levels of optional keep three cases apart: the outer one empty means the picker was not
    // touched, an empty inner one means "None" was chosen, and a filled inner one holds the chosen
    // id. std::in_place makes the outer one filled whatever the inner one holds.
    const std::optional<std::optional<QString>> lookup =
        m_chosenLookupIds.contains(key)
            ? std::optional<std::optional<QString>>(std::in_place, m_chosenLookupIds.value(key))
            : std::nullopt;
    mappings[position] = indexMappingFromFields(stored, type, lookup, fields);
    ButtonGroup::Changes changes;
    if (label)
        changes.labelIndexMappings = mappings;
    else
        changes.indexMappings = mappings;
    sink->groupUpdated(group->copyWith(changes));
}

// Records the choice first and schedules afterwards, because writeMapping looks the type up in
// m_chosenTypes when the save runs.
void GroupIndexMappingEditor::chooseValueSource(const QString &groupId, qsizetype position, bool label,
                                                IndexOperationType type)
{
    const QString key = mappingEditKey(groupId, position, label);
    m_chosenTypes.insert(key, type);
    // A source other than the lookup writes no variable; going back to the
    // lookup shows the stored one again.
    if (type != IndexOperationType::lookup)
        m_chosenLookupIds.remove(key);
    // An offset that is empty or "0" starts at "1" when this source is chosen, while "5" stays.
    // Only the exact text "0" counts, after trimming, so "0.0" is left alone.
    if (type == IndexOperationType::offset) {
        const QString offsetKey = indexMappingFieldPrefix(groupId, position, label) + QStringLiteral("_offset");
        if (QLineEdit *offset = m_panel.lineField(offsetKey))
            if (const QString trimmed = offset->text().trimmed(); trimmed.isEmpty() || trimmed == QLatin1String("0"))
                offset->setText(QStringLiteral("1"));
    }
    scheduleSave(groupId, position, label);
}

// Entry point for one command mapping; a position outside the list gives nullptr, so the caller
// has to check before adding the card.
QWidget *GroupIndexMappingEditor::buildIndexMappingCard(const ButtonGroup &group, qsizetype position)
{
    if (position < 0 || position >= group.indexMappings.size())
        return nullptr;
    return buildMappingCard(group, group.indexMappings.at(position), position, false);
}

// Shared by both kinds of mapping; label selects the keys, the titles and whether there is a
// remove button. Handlers capture the position and not the mapping, so a card is valid only while
// the order of the list stays the same.
QWidget *GroupIndexMappingEditor::buildMappingCard(const ButtonGroup &group, const IndexMapping &mapping,
                                                   qsizetype position, bool label)
{
    const QString groupId = group.id;
    const QString key = mappingEditKey(groupId, position, label);
    const QString prefix = indexMappingFieldPrefix(groupId, position, label);
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QString(), column,
                               (label ? QStringLiteral("labelIndexMappingCard_") : QStringLiteral("indexMappingCard_"))
                                   + QString::number(position));

    // Fields are seeded only when they do not exist yet, so rebuilding a card keeps text that is
    // typed but not saved. The five are created together, which is why testing the placeholder
    // field is enough.
    if (!m_panel.field(prefix + QStringLiteral("_placeholder"))) {
        const IndexMappingFieldTexts initial = initialIndexMappingFieldTexts(mapping);
        // The model's numbers as the user's locale writes them ("1,5").
        const auto shown = [](const QString &modelText) {
            const std::optional<double> value = typedNumber(modelText, QLocale::c());
            // A whole number written with a point, such as "2.0", takes the call with the extra
            // argument, while "2" and "1.5" take the plain one. Text that is no number is shown
            // unchanged.
            return value ? (modelText.contains(u'.') && *value == std::trunc(*value) ? shownNumber(*value, 1)
                                                                                      : shownNumber(*value))
                         : modelText;
        };
        m_panel.ensureLineField(prefix + QStringLiteral("_placeholder"), *initial.placeholder);
        m_panel.ensureLineField(prefix + QStringLiteral("_offset"), shown(*initial.offset));
        m_panel.ensureTextField(prefix + QStringLiteral("_list"), *initial.list);
        m_panel.ensureLineField(prefix + QStringLiteral("_multiplier"), shown(*initial.multiplier));
        m_panel.ensureLineField(prefix + QStringLiteral("_expression"), *initial.expression);
    }
    QPointer<GroupIndexMappingEditor> self(this);
    const auto schedule = [self, groupId, position, label] {
        if (self)
            self->scheduleSave(groupId, position, label);
    };

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    const QString title = label ? labelIndexMappingCardTitle(group, mapping.placeholderName, position)
                                : indexMappingCardTitle(group, mapping.placeholderName, position);
    // The sidebar less the body's and the card's margins and a scroll bar,
    // less the remove button of a label card.
    const int titleWidth = PropertyPanel::kWidth - 16 - 20 - 16 - (label ? 36 : 0);
    titleRow->addWidget(indexMappingTitle(title, titleWidth), 1);
    if (label) {
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeLabelIndexMapping"));
        remove->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error, 20));
        remove->setToolTip(QStringLiteral("Remove this label mapping"));
        remove->setAccessibleName(QStringLiteral("Remove this label mapping"));
        setButtonKind(remove, ButtonKind::bare);
        titleRow->addWidget(remove);
        m_panel.place(remove);
        connect(remove, &QToolButton::clicked, this, [self, groupId, position] {
            if (!self)
                return;
            // Fetches the group at the click, so the removal works on the current list;
            // removeLabelIndexMapping checks the position against it.
            if (const std::optional<ButtonGroup> g = groupAsStored(self->m_panel, groupId))
                self->removeLabelIndexMapping(*g, position);
        });
    }
    column->addLayout(titleRow);

    QLineEdit *name = m_panel.lineField(prefix + QStringLiteral("_placeholder"));
    name->setAccessibleName(QStringLiteral("Placeholder name"));
    // The property name is passed along because this field may already have been connected by an
    // earlier build of the card.
    onEachEdit(name, kIndexMappingFieldHooked, this, [schedule](const QString &) { schedule(); });
    column->addWidget(GroupBindingCards::captionedField(label ? QStringLiteral("Placeholder name (use in label template as {{name}})")
                                          : QStringLiteral("Placeholder name (use in template as {{name}})"),
                                    name));
    m_panel.place(name);

    // The choice still waiting to be saved is preferred, so a rebuild before the save does not
    // switch the combo box back.
    const IndexOperationType shownType = m_chosenTypes.value(key, mapping.operationType);
    auto *source = new QComboBox;
    source->setObjectName(QStringLiteral("valueSource"));
    source->setAccessibleName(QStringLiteral("Value source"));
    for (const IndexValueSource &entry : indexValueSources())
        source->addItem(entry.text, int(entry.type));
    // The enum value is stored as int item data and found by that, so the order of the entries is
    // free. A type that is not listed selects the first entry.
    source->setCurrentIndex(std::max(source->findData(int(shownType)), 0));
    column->addWidget(GroupBindingCards::captionedField(QStringLiteral("Value source"), source));
    m_panel.place(source);

    // One box per source; only the chosen one shows.
    QHash<int, QPointer<QWidget>> boxes;
    // Makes the box for a source edited in a single line and registers it under its type. Boxes
    // appear in the column in the order they are added, so the calls below also fix the layout.
    const auto lineBox = [&](IndexOperationType type, const char *suffix, const QString &caption) {
        QLineEdit *edit = m_panel.lineField(prefix + QLatin1String(suffix));
        edit->setAccessibleName(caption);
        // An expression contains letters, so only the other fields ask for numeric input. This is
        // a hint for input methods and does not reject text.
        if (type != IndexOperationType::expression)
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        onEachEdit(edit, kIndexMappingFieldHooked, this, [schedule](const QString &) { schedule(); });
        QWidget *box = GroupBindingCards::captionedField(caption, edit);
        m_panel.place(edit);
        boxes.insert(int(type), box);
        column->addWidget(box);
    };
    lineBox(IndexOperationType::offset, "_offset", QStringLiteral("Start index"));
    QPlainTextEdit *list = m_panel.textField(prefix + QStringLiteral("_list"));
    list->setAccessibleName(QStringLiteral("Values (pipe-separated)"));
    list->setMaximumHeight(list->fontMetrics().lineSpacing() * 2 + 16);
    // Does by hand for the multi-line field what onEachEdit is given the property name for:
    // connect once, then mark the field so that later builds skip it.
    if (!list->property(kIndexMappingFieldHooked).toBool()) {
        list->setProperty(kIndexMappingFieldHooked, true);
        connect(list, &QPlainTextEdit::textChanged, this, [schedule] { schedule(); });
    }
    QWidget *listBox = GroupBindingCards::captionedField(QStringLiteral("Values (pipe-separated)"), list);
    m_panel.place(list);
    boxes.insert(int(IndexOperationType::listLookup), listBox);
    column->addWidget(listBox);

    VariablePickerField::Params params;
    params.variables = m_panel.config().variables;
    // contains() is tested first because "None" is a valid choice: an entry with an empty id must
    // show as none and not fall back to the stored variable.
    params.selectedVariableId = m_chosenLookupIds.contains(key) ? m_chosenLookupIds.value(key) : mapping.lookupVariableId;
    params.allowNone = true;
    params.labelText = QStringLiteral("Variable (list)");
    params.showType = true;
    params.initialScope = VariablePickerScope::all;
    params.pageId = m_panel.config().pageId;
    params.group = m_panel.config().selectedGroup;
    // Restricts the picker to list variables, as the lookup takes its values from a list.
    params.allowedTypes = {VariableType::list};
    auto *picker = new VariablePickerField(params);
    picker->setObjectName(QStringLiteral("lookupVariable"));
    m_panel.place(picker->box());
    connect(picker, &VariablePickerField::chosen, this,
            [self, key, schedule, picker = QPointer<VariablePickerField>(picker)](const std::optional<QString> &id) {
                if (!self)
                    return;
                // Recorded before schedule(), since the id has no field in the panel and
                // writeMapping can find it only in this map.
                self->m_chosenLookupIds.insert(key, id);
                if (picker) {
                    // The picker shows what its params say, so the new id is put into a copy of
                    // them and set again.
                    VariablePickerField::Params next = picker->params();
                    next.selectedVariableId = id;
                    picker->setParams(next);
                }
                schedule();
            });
    boxes.insert(int(IndexOperationType::lookup), picker);
    column->addWidget(picker);

    lineBox(IndexOperationType::multiply, "_multiplier", QStringLiteral("Multiplier"));
    lineBox(IndexOperationType::expression, "_expression", QStringLiteral("Expression (use \"index\")"));

    // Captures the map by value, as the local one is gone when the combo box changes later. A type
    // without an entry in it hides all the boxes, since no key matches.
    const auto showSource = [boxes](IndexOperationType type) {
        for (auto it = boxes.begin(); it != boxes.end(); ++it)
            if (it.value())
                it.value()->setVisible(it.key() == int(type));
    };
    showSource(shownType);
    connect(source, &QComboBox::activated, this,
            [self, groupId, position, label, source, showSource](int index) {
                const QVariant chosen = source->itemData(index);
                // An entry without data is ignored, since converting it would yield 0 and pass for
                // a real source.
                if (!self || !chosen.isValid())
                    return;
                const auto type = IndexOperationType(chosen.toInt());
                showSource(type);
                self->chooseValueSource(groupId, position, label, type);
            });
    return card;
}

// Lists one card per label mapping in stored order, followed by the add button. Unlike the command
// mappings, which are built one by one, these are built here together.
QWidget *GroupIndexMappingEditor::buildLabelIndexMappingsSection(const ButtonGroup &group)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("labelIndexMappingsSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QLabel(QStringLiteral("Label Index Mappings"));
    setTextRole(heading, TextRole::strong);
    column->addWidget(heading);
    const bool dropdowns =
        group.childType == GroupChildType::dropdown || group.childType == GroupChildType::dropdownWithLabel;
    auto *help = new QLabel(
        dropdowns ? QStringLiteral("For grids: use {{rowIndex}}/{{colIndex}} for position (e.g. R0 C1) or {{index}} "
                                   "for linear numbering (e.g. 1–16). Same value source options as command axes.")
                  : QStringLiteral("Use in Group Label Template (e.g. {{rowLabelIndex}}, {{colLabelIndex}} → "
                                   "\"Input 1\", \"Input 2\"). Same value source options as command axes."));
    help->setObjectName(QStringLiteral("labelIndexMappingsHelp"));
    help->setWordWrap(true);
    setTextRole(help, TextRole::secondary);
    column->addWidget(help);
    for (qsizetype n = 0; n < group.labelIndexMappings.size(); ++n)
        column->addWidget(buildMappingCard(group, group.labelIndexMappings.at(n), n, true));
    auto *add = new QPushButton(QStringLiteral("Add Label Index Mapping"));
    add->setObjectName(QStringLiteral("addLabelIndexMapping"));
    add->setIcon(materialIcon(QStringLiteral("add"), colorScheme().primary, 18));
    column->addWidget(add, 0, Qt::AlignLeft);
    m_panel.place(add);
    QPointer<GroupIndexMappingEditor> self(this);
    connect(add, &QPushButton::clicked, this, [self, groupId = group.id] {
        if (!self)
            return;
        // Adds to the group as stored at the click; the list in the group passed to this builder
        // may be older.
        if (const std::optional<ButtonGroup> g = groupAsStored(self->m_panel, groupId))
            self->addLabelIndexMapping(*g);
    });
    return section;
}

// Only updates the stored group; the new card appears when the section is built again from it.
void GroupIndexMappingEditor::addLabelIndexMapping(const ButtonGroup &group)
{
    if (EditSink *sink = m_panel.config().edits)
        sink->groupUpdated(groupWithAddedLabelIndexMapping(group));
}

// Clears the kept fields and choices first and updates the group last, so cards built in response
// to the update find no leftovers. An invalid position or a missing sink leaves everything
// untouched.
void GroupIndexMappingEditor::removeLabelIndexMapping(const ButtonGroup &group, qsizetype position)
{
    EditSink *sink = m_panel.config().edits;
    if (!sink || position < 0 || position >= group.labelIndexMappings.size())
        return;
    // Fields and choices go by position: from the removed one on, each card
    // starts again from its own mapping.
    for (qsizetype m = position; m < group.labelIndexMappings.size(); ++m) {
        const QString key = labelIndexMappingEditKey(group.id, m);
        for (const char *suffix : kIndexMappingFieldSuffixes)
            m_panel.disposeField(indexMappingFieldPrefix(group.id, m, true) + QLatin1String(suffix));
        m_chosenTypes.remove(key);
        m_chosenLookupIds.remove(key);
        // A waiting save for one of these positions would otherwise land on the mapping that moves
        // into its place. One for an earlier position stays, as that mapping does not move.
        if (m_pendingKey == key) {
            m_debounce.stop();
            m_pendingKey.reset();
        }
    }
    sink->groupUpdated(groupWithoutLabelIndexMapping(group, position));
}

} // namespace kelzo::layout
