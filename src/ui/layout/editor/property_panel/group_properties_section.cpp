/*
 * Builds the property panel's body for the selected group as one column of cards and runs the
 * actions started from them. The cards start from a copy of the selected group and its resolved
 * members, and the panel finds their text fields again by string key, so a handler reads what is
 * typed when it runs. Position, size, background and name are then written through the panel's
 * edits object, while resizing cells, reset, ungroup and delete leave as signals for a receiver to
 * carry out. Handlers can outlive the state they were built from, so they hold the panel in a
 * QPointer and look the group up again. "Save changes" depends on order: the waiting mapping edit
 * first, then the name on the group read afresh.
 */
#include "ui/layout/editor/property_panel/group_properties_section.h"

#include "core/layout/editor/group_edits.h"
#include "core/layout/editor/row_grid_group_resize.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/color_swatch_button.h"
#include "ui/layout/editor/property_panel/group_binding_cards.h"
#include "ui/layout/editor/property_panel/group_index_mapping_editor.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/number_field.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Shown for a group whose members have no colour of their own, and where the picker starts when
// there is no single colour to start from.
const QColor kGroupDefaultSwatch(0xFF2196F3u);
const QColor kUngroupOrange(0xFFFF9800u);
constexpr int kGroupSavedMessageSeconds = 2;

// The one format for the group's position, size and cell measurements, so a change here reaches
// all of them.
QString groupWhole(double value) { return shownNumber(value, 0); }

// Resolves the selected group's component ids against the components of the page. Without a
// selection the list is empty, so callers need no check of their own.
QList<ComponentPtr> shownMembers(const PropertyPanel &panel)
{
    const std::optional<ButtonGroup> &group = panel.config().selectedGroup;
    return group ? resolveGroupMembers(*group, panel.config().pageComponents) : QList<ComponentPtr>();
}

QLabel *groupNote(const QString &text)
{
    auto *note = new QLabel(text);
    note->setWordWrap(true);
    setTextRole(note, TextRole::secondary);
    return note;
}

// Two number fields side by side, each committing through `commit`.
QHBoxLayout *groupNumberPair(PropertyPanel &panel, const QString &firstKey, const QString &firstLabel,
                             const QString &firstText, const QString &secondKey, const QString &secondLabel,
                             const QString &secondText, const std::function<void()> &commit)
{
    // Both fields get the same commit, and that commit reads the two texts together: leaving X
    // also passes on the current Y. The keys given here have to match those the commit reads.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLineEdit *first = panel.commitOnBlurNumberField(firstKey, firstText, commit);
    QLineEdit *second = panel.commitOnBlurNumberField(secondKey, secondText, commit);
    row->addWidget(GroupBindingCards::captionedField(firstLabel, first), 1);
    row->addWidget(GroupBindingCards::captionedField(secondLabel, second), 1);
    panel.place(first);
    panel.place(second);
    return row;
}


// The bounds only fill the fields at first. A commit works on the group and page components the
// panel holds at that moment, so it doesn't reuse the numbers from the build.
QWidget *groupGeometryCards(PropertyPanel &panel, const GroupBounds &bounds)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Turns null when the panel is destroyed, so a late commit ends quietly instead of reaching a
    // dead panel.
    QPointer<PropertyPanel> self(&panel);
    // Does nothing without a selected group or without an edits object, since both are
    // dereferenced below.
    const auto commitPosition = [self] {
        if (self && self->config().selectedGroup && self->config().edits)
            commitGroupPositionFromFields(*self->config().selectedGroup, self->config().pageComponents,
                                          *self->config().edits, self->committedNumberText(QStringLiteral("group_x")),
                                          self->committedNumberText(QStringLiteral("group_y")));
    };
    // Width and height are read under the positive rule, which the position fields do not ask for:
    // a coordinate may be zero, a size may not.
    const auto commitSize = [self] {
        if (self && self->config().selectedGroup && self->config().edits)
            commitGroupSizeFromFields(*self->config().selectedGroup, self->config().pageComponents,
                                      *self->config().edits,
                                      self->committedNumberText(QStringLiteral("group_width"), NumberRule::positive),
                                      self->committedNumberText(QStringLiteral("group_height"), NumberRule::positive));
    };
    // sectionCard points this at the content column of the card it has just made. It is reused for
    // the second card, so the position fields must be added before the size card is created.
    QVBoxLayout *inner = nullptr;
    QFrame *position = sectionCard(QStringLiteral("Group Position"), inner, QStringLiteral("groupPositionCard"));
    inner->addLayout(groupNumberPair(panel, QStringLiteral("group_x"), QStringLiteral("X"), groupWhole(bounds.left),
                                     QStringLiteral("group_y"), QStringLiteral("Y"), groupWhole(bounds.top),
                                     commitPosition));
    column->addWidget(position);
    QFrame *size = sectionCard(QStringLiteral("Group Size"), inner, QStringLiteral("groupSizeCard"));
    inner->addLayout(groupNumberPair(panel, QStringLiteral("group_width"), QStringLiteral("Width"),
                                     groupWhole(bounds.width()), QStringLiteral("group_height"),
                                     QStringLiteral("Height"), groupWhole(bounds.height()), commitSize));
    column->addWidget(size);
    return box;
}

