#pragma once

// The macro editor's top-level step list with its selection and expanded
// loop, kept right by every insert, move and removal; and the rules that read
// a step's kind from the fields it holds.
#include "core/layout/model/layout_macro.h"

#include <QList>
#include <optional>

namespace kelzo::layout {

class LayoutModel;

// The kinds the editor's add menu offers, in its order.
enum class StepType { command, wait, nestedMacro, forLoop, setVariable, pageJump };

// What a step is, read from its fields by the tiles' rules.
enum class MacroStepKind { tcpWaitFor, tcpSend, tcpCapture, tcpDelay, forLoop, setVariable, pageJump, wait, command,
                           nestedMacro, unset };

MacroStepKind macroStepKind(const MacroStep &step);
// A step that holds nothing of any kind yet: its edit starts with the chooser.
bool isEmptyMacroStep(const MacroStep &step);
// A copy that shares no map or body with the step.
MacroStep copyMacroStep(const MacroStep &step);

// The layout's first variable, else the macro's first, else none.
std::optional<QString> firstSetVariableDestId(const LayoutModel &layout, const QList<MacroVariable> &macroVariables);
MacroStep newStepOfType(StepType type, const LayoutModel &layout, const QList<MacroVariable> &macroVariables);

// The step's parameters without "target" and "port", then those two when
// given; none when nothing is left.
std::optional<Json> mergeCommandStepParams(const std::optional<Json> &parameters, std::optional<qint64> port,
                                           const std::optional<QString> &target);

class MacroStepList
{
public:
    QList<MacroStep> steps;
    std::optional<int> selectedStepIndex;
    std::optional<int> expandedForLoopIndex;

    int insertIndexForNewStep() const;
    void shiftIndexAfterInsert(int index);
    // Inserts after the selection (or at the end) and gives the index.
    int addStep(const MacroStep &step);
    // A tap: selects the step, or clears the selection when it was selected.
    void selectStep(int index);
    // A drop: dropIndex is counted in the list before the move.
    void moveStep(int oldIndex, int dropIndex);
    void removeStep(int index);
    void duplicateStep(int index);

    // The loop blocks. A body change writes a copy of the loop step with a
    // new body; the selection and the expanded loop stay as they are.
    void toggleForLoopExpanded(int index);
    void updateForLoopParams(int index, std::optional<qint64> count, std::optional<qint64> start,
                             std::optional<qint64> step, const std::optional<QString> &variableId);
    void addBodyStep(int index);
    // dropPosition is counted in the body before the move.
    void moveBodyStep(int index, int oldPosition, int dropPosition);
    void duplicateBodyStep(int index, int position);
    // A body left empty is no body.
    void removeBodyStep(int index, int position);
    void replaceBodyStep(int index, int position, const MacroStep &step);

private:
    bool isLoopAt(int index) const;
    QList<MacroStep> bodyAt(int index) const;
    void putBody(int index, const QList<MacroStep> &body);
};

} // namespace kelzo::layout
