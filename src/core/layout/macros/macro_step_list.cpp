#include "core/layout/macros/macro_step_list.h"

#include "core/layout/model/layout_model.h"

namespace kelzo::layout {

MacroStepKind macroStepKind(const MacroStep &step)
{
    if (step.isTcpWaitFor())
        return MacroStepKind::tcpWaitFor;
    if (step.isTcpSend())
        return MacroStepKind::tcpSend;
    if (step.isTcpCapture())
        return MacroStepKind::tcpCapture;
    if (step.isTcpDelay())
        return MacroStepKind::tcpDelay;
    if (step.loopType == QStringLiteral("for"))
        return MacroStepKind::forLoop;
    if (step.setVariableId && (step.setVariableOperation || !step.setVariableId->isEmpty()))
        return MacroStepKind::setVariable;
    if (step.stepType == QStringLiteral("pageJump"))
        return MacroStepKind::pageJump;
    if (step.delayMs.value_or(0) >= 1 && !step.commandId && !step.macroId)
        return MacroStepKind::wait;
    if (step.commandId && !step.commandId->isEmpty())
        return MacroStepKind::command;
    if (step.macroId && !step.macroId->isEmpty())
        return MacroStepKind::nestedMacro;
    return MacroStepKind::unset;
}

bool isEmptyMacroStep(const MacroStep &step)
{
    return !step.commandId && !step.macroId && step.delayMs.value_or(0) <= 0
           && !(step.setVariableId && step.setVariableOperation) && step.loopType != QStringLiteral("for")
           && step.stepType != QStringLiteral("pageJump") && !step.isTcpDialogStep();
}

MacroStep copyMacroStep(const MacroStep &step)
{
    // Every member is a value: the maps and the body are copied whole, the
    // bindings come along as equal values.
    return step;
}

std::optional<QString> firstSetVariableDestId(const LayoutModel &layout, const QList<MacroVariable> &macroVariables)
{
    if (!layout.variables.isEmpty())
        return layout.variables.first()->id;
    if (!macroVariables.isEmpty())
        return macroVariables.first().id;
    return std::nullopt;
}

MacroStep newStepOfType(StepType type, const LayoutModel &layout, const QList<MacroVariable> &macroVariables)
{
    MacroStep step;
    switch (type) {
    case StepType::command:
        break;
    case StepType::wait:
        step.delayMs = 1000;
        break;
    case StepType::nestedMacro:
        step.macroId = QString();
        break;
    case StepType::forLoop:
        step.loopType = QStringLiteral("for");
        if (!macroVariables.isEmpty())
            step.loopVariableId = macroVariables.first().id;
        step.loopCount = 8;
        step.loopStart = 0;
        step.loopStep = 1;
        step.bodySteps = QList<MacroStep>();
        break;
    case StepType::setVariable:
        step.setVariableId = firstSetVariableDestId(layout, macroVariables);
        step.setVariableOperation = QStringLiteral("set");
        step.setVariableValue = 1;
        break;
    case StepType::pageJump:
        step.stepType = QStringLiteral("pageJump");
        if (!layout.pages.isEmpty())
            step.targetPageId = layout.pages.first()->id;
        break;
    }
    return step;
}

std::optional<Json> mergeCommandStepParams(const std::optional<Json> &parameters, std::optional<qint64> port,
                                           const std::optional<QString> &target)
{
    Json merged = Json::object();
    if (parameters && parameters->is_object())
        for (auto it = parameters->begin(); it != parameters->end(); ++it)
            if (it.key() != "target" && it.key() != "port")
                merged[it.key()] = it.value();
    if (target)
        merged["target"] = *target;
    if (port)
        merged["port"] = *port;
    if (merged.empty())
        return std::nullopt;
    return merged;
}

int MacroStepList::insertIndexForNewStep() const
{
    if (selectedStepIndex && *selectedStepIndex >= 0 && *selectedStepIndex < steps.size())
        return *selectedStepIndex + 1;
    return int(steps.size());
}

void MacroStepList::shiftIndexAfterInsert(int index)
{
    for (std::optional<int> *held : {&expandedForLoopIndex, &selectedStepIndex})
        if (*held && **held >= index)
            ++**held;
}

int MacroStepList::addStep(const MacroStep &step)
{
    const int index = insertIndexForNewStep();
    steps.insert(index, step);
    shiftIndexAfterInsert(index);
    return index;
}

void MacroStepList::selectStep(int index)
{
    if (selectedStepIndex == index)
        selectedStepIndex.reset();
    else
        selectedStepIndex = index;
}

void MacroStepList::moveStep(int oldIndex, int dropIndex)
{
    if (oldIndex < 0 || oldIndex >= steps.size())
        return;
    int to = oldIndex < dropIndex ? dropIndex - 1 : dropIndex;
    to = std::clamp(to, 0, int(steps.size()) - 1);
    if (to == oldIndex)
        return;
    steps.move(oldIndex, to);
    for (std::optional<int> *held : {&expandedForLoopIndex, &selectedStepIndex}) {
        if (!*held)
            continue;
        int &value = **held;
        if (value == oldIndex)
            value = to;
        else if (oldIndex < to && value > oldIndex && value <= to)
            --value;
        else if (to < oldIndex && value >= to && value < oldIndex)
            ++value;
    }
}

void MacroStepList::removeStep(int index)
{
    if (index < 0 || index >= steps.size())
        return;
    steps.removeAt(index);
    for (std::optional<int> *held : {&expandedForLoopIndex, &selectedStepIndex}) {
        if (*held == index)
            held->reset();
        else if (*held && **held > index)
            --**held;
    }
}

void MacroStepList::duplicateStep(int index)
{
    if (index < 0 || index >= steps.size())
        return;
    steps.insert(index + 1, copyMacroStep(steps.at(index)));
    shiftIndexAfterInsert(index + 1);
}

bool MacroStepList::isLoopAt(int index) const
{
    return index >= 0 && index < steps.size() && steps.at(index).loopType == QStringLiteral("for");
}

QList<MacroStep> MacroStepList::bodyAt(int index) const
{
    return steps.at(index).bodySteps.value_or(QList<MacroStep>());
}

void MacroStepList::putBody(int index, const QList<MacroStep> &body)
{
    if (!body.isEmpty()) {
        steps[index] = steps.at(index).copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, body);
        return;
    }
    MacroStep loop = steps.at(index).copyWith();
    loop.bodySteps.reset();
    steps[index] = loop;
}

