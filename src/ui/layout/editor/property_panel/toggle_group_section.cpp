/*
 * Builds the cards that edit the selected toggle group. The two line lists share one handler,
 * which reads both fields back from the panel by key and sends them as one change, while the
 * variable picker and the command pickers send their own edits. The handlers set up here hold a
 * guarded panel pointer and look up the edit sink when they run, so nothing is sent once the panel
 * is gone or while it has no sink.
 */
#include "ui/layout/editor/property_panel/toggle_group_section.h"

#include "core/layout/editor/component_kind_edits.h"
#include "core/layout/model/choice_group_components.h"
#include "ui/layout/editor/property_panel/choice_section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/layout/editor/property_panel/custom_value_mapping_rows.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// The same keys create the fields and find their text again in onSegmentLinesChanged, so both uses
// have to stay in step.
const QString kSegmentLabelsKey = QStringLiteral("tg_labels");
const QString kSegmentValuesKey = QStringLiteral("tg_values");

std::shared_ptr<ToggleGroupComponent> selectedToggleGroupOf(const PropertyPanel &panel)
{
    return std::dynamic_pointer_cast<ToggleGroupComponent>(panel.config().selectedComponent);
}

// Typing in either field sends both lists, so labels and values in one edit come from the same
// moment. Lines are paired by position: the second value belongs to the second label.
void onSegmentLinesChanged(PropertyPanel &panel)
{
    EditSink *sink = panel.config().edits;
    if (!sink || !selectedToggleGroupOf(panel))
        return;
    ToggleGroupChanges changes;
    changes.labels = parseStateLines(panel.fieldText(kSegmentLabelsKey));
    changes.stateValues = parseStateLines(panel.fieldText(kSegmentValuesKey));
    updateToggleGroup(panel.editTarget(), *sink, changes);
}

QPlainTextEdit *segmentLineField(PropertyPanel &panel, const QString &key, const QStringList &lines)
{
    QPlainTextEdit *field = panel.ensureTextField(key, lines.join(u'\n'));
    fitToLines(field, 2, 8);
    QPointer<PropertyPanel> self(&panel);
    onEachTextChange(field, "toggleGroupLineEdits", &panel, [self] {
        // Text that changes while the panel is being rebuilt was not typed by the user and must
        // not go back to the model as an edit.
        if (self && !self->isRebuilding())
            onSegmentLinesChanged(*self);
    });
    panel.place(field);
    return field;
}

} // namespace

QWidget *ToggleGroupSection::build(PropertyPanel &panel)
{
    const std::shared_ptr<ToggleGroupComponent> toggles = selectedToggleGroupOf(panel);
    if (!toggles)
        return nullptr;
    const QString id = toggles->id;
    QPointer<PropertyPanel> self(&panel);

    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("toggleGroupSection"));
    auto *cards = new QVBoxLayout(section);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);

    QVBoxLayout *column = nullptr;
    // sectionCard points column at the layout inside the new card, so rows can be added only after
    // this call.
    cards->addWidget(sectionCard(QStringLiteral("Toggle group"), column, QStringLiteral("toggleGroupCard")));
    column->addWidget(sectionNote(QStringLiteral(
        "Mutually exclusive segments and one shared variable. One line per segment for label and for stored value. "
        "Clicking a segment sets the variable and may run that segment’s command.")));
    column->addWidget(wrappedLabelledField(QStringLiteral("Segment labels (one per line)"),
                                    segmentLineField(panel, kSegmentLabelsKey, toggles->labels)));
    column->addWidget(wrappedLabelledField(QStringLiteral("Values per segment (one per line)"),
                                    segmentLineField(panel, kSegmentValuesKey, toggles->stateValues)));

    SectionVariablePicker variable;
    variable.name = QStringLiteral("toggleGroupVariable");
    variable.labelText = QStringLiteral("Bound variable (selection)");
    variable.helpText = QStringLiteral("Holds the value of the active segment.");
    variable.current = toggles->variableId;
    variable.onChosen = [self](const std::optional<QString> &picked) {
        if (!self || !self->config().edits)
            return;
        ToggleGroupChanges changes;
        changes.variableId = picked;
        // An empty variableId by itself means no change; the flag is what asks for the binding to
        // be removed.
        changes.clearVariableId = !picked;
        updateToggleGroup(self->editTarget(), *self->config().edits, changes);
    };
    column->addWidget(sectionVariablePicker(panel, variable));

    QVBoxLayout *mappingsColumn = nullptr;
    QFrame *mappingsCard = sectionCard(QString(), mappingsColumn, QStringLiteral("toggleGroupMappingsCard"));
    // The block may be null, in which case the card is still added, without it.
    if (QWidget *mappings = CustomValueMappingRows::buildComponentBlock(panel, CustomValueMappingKind::toggleGroup))
        mappingsColumn->addWidget(mappings);
    cards->addWidget(mappingsCard);

    QVBoxLayout *commands = nullptr;
    cards->addWidget(sectionCard(QString(), commands, QStringLiteral("toggleGroupCommandsCard")));
    commands->addWidget(panel.commandCardToolbar());
    commands->addWidget(panel.commandFilterField());
    // The labels decide how many pickers there are, and the command list may be shorter. With
    // three labels and one stored command, segment 0 shows that command and segments 1 and 2 show
    // none; commands beyond the last label get no picker.
    for (qsizetype i = 0; i < toggles->labels.size(); ++i) {
        const std::optional<QString> current = i < toggles->selectCommandIds.size() ? toggles->selectCommandIds.at(i)
                                                                                    : std::nullopt;
        // The name holds the component id, the segment index and the current command, so it
        // differs between segments and changes with the command. For component "t1", segment 0
        // gives "tg_sel_t1_0_null" without a command and "tg_sel_t1_0_c5" with command "c5".
        const QString name = QStringLiteral("tg_sel_") + id + u'_' + QString::number(i) + u'_'
            + current.value_or(QStringLiteral("null"));
        // The index is copied into the handler, so each picker edits its own segment; a reference
        // to the loop variable would dangle once the loop ends. Both the shown number and the
        // index sent count from 0.
        commands->addWidget(commandListPicker(panel, QStringLiteral("Select segment ") + QString::number(i), name,
                                              current, [self, i](const std::optional<QString> &picked) {
                                                  if (self && self->config().edits)
                                                      setToggleGroupSelectCommand(self->editTarget(),
                                                                                  *self->config().edits, i, picked,
                                                                                  !picked);
                                              }));
    }
    return section;
}

} // namespace kelzo::layout