// A group with gridColumns gets a rows and a columns field, one without gets a single cell count.
// The card changes nothing itself: it emits a resize request with the counts it read.
QWidget *groupTopologyCard(PropertyPanel &panel, const ButtonGroup &group, const QList<ComponentPtr> &members)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = sectionCard(QStringLiteral("Cells (row / grid)"), column, QStringLiteral("groupTopologyCard"));
    column->addWidget(groupNote(QStringLiteral("Add or remove cells. Shrinking removes the bottom rows and right-hand "
                                               "columns first (cells and their variables are deleted).")));
    QPointer<PropertyPanel> self(&panel);
    // Copied because the handlers run long after the group reference has gone. It is also the end
    // of each count field's key, which keeps the counts of different groups apart.
    const QString groupId = group.id;
    auto *apply = new QPushButton(group.gridColumns ? QStringLiteral("Apply grid size")
                                                    : QStringLiteral("Apply row length"));
    apply->setObjectName(QStringLiteral("applyTopology"));
    apply->setDefault(true);
    setAccent(apply);
    // Read when pressed, from the group as the panel shows it then.
    const auto applyNow = [self, groupId] {
        // The press counts only while the group this card was built for is still selected;
        // otherwise its counts would be applied to another group.
        if (!self || !self->config().selectedGroup || self->config().selectedGroup->id != groupId)
            return;
        const ButtonGroup &g = *self->config().selectedGroup;
        const QList<ComponentPtr> now = resolveGroupMembers(g, self->config().pageComponents);
        // A count that is no whole number is marked and stays as it is; one
        // with another meaning ("1.000") is shown before it is applied.
        QList<QLineEdit *> fields;
        // Takes the key without the group id and adds it here, unlike countField below, which is
        // given the whole key. Each field read is also collected, so all counts must be read
        // before holdsForASecondLook gets the list.
        const auto count = [&](const QString &key, qint64 current) {
            QLineEdit *field = self->lineField(key + groupId);
            fields << field;
            return readWholeNumberField(field).value_or(current);
        };
        // Chosen from the group as it is now, with the same wording as the button's own text.
        const QString button = g.gridColumns ? QStringLiteral("Apply grid size") : QStringLiteral("Apply row length");
        // A row sends only the cell count: with 5 typed, the request is no columns, no rows, 5
        // cells.
        if (!g.gridColumns) {
            const qint64 cells = count(QStringLiteral("group_topo_cells_"), g.componentIds.size());
            if (!holdsForASecondLook(fields, button))
                Q_EMIT self->groupTopologyResizeRequested(g, std::nullopt, std::nullopt, cells);
            return;
        }
        // The group stores its columns but not its rows, so the row count to fall back on is
        // worked out from the members. The request takes columns before rows: 3 rows of 4 go out
        // as 4, 3 and no cell count.
        const qint64 rows = count(QStringLiteral("group_topo_rows_"), inferGridRowCount(g, now));
        // The 1 only unwraps the optional; groups without gridColumns have already returned above.
        const qint64 columns = count(QStringLiteral("group_topo_cols_"), g.gridColumns.value_or(1));
        if (!holdsForASecondLook(fields, button))
            Q_EMIT self->groupTopologyResizeRequested(g, columns, rows, std::nullopt);
    };
    // May capture by reference because it is called only while the card is being built. applyNow
    // is stored in the connections and therefore holds copies.
    const auto countField = [&](const QString &key, const QString &initial) {
        QLineEdit *field = panel.ensureLineField(key, initial);
        // Only a hint to input methods such as on-screen keyboards. Other text can still be typed
        // or pasted, which is why applying checks the number again.
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        // Enter applies, as the card's default button.
        onEnter(field, "groupTopologyApply", &panel, applyNow);
        return field;
    };
    if (!group.gridColumns) {
        QLineEdit *cells = countField(QStringLiteral("group_topo_cells_") + groupId,
                                      shownWholeNumber(group.componentIds.size()));
        column->addWidget(GroupBindingCards::captionedField(QStringLiteral("Number of cells"), cells));
        panel.place(cells);
    } else {
        QLineEdit *rows = countField(QStringLiteral("group_topo_rows_") + groupId,
                                     shownWholeNumber(inferGridRowCount(group, members)));
        QLineEdit *columns = countField(QStringLiteral("group_topo_cols_") + groupId,
                                        shownWholeNumber(group.gridColumns.value_or(1)));
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(GroupBindingCards::captionedField(QStringLiteral("Rows"), rows), 1);
        row->addWidget(GroupBindingCards::captionedField(QStringLiteral("Columns"), columns), 1);
        column->addLayout(row);
        panel.place(rows);
        panel.place(columns);
    }
    column->addWidget(apply, 0, Qt::AlignLeft);
    panel.place(apply);
    QObject::connect(apply, &QPushButton::clicked, apply, applyNow);
    return frame;
}