void MacroStepList::toggleForLoopExpanded(int index)
{
    if (expandedForLoopIndex == index)
        expandedForLoopIndex.reset();
    else
        expandedForLoopIndex = index;
}

void MacroStepList::updateForLoopParams(int index, std::optional<qint64> count, std::optional<qint64> start,
                                        std::optional<qint64> step, const std::optional<QString> &variableId)
{
    if (!isLoopAt(index))
        return;
    steps[index] = steps.at(index).copyWith(variableId, count, start, step);
}

void MacroStepList::addBodyStep(int index)
{
    if (!isLoopAt(index))
        return;
    QList<MacroStep> body = bodyAt(index);
    body.append(MacroStep());
    putBody(index, body);
}

void MacroStepList::moveBodyStep(int index, int oldPosition, int dropPosition)
{
    if (!isLoopAt(index))
        return;
    QList<MacroStep> body = bodyAt(index);
    if (oldPosition < 0 || oldPosition >= body.size())
        return;
    const int to = std::clamp(dropPosition > oldPosition ? dropPosition - 1 : dropPosition, 0, int(body.size()) - 1);
    if (to == oldPosition)
        return;
    body.move(oldPosition, to);
    putBody(index, body);
}

void MacroStepList::duplicateBodyStep(int index, int position)
{
    if (!isLoopAt(index))
        return;
    QList<MacroStep> body = bodyAt(index);
    if (position < 0 || position >= body.size())
        return;
    body.insert(position + 1, copyMacroStep(body.at(position)));
    putBody(index, body);
}

void MacroStepList::removeBodyStep(int index, int position)
{
    if (!isLoopAt(index))
        return;
    QList<MacroStep> body = bodyAt(index);
    if (position < 0 || position >= body.size())
        return;
    body.removeAt(position);
    putBody(index, body);
}

void MacroStepList::replaceBodyStep(int index, int position, const MacroStep &step)
{
    if (!isLoopAt(index))
        return;
    QList<MacroStep> body = bodyAt(index);
    if (position < 0 || position >= body.size())
        return;
    body[position] = step;
    putBody(index, body);
}

} // namespace kelzo::layout
