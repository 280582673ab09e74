/*
 * Builds the panel section for a toggle button that cycles through states or, in press-and-hold
 * mode, switches between released and held. Most controls fill a CyclicToggleChanges with just
 * what was altered; per-state colours and edge commands have edits of their own, and all go
 * through the panel's edit target and sink. The two line fields outlive a build, so they are
 * brought in line with the toggle before they are placed, and their lines are read together on
 * commit. Handlers hold the panel through a QPointer and ask for its edit target when they run.
 */
#include "ui/layout/editor/property_panel/cyclic_toggle_section.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/toggle_button_component.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/choice_section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/layout/editor/property_panel/color_swatch_button.h"
#include "ui/layout/editor/property_panel/custom_value_mapping_rows.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"
#include "ui/layout/editor/property_panel/wrapping_row.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"
#include "ui/layout/runtime/state_value.h"
#include "ui/widgets/material_icon.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Fixed keys without the component's id, so a field found under them may still show another
// toggle's lines; syncCyclicStateLineFields corrects that.
const QString kCyclicLabelsKey = QStringLiteral("tb_cyclic_labels");
const QString kCyclicValuesKey = QStringLiteral("tb_cyclic_values");
// The mode the fields' section was built with, which their edits follow.
constexpr char kCyclicHoldMode[] = "kelzoHoldMode";
// Limit passed to fitToLines for a cycling toggle. A hold toggle has two states and is given two
// lines instead.
constexpr int kMaxLatchingLines = 8;
constexpr int kStateSwatch = 32;

// Null when nothing is selected and when the selection is of another type, so callers need one
// test for both.
std::shared_ptr<ToggleButtonComponent> selectedToggleOf(const PropertyPanel &panel)
{
    return std::dynamic_pointer_cast<ToggleButtonComponent>(panel.config().selectedComponent);
}

// Sends one set of changes, or nothing when the panel has no sink. Members left unset in `changes`
// leave those properties of the toggle alone.
void editCyclicToggle(PropertyPanel &panel, const CyclicToggleChanges &changes)
{
    if (EditSink *sink = panel.config().edits)
        updateCyclicToggleButton(panel.editTarget(), *sink, changes);
}

// The stored number is 64 bits wide because an opaque colour does not fit a signed 32-bit one:
// opaque red, 0xFFFF0000, is 4294901760. The cast keeps the low 32 bits, and fromRgba keeps the
// alpha that the plain QRgb constructor would ignore.
QColor cyclicArgbColor(qint64 argb) { return QColor::fromRgba(QRgb(quint32(argb))); }

// Picks a readable label colour for a background: black at alpha 0xDD, about 87 percent, on a
// light one and white on a dark one.
QColor cyclicLabelOver(const QColor &background)
{
    return colorCountsAsLight(background) ? QColor::fromRgba(0xDD000000u) : QColor(Qt::white);
}

// The override list may be shorter than the list of states, and an entry may be empty. Both mean
// no override, and callers rely on true here before they read the entry.
bool hasCyclicOverride(const OptionalArgbs &list, qsizetype index)
{
    return index >= 0 && index < list.size() && list.at(index).has_value();
}

// Both line fields show the toggle's lines; a field that shows anything else
// is rewritten with the caret at its end, unless it holds lines being typed.
void syncCyclicStateLineFields(PropertyPanel &panel, const ToggleButtonComponent &toggle)
{
    for (const auto &[key, lines] : {std::pair{kCyclicLabelsKey, toggle.stateLabels}, std::pair{kCyclicValuesKey, toggle.stateValues}}) {
        const QString expected = lines.join(u'\n');
        // Asked before ensureTextField, which creates a missing field with the expected text. Only
        // a field that was there before can show something else.
        const bool existed = panel.textField(key) != nullptr;
        QPlainTextEdit *field = panel.ensureTextField(key, expected);
        if (existed && !PropertyPanel::holdsTyping(field) && field->toPlainText() != expected)
            rewriteFieldText(field, expected);
    }
}