// Returns nullptr for a group that is not button-like, and the caller then leaves the card out.
QWidget *groupStyleCard(PropertyPanel &panel, const ButtonGroup &group, const QList<ComponentPtr> &members)
{
    if (!isButtonLikeGroup(group))
        return nullptr;
    // More than one entry means mixed, and an entry may be none for members without a colour. A
    // list holding just none shows the default blue; none together with red shows "Mix", and the
    // picker starts at the default blue.
    const QList<std::optional<QRgb>> colors = groupMemberColors(members);
    const bool mixed = colors.size() > 1;
    const std::optional<QRgb> single = colors.size() == 1 ? colors.first() : std::nullopt;
    const QColor shown = mixed ? QColor(Qt::transparent) : single ? QColor::fromRgba(*single) : kGroupDefaultSwatch;
    const QColor pickerStart = single ? QColor::fromRgba(*single) : kGroupDefaultSwatch;

    QVBoxLayout *column = nullptr;
    QFrame *frame = sectionCard(QStringLiteral("Group Default Style"), column, QStringLiteral("groupStyleCard"));
    column->addWidget(groupNote(QStringLiteral(
        "Applies to all cells in this group. You can still override individual cells in their own properties.")));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("Background: ")));
    auto *swatch = new ColorSwatchButton(shown, QStringLiteral("Group background"));
    swatch->setObjectName(QStringLiteral("groupBackgroundSwatch"));
    swatch->setFixedSize(40, 40);
    if (mixed) {
        auto *mix = new QLabel(QStringLiteral("Mix"), swatch);
        mix->setObjectName(QStringLiteral("mixLabel"));
        mix->setAlignment(Qt::AlignCenter);
        // The label is a plain child of the swatch with no layout, so its size repeats the
        // swatch's fixed 40 by 40 and has to change with it.
        mix->setGeometry(0, 0, 40, 40);
        // Lets clicks through to the swatch, which would otherwise not open the picker where the
        // label covers it.
        mix->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Over the swatch's light checkerboard.
        QFont bold = mix->font();
        bold.setBold(true);
        mix->setFont(bold);
        setTextColor(mix, QColor(Qt::black));
    }
    row->addWidget(swatch);
    panel.place(swatch);
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("clearGroupBackground"));
    clear->setIcon(materialIcon(QStringLiteral("format_color_reset"), colorScheme().onSurfaceVariant, 20));
    clear->setToolTip(QStringLiteral("Clear group background"));
    clear->setAccessibleName(QStringLiteral("Clear group background"));
    setButtonKind(clear, ButtonKind::bare);
    row->addWidget(clear);
    panel.place(clear);
    row->addStretch(1);
    column->addLayout(row);

    QPointer<PropertyPanel> self(&panel);
    // The group and the edits are read when a colour is applied, the members are those the card
    // was built with. No colour means clearing the background.
    const auto apply = [self, members](const std::optional<QColor> &color) {
        if (self && self->config().selectedGroup && self->config().edits)
            applyGroupBackgroundColor(*self->config().selectedGroup, members, *self->config().edits, color);
    };
    QObject::connect(swatch, &QAbstractButton::clicked, swatch,
                     [self, apply, pickerStart, swatch, cardPtr = QPointer<QFrame>(frame)] {
                         // The parent is the window, not the swatch, so the dialog stays open when
                         // the panel replaces its body. That is why the accepted handler has to
                         // check the card again.
                         auto *dialog = new LayoutColorPickerDialog(pickerStart, swatch->window());
                         dialog->setObjectName(QStringLiteral("groupBackgroundDialog"));
                         // open() returns at once and nobody keeps the pointer, so the dialog
                         // frees itself when closed.
                         dialog->setAttribute(Qt::WA_DeleteOnClose);
                         QObject::connect(dialog, &QDialog::accepted, dialog, [self, dialog, apply, cardPtr] {
                             // Only while the card is still the one shown.
                             if (self && cardPtr && self->body() && self->body()->isAncestorOf(cardPtr))
                                 apply(dialog->selectedColor());
                         });
                         dialog->open();
                     });
    QObject::connect(clear, &QToolButton::clicked, clear, [apply] { apply(std::nullopt); });
    return frame;
}

// Shows the name field and fixed lines about the cells, which are refreshed only when the card is
// built again.
QWidget *groupInfoCard(PropertyPanel &panel, const ButtonGroup &group, const QList<ComponentPtr> &members)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = sectionCard(QStringLiteral("Group Info"), column, QStringLiteral("groupInfoCard"));
    QLineEdit *name = panel.ensureLineField(QStringLiteral("group_name"), group.name);
    QPointer<PropertyPanel> self(&panel);
    // Enter writes the name alone. A mapping edit that is still waiting is left to its timer or to
    // "Save changes".
    onEnter(name, "groupNameEnter", &panel, [self] {
        if (self && self->config().selectedGroup && self->config().edits)
            updateGroupName(*self->config().selectedGroup, *self->config().edits,
                            self->fieldText(QStringLiteral("group_name")));
    });
    column->addWidget(GroupBindingCards::captionedField(QStringLiteral("Group Name"), name));
    panel.place(name);
    // The first member stands for all cells; a group with no resolved members shows 100 by 50.
    const double cellWidth = members.isEmpty() ? 100 : members.first()->width;
    const double cellHeight = members.isEmpty() ? 50 : members.first()->height;
    // Counts the ids stored in the group, not the resolved members, so the two can differ when an
    // id has no component on the page.
    const QStringList lines{QStringLiteral("Number of cells: ") + QString::number(group.componentIds.size()),
                            QStringLiteral("Cell width: ") + groupWhole(cellWidth),
                            QStringLiteral("Cell height: ") + groupWhole(cellHeight)};
    for (const QString &line : lines) {
        auto *label = new QLabel(line);
        label->setObjectName(QStringLiteral("groupInfoLine"));
        column->addWidget(label);
    }
    return frame;
}