// Runs when either line field commits, and reads both, so labels and values are stored as a pair
// from one moment.
void onCyclicStateLinesChanged(PropertyPanel &panel)
{
    // The commit can arrive after the selection has moved on to something that is not a toggle;
    // the typed lines then have no owner.
    if (!selectedToggleOf(panel))
        return;
    QPlainTextEdit *labelsField = panel.textField(kCyclicLabelsKey);
    QPlainTextEdit *valuesField = panel.textField(kCyclicValuesKey);
    // The mode comes from the field, not from the toggle, so the lines are read under the rules
    // that were on display while they were typed.
    const bool hold = labelsField && labelsField->property(kCyclicHoldMode).toBool();
    QStringList labels = parseStateLines(panel.fieldText(kCyclicLabelsKey));
    QStringList values = parseStateLines(panel.fieldText(kCyclicValuesKey));
    if (hold) {
        // Brings both lists to the two states of hold mode. The edge commands are not part of this
        // edit, so two empty ones are passed and that part of the result is left unused.
        ToggleButtonLists two = clampToggleButtonPressAndHold(OptionalTexts{std::nullopt, std::nullopt}, labels, values);
        labels = std::move(two.stateLabels);
        values = std::move(two.stateValues);
        // The clamped lines are written back where they differ, so the fields show what is about
        // to be stored. With "Off", "On" and "Extra" typed, the third line disappears from the
        // field here.
        for (const auto &[field, lines] : {std::pair{labelsField, labels}, std::pair{valuesField, values}})
            if (field && field->toPlainText() != lines.join(u'\n'))
                rewriteFieldText(field, lines.join(u'\n'));
    }
    CyclicToggleChanges changes;
    changes.stateLabels = labels;
    changes.stateValues = values;
    // The mode travels with the lists, so the edit judges their length by the same mode as the
    // clamping above.
    changes.pressAndHold = hold;
    editCyclicToggle(panel, changes);
}

// Enter starts the next line; the lines are taken when the field is left.
QPlainTextEdit *cyclicStateLineField(PropertyPanel &panel, const QString &key, bool hold)
{
    QPointer<PropertyPanel> self(&panel);
    // No text is passed because syncCyclicStateLineFields has already created and filled the field
    // under this key; build has to call it first.
    QPlainTextEdit *field = panel.commitOnBlurTextField(key, QString(), [self] {
        if (self)
            onCyclicStateLinesChanged(*self);
    });
    // Written on each build, since the field is reused and the mode may have changed since it was
    // last placed.
    field->setProperty(kCyclicHoldMode, hold);
    fitToLines(field, 2, hold ? 2 : kMaxLatchingLines);
    panel.place(field);
    return field;
}

QLabel *cyclicHeading(const QString &text)
{
    auto *label = new QLabel(text);
    setTextRole(label, TextRole::strong);
    return label;
}

// The tooltip doubles as the accessible name, because the button shows nothing but an icon. The
// caller connects it.
QToolButton *cyclicClearOverrideButton(PropertyPanel &panel, const QString &tip, const QString &name)
{
    auto *clear = new QToolButton;
    clear->setObjectName(name);
    clear->setIcon(materialIcon(QStringLiteral("close"), colorScheme().onSurfaceVariant, 18));
    clear->setToolTip(tip);
    clear->setAccessibleName(tip);
    setButtonKind(clear, ButtonKind::bare);
    panel.place(clear);
    return clear;
}

// The swatch of one state's colour; a chosen colour goes to the toggle shown
// when the picker closes, at the same state, while the panel is still shown.
ColorSwatchButton *cyclicStateSwatch(PropertyPanel &panel, const QColor &color, const QString &tip, const QString &name,
                               qsizetype index, bool background)
{
    auto *swatch = new ColorSwatchButton(color, tip);
    swatch->setObjectName(name);
    swatch->setFixedSize(kStateSwatch, kStateSwatch);
    panel.place(swatch);
    QPointer<PropertyPanel> self(&panel);
    // The dialog is a child of the window rather than of the swatch, so it can outlast both the
    // swatch and the panel when a rebuild happens. Its handler therefore captures the state's
    // index and a guarded panel pointer, and not the swatch.
    QObject::connect(swatch, &QAbstractButton::clicked, swatch, [self, swatch, index, background] {
        auto *dialog = new LayoutColorPickerDialog(swatch->color(), swatch->window());
        dialog->setObjectName(QStringLiteral("stateColorDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QDialog::accepted, dialog, [self, dialog, index, background] {
            if (!self || !self->isVisible() || !self->config().edits)
                return;
            const std::optional<QColor> color = dialog->selectedColor();
            // One of the two colours is left empty, which leaves that side of the state alone: a
            // swatch for the background does not touch the label colour.
            setCyclicTogglePerStateColors(self->editTarget(), *self->config().edits, index,
                                          background ? color : std::nullopt, background ? std::nullopt : color);
        });
        dialog->open();
    });
    return swatch;
}