// The buttons keep only the group id and fetch the group when clicked, so a rename or mapping edit
// made since the build is included. If the group can no longer be found, save, ungroup and delete
// do nothing.
QWidget *groupActions(PropertyPanel &panel, const ButtonGroup &group)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("groupActions"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    QPointer<PropertyPanel> self(&panel);
    const QString groupId = group.id;
    // Makes one button and returns it for styling. The outer lambda may use references, as it runs
    // only during the build; the click handler copies the panel pointer and the function because
    // it stays connected.
    const auto action = [&](const QString &text, const QString &name, std::function<void(PropertyPanel &)> run) {
        auto *button = new QPushButton(text);
        button->setObjectName(name);
        column->addWidget(button);
        panel.place(button);
        QObject::connect(button, &QPushButton::clicked, button, [self, run] {
            if (self)
                run(*self);
        });
        return button;
    };
    const auto shownGroup = [groupId](PropertyPanel &p) -> std::optional<ButtonGroup> {
        return GroupIndexMappingEditor::groupAsStored(p, groupId);
    };
    setAccent(action(QStringLiteral("Save changes"), QStringLiteral("saveGroupChanges"), [shownGroup](PropertyPanel &p) {
        if (const auto g = shownGroup(p))
            GroupPropertiesSection::saveGroupEdits(p, *g);
    }));
    // Sent straight away with no confirmation here, unlike ungroup and delete, and without looking
    // the group up first.
    action(QStringLiteral("Reset Group Layout"), QStringLiteral("resetGroupLayout"),
           [groupId](PropertyPanel &p) { Q_EMIT p.resetGroupRequested(groupId); });
    action(QStringLiteral("Ungroup"), QStringLiteral("ungroupGroup"), [shownGroup](PropertyPanel &p) {
        if (const auto g = shownGroup(p))
            GroupPropertiesSection::showUngroupDialog(p, *g);
    });
    setButtonKind(action(QStringLiteral("Delete Group"), QStringLiteral("deleteGroup"),
                         [shownGroup](PropertyPanel &p) {
                             if (const auto g = shownGroup(p))
                                 GroupPropertiesSection::showDeleteGroupDialog(p, *g);
                         }),
                  ButtonKind::destructive);
    return box;
}

} // namespace