// One state's line of text with its two swatches. `index` must be below the number of state
// labels, which build ensures by looping over exactly those.
QWidget *cyclicStateRow(PropertyPanel &panel, const ToggleButtonComponent &toggle, qsizetype index, bool hold)
{
    const QString state = hold ? (index == 0 ? QStringLiteral("Released") : QStringLiteral("Held"))
                               : QStringLiteral("State ") + QString::number(index);
    auto *text = new QLabel(state + QStringLiteral(": ") + toggle.stateLabels.at(index));
    text->setObjectName(QStringLiteral("stateRowText"));

    auto *controls = new QWidget;
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QString n = QString::number(index);
    QPointer<PropertyPanel> self(&panel);
    // Makes the handler for either clear button. No colour is given; the two flags say which
    // override goes, so clearing(true) clears the background and leaves the label colour, and
    // clearing(false) does the reverse.
    const auto clearing = [self, index](bool background) {
        return [self, index, background] {
            if (self && self->config().edits)
                setCyclicTogglePerStateColors(self->editTarget(), *self->config().edits, index, std::nullopt,
                                              std::nullopt, background, !background);
        };
    };
    // The swatch shows the colour in effect, inherited or not, so the clear button next to it is
    // what tells an override from a default.
    row->addWidget(cyclicStateSwatch(panel, CyclicToggleSection::resolvedBackground(toggle, index),
                               QStringLiteral("Background (this state)"), QStringLiteral("stateBackground_") + n, index,
                               true));
    if (hasCyclicOverride(toggle.stateBackgroundArgb, index)) {
        QToolButton *clear = cyclicClearOverrideButton(panel, QStringLiteral("Clear background override"),
                                                 QStringLiteral("clearStateBackground_") + n);
        QObject::connect(clear, &QToolButton::clicked, clear, clearing(true));
        row->addWidget(clear);
    }
    row->addSpacing(4);
    row->addWidget(cyclicStateSwatch(panel, CyclicToggleSection::resolvedForeground(toggle, index),
                               QStringLiteral("Label color (this state)"), QStringLiteral("stateForeground_") + n, index,
                               false));
    if (hasCyclicOverride(toggle.stateForegroundArgb, index)) {
        QToolButton *clear = cyclicClearOverrideButton(panel, QStringLiteral("Clear label override"),
                                                 QStringLiteral("clearStateForeground_") + n);
        QObject::connect(clear, &QToolButton::clicked, clear, clearing(false));
        row->addWidget(clear);
    }
    auto *wrapping = new WrappingRow(text, controls);
    wrapping->setObjectName(QStringLiteral("stateRow_") + n);
    return wrapping;
}

// Names the edge that leaves state `index`. In a cycle of three, index 2 gives "Edge 2 → 0", since
// (2 + 1) % 3 is 0; the test on `count` avoids a division by zero. In hold mode the two edges are
// the press and the release.
QString cyclicEdgeLabel(qsizetype index, qsizetype count, bool hold)
{
    if (hold && index == 0)
        return QStringLiteral("Start (pointer down)");
    if (hold && index == 1)
        return QStringLiteral("Stop (pointer up / cancel)");
    return QStringLiteral("Edge %1 → %2").arg(index).arg(count > 0 ? (index + 1) % count : 0);
}

} // namespace

// The state's own override wins, then the toggle's background, then the theme's primary colour.
QColor CyclicToggleSection::resolvedBackground(const ToggleButtonComponent &toggle, qsizetype index)
{
    if (hasCyclicOverride(toggle.stateBackgroundArgb, index))
        return cyclicArgbColor(*toggle.stateBackgroundArgb.at(index));
    return toggle.backgroundColor.value_or(colorScheme().primary);
}

QColor CyclicToggleSection::resolvedForeground(const ToggleButtonComponent &toggle, qsizetype index)
{
    if (hasCyclicOverride(toggle.stateForegroundArgb, index))
        return cyclicArgbColor(*toggle.stateForegroundArgb.at(index));
    if (toggle.foregroundColor)
        return *toggle.foregroundColor;
    // With no label colour set, the label follows the background of this very state, so a state
    // overridden to a light colour gets a dark label even if the toggle's default background is
    // dark.
    return cyclicLabelOver(resolvedBackground(toggle, index));
}