// Returns a body with no parent, so the caller takes it over. Cards that don't apply come back as
// nullptr and are skipped, and the order of the calls is the order on screen.
QWidget *GroupPropertiesSection::build(PropertyPanel &panel)
{
    const std::optional<ButtonGroup> &selected = panel.config().selectedGroup;
    if (!selected || !panel.config().document)
        return nullptr;
    // A copy, so that the cards are all built from the same state of the group even if the panel's
    // selection changes meanwhile.
    const ButtonGroup group = *selected;
    const QList<ComponentPtr> members = shownMembers(panel);
    // Without bounds, for instance for a group with no members, the position and size fields start
    // from a default GroupBounds.
    const GroupBounds bounds = groupBoundsOf(members).value_or(GroupBounds{});

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("groupProperties"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(groupGeometryCards(panel, bounds));
    // Two to a row: the group's column always scrolls, and its scroll bar
    // leaves no room for three.
    if (QWidget *alignment = panel.buildAlignmentActionsCard(members, 2))
        column->addWidget(alignment);
    column->addWidget(groupTopologyCard(panel, group, members));
    if (QWidget *style = groupStyleCard(panel, group, members))
        column->addWidget(style);
    column->addWidget(groupInfoCard(panel, group, members));
    column->addWidget(GroupBindingCards::buildLabelTemplateCard(panel, group, members));
    if (QWidget *options = GroupBindingCards::buildDropdownOptionsCard(panel, group))
        column->addWidget(options);
    column->addWidget(GroupBindingCards::buildCommandCard(panel, group));
    column->addWidget(GroupBindingCards::buildVariableCard(panel, group));
    column->addWidget(GroupBindingCards::buildCommandTemplateCard(panel, group));
    column->addWidget(GroupBindingCards::buildCustomValueMappingsCard(panel, group));
    // The editor belongs to the panel and not to this body, so an edit still waiting survives when
    // the body is rebuilt.
    GroupIndexMappingEditor &mappings = panel.groupIndexMappings();
    // The index is handed on because the editor identifies a mapping by group id and position, not
    // by an id of its own.
    for (qsizetype n = 0; n < group.indexMappings.size(); ++n)
        column->addWidget(mappings.buildIndexMappingCard(group, n));
    column->addWidget(mappings.buildLabelIndexMappingsSection(group));
    column->addWidget(groupActions(panel, group));
    return body;
}

// Writes the waiting mapping edit first and the name second. Of the group passed in, only the id
// is used, since its other values may be out of date after the first write.
void GroupPropertiesSection::saveGroupEdits(PropertyPanel &panel, const ButtonGroup &group)
{
    // Each write can set off code that ends the panel, so the pointer is tested again after both
    // of them.
    QPointer<PropertyPanel> self(&panel);
    panel.groupIndexMappings().flushPending();
    if (!self || !self->config().edits)
        return;
    // Read again after the flush: the name is saved with a whole group, and the one passed in
    // would still carry the mappings from before it.
    const std::optional<ButtonGroup> updated = GroupIndexMappingEditor::groupAsStored(*self, group.id);
    if (!updated)
        return;
    // With a name field, its trimmed text is used, so "  Row A " is saved as "Row A". Without one,
    // the stored name is passed on unchanged.
    const QString name = self->field(QStringLiteral("group_name")) ? self->fieldText(QStringLiteral("group_name")).trimmed()
                                                                    : updated->name;
    updateGroupName(*updated, *self->config().edits, name);
    // The message is left out when the panel is hidden or gone; the edits above have been passed
    // on either way.
    if (self && self->isVisible())
        showRSnackbar(QStringLiteral("Group changes saved"), kGroupSavedMessageSeconds);
}

// Opens the confirmation and returns at once with the dialog still open. The request goes out
// later, on acceptance; cancelling sends nothing.
QDialog *GroupPropertiesSection::showUngroupDialog(PropertyPanel &panel, const ButtonGroup &group)
{
    const QString message = QStringLiteral("Are you sure you want to ungroup \"") + group.name
                            + QStringLiteral("\"?\n\nThis will remove the group association but keep all ")
                            + QString::number(group.componentIds.size()) + QStringLiteral(" buttons on the canvas.");
    QDialog *dialog = PropertyPanel::confirmationDialog(&panel, QStringLiteral("Ungroup"), message,
                                                        QStringLiteral("ungroupDialog"), QStringLiteral("Ungroup"));
    // Depends on confirmationDialog naming its accepting button "okButton", as the result is used
    // without a check. The new name is set after the search, so the button can't be found by the
    // old one later.
    auto *accept = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
    accept->setObjectName(QStringLiteral("ungroupButton"));
    setTextColor(accept, kUngroupOrange);
    QPointer<PropertyPanel> self(&panel);
    // The id is copied because the group reference may be gone by the time the user answers. With
    // the panel as context, Qt drops the connection when the panel is destroyed.
    QObject::connect(dialog, &QDialog::accepted, &panel, [self, id = group.id] {
        if (self)
            Q_EMIT self->ungroupGroupRequested(id);
    });
    dialog->open();
    return dialog;
}

// Works like the ungroup confirmation, with a destructive button and a different signal. Nothing
// is deleted here: the receiver of deleteGroupRequested has to remove the group and its buttons.
QDialog *GroupPropertiesSection::showDeleteGroupDialog(PropertyPanel &panel, const ButtonGroup &group)
{
    const QString message = QStringLiteral("Are you sure you want to delete the group \"") + group.name
                            + QStringLiteral("\"?\n\nThis will permanently remove all ")
                            + QString::number(group.componentIds.size())
                            + QStringLiteral(" buttons from the canvas.\n\nCommands associated with these buttons will "
                                             "be preserved and can be reused later.");
    QDialog *dialog = PropertyPanel::confirmationDialog(&panel, QStringLiteral("Delete Group"), message,
                                                        QStringLiteral("deleteGroupDialog"), QStringLiteral("Delete"));
    auto *accept = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
    accept->setObjectName(QStringLiteral("deleteButton"));
    setButtonKind(accept, ButtonKind::destructive);
    QPointer<PropertyPanel> self(&panel);
    QObject::connect(dialog, &QDialog::accepted, &panel, [self, id = group.id] {
        if (self)
            Q_EMIT self->deleteGroupRequested(id);
    });
    dialog->open();
    return dialog;
}

} // namespace kelzo::layout