// The label colour that follows from the toggle-wide background. Per-state overrides are left out,
// because the row showing it edits the default for all states.
QColor CyclicToggleSection::defaultLabelPreview(const ToggleButtonComponent &toggle)
{
    return cyclicLabelOver(toggle.backgroundColor.value_or(colorScheme().primary));
}

// Returns a new section for the caller to place, or null when the selection is not a toggle. It
// does not update itself: texts, limits and rows follow the toggle as it was at this call.
QWidget *CyclicToggleSection::build(PropertyPanel &panel)
{
    const std::shared_ptr<ToggleButtonComponent> toggle = selectedToggleOf(panel);
    if (!toggle)
        return nullptr;
    // Comes before the fields are placed below, so they already exist and hold this toggle's
    // lines.
    syncCyclicStateLineFields(panel, *toggle);
    const bool hold = toggle->pressAndHold;
    const qsizetype count = toggle->stateLabels.size();
    const QString id = toggle->id;
    QPointer<PropertyPanel> self(&panel);
    // Copied into the handlers below. It holds the panel weakly, so a late signal after the panel
    // has gone does nothing.
    const std::function<void(const CyclicToggleChanges &)> send = [self](const CyclicToggleChanges &changes) {
        if (self)
            editCyclicToggle(*self, changes);
    };

    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("cyclicToggleSection"));
    auto *cards = new QVBoxLayout(section);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);

    QVBoxLayout *column = nullptr;
    cards->addWidget(sectionCard(hold ? QStringLiteral("Press and hold") : QStringLiteral("Cyclic toggle"), column,
                                 QStringLiteral("cyclicToggleCard")));
    column->addWidget(sectionNote(
        hold ? QStringLiteral("Exactly two states. Pointer down runs Start (edge 0) and shows state 1; pointer "
                              "up/cancel runs Stop (edge 1) and returns to state 0. Extra states are removed while "
                              "hold is on.")
             : QStringLiteral("One button cycles state i → (i+1) % N. Each line is one state (label and stored "
                              "value). The variable holds the value for the current state. For each edge i, pick the "
                              "command for i → (i+1) % N.")));
    column->addWidget(wrappedLabelledField(hold ? QStringLiteral("State labels (exactly 2: released / held)")
                                         : QStringLiteral("State labels (one per line, min. 2)"),
                                    cyclicStateLineField(panel, kCyclicLabelsKey, hold)));
    column->addWidget(wrappedLabelledField(hold ? QStringLiteral("Variable values (exactly 2: released / held)")
                                         : QStringLiteral("Variable value per state (one per line)"),
                                    cyclicStateLineField(panel, kCyclicValuesKey, hold)));

    SectionVariablePicker variable;
    variable.name = QStringLiteral("cyclicToggleVariable");
    variable.labelText = QStringLiteral("State variable (optional but recommended)");
    variable.helpText = hold ? QStringLiteral("Holds released (0) vs held (1) while the finger is down.")
                             : QStringLiteral("Holds the value string for the current state.");
    variable.current = toggle->variableId;
    variable.onChosen = [send](const std::optional<QString> &picked) {
        CyclicToggleChanges changes;
        changes.variableId = picked;
        // An empty variableId by itself means no change, so taking the variable away needs this
        // flag.
        changes.clearVariableId = !picked;
        send(changes);
    };
    column->addWidget(sectionVariablePicker(panel, variable));

    auto *holdBox = new QCheckBox(QStringLiteral("Press and hold"));
    holdBox->setObjectName(QStringLiteral("pressAndHold"));
    // Set before the signal is connected, so showing the current mode does not send an edit.
    holdBox->setChecked(hold);
    column->addWidget(holdBox);
    panel.place(holdBox);
    column->addWidget(sectionNote(
        hold ? QStringLiteral("On: Start/Stop edges only (states clamped to 2). Off restores latching cycle (you can "
                              "add states again).")
             : QStringLiteral("On: down=Start / up=Stop. Forces exactly 2 states (extra states are dropped). Off = "
                              "latching cycle.")));
    // Sends just the mode. The texts of the line fields are not read here.
    QObject::connect(holdBox, &QCheckBox::toggled, holdBox, [send](bool on) {
        CyclicToggleChanges changes;
        changes.pressAndHold = on;
        send(changes);
    });

    column->addWidget(cyclicHeading(QStringLiteral("Appearance")));
    column->addWidget(sectionNote(QStringLiteral("Default colors apply to all states unless a per-state override is set.")));
    // The clear action is an empty function when no background is stored, since there is then no
    // colour of the toggle's own to remove. The label row below does the same.
    QWidget *background = panel.buildColorRow(
        QStringLiteral("Button background"), toggle->backgroundColor.value_or(colorScheme().primary),
        sendsAs(send, &CyclicToggleChanges::backgroundColor),
        toggle->backgroundColor ? raises(send, &CyclicToggleChanges::clearBackgroundColor) : std::function<void()>());
    background->setObjectName(QStringLiteral("backgroundColorRow"));
    column->addWidget(background);
    // Without a label colour the row previews the one that would be derived from the default
    // background.
    QWidget *label = panel.buildColorRow(
        QStringLiteral("Label color"), toggle->foregroundColor.value_or(defaultLabelPreview(*toggle)),
        sendsAs(send, &CyclicToggleChanges::foregroundColor),
        toggle->foregroundColor ? raises(send, &CyclicToggleChanges::clearForegroundColor) : std::function<void()>());
    label->setObjectName(QStringLiteral("labelColorRow"));
    column->addWidget(label);

    PropertyPanel::TypographyOptions typography;
    // The key carries the toggle's id, so the font size field of one toggle is not taken for that
    // of another.
    typography.fontSizeKey = QStringLiteral("tbtn_fontSize_") + id;
    typography.fontSize = toggle->fontSize;
    typography.bold = toggle->bold;
    typography.italic = toggle->italic;
    typography.underline = toggle->underline;
    typography.showLabelOutline = false;
    typography.onTypographyChanged = [send](const PropertyPanel::TypographyChange &change) {
        CyclicToggleChanges changes;
        changes.fontSize = change.fontSize;
        // Passed along with the size, so that a size taken away can be told from a size not
        // touched.
        changes.clearFontSize = change.clearFontSize;
        changes.bold = change.bold;
        changes.italic = change.italic;
        changes.underline = change.underline;
        send(changes);
    };
    column->addWidget(panel.buildLabelTypographyControls(typography));

    column->addWidget(cyclicHeading(QStringLiteral("Per-state overrides")));
    for (qsizetype i = 0; i < count; ++i)
        column->addWidget(cyclicStateRow(panel, *toggle, i, hold));

    QVBoxLayout *mappingsColumn = nullptr;
    QFrame *mappingsCard = sectionCard(QString(), mappingsColumn, QStringLiteral("cyclicToggleMappingsCard"));
    // Null is possible when the layout's stored component and the panel's selection do not yield
    // this kind; the card then stays empty.
    if (QWidget *mappings = CustomValueMappingRows::buildComponentBlock(panel, CustomValueMappingKind::cyclicToggle))
        mappingsColumn->addWidget(mappings);
    cards->addWidget(mappingsCard);

    QVBoxLayout *commands = nullptr;
    cards->addWidget(sectionCard(QString(), commands, QStringLiteral("cyclicToggleCommandsCard")));
    commands->addWidget(panel.commandCardToolbar());
    commands->addWidget(panel.commandFilterField());
    // One picker per state, because N states in a cycle have N edges, the last leading back to
    // state 0.
    for (qsizetype i = 0; i < count; ++i) {
        // The command list may be shorter than the list of states; an edge beyond its end counts
        // as having no command.
        const std::optional<QString> current = i < toggle->commandIdsOnEdge.size() ? toggle->commandIdsOnEdge.at(i)
                                                                                   : std::nullopt;
        // The name includes the current command, or "null" without one, so it changes whenever the
        // edge's command does, for example from "cyc_edge_<id>_1_null" to one ending in the chosen
        // command's id.
        const QString name = QStringLiteral("cyc_edge_") + id + u'_' + QString::number(i) + u'_'
            + current.value_or(QStringLiteral("null"));
        commands->addWidget(commandListPicker(panel, cyclicEdgeLabel(i, count, hold), name, current,
                                              [self, i](const std::optional<QString> &picked) {
                                                  // The last argument asks for removal when nothing
                                                  // was picked, so an empty choice clears the edge's
                                                  // command.
                                                  if (self && self->config().edits)
                                                      setCyclicToggleEdgeCommand(self->editTarget(),
                                                                                 *self->config().edits, i, picked,
                                                                                 !picked);
                                              }));
    }
    return section;
}

} // namespace kelzo::layout
