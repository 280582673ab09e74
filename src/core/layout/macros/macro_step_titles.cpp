#include "core/layout/macros/macro_step_titles.h"

#include "core/common/json_read.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"

namespace kelzo::layout {

namespace {

QString valueOrOne(const Json &value)
{
    return value.is_null() ? QStringLiteral("1") : valueText(value);
}

// "host", then ":port" when a port is given.
QString endpointText(const Json &parameters, const QString &prefix)
{
    const bool hasTarget = json::hasValue(parameters, "target");
    const bool hasPort = json::hasValue(parameters, "port");
    if (!hasTarget && !hasPort)
        return QString();
    QString text = prefix + json::memberText(parameters, "target");
    if (hasPort)
        text += u':' + json::memberText(parameters, "port");
    return text;
}

} // namespace

QString MacroStepTitles::setVariableScopeLabel(const std::optional<QString> &id) const
{
    if (!id || id->isEmpty())
        return QStringLiteral("?");
    for (const auto &variable : m_layout.variables)
        if (variable->id == *id)
            return QStringLiteral("layout:") + variable->name;
    for (const MacroVariable &variable : m_macroVariables)
        if (variable.id == *id)
            return QStringLiteral("macro:") + variable.name;
    return *id;
}

QString MacroStepTitles::setVariableStepTitle(const MacroStep &step) const
{
    const QString destination = setVariableScopeLabel(step.setVariableId);
    const QString operation = step.setVariableOperation.value_or(QStringLiteral("set")).toLower();
    if (operation == QStringLiteral("copy"))
        return QStringLiteral("Copy ") + setVariableScopeLabel(step.setVariableSourceId) + QStringLiteral(" → ")
               + destination;
    if (operation == QStringLiteral("increment"))
        return QStringLiteral("Set ") + destination + QStringLiteral(" += ") + valueOrOne(step.setVariableValue);
    if (operation == QStringLiteral("decrement"))
        return QStringLiteral("Set ") + destination + QStringLiteral(" -= ") + valueOrOne(step.setVariableValue);
    return QStringLiteral("Set ") + destination + QStringLiteral(" = ") + valueText(step.setVariableValue);
}

QString MacroStepTitles::commandName(const QString &id) const
{
    for (const LayoutCommand &command : m_layout.commands)
        if (command.id == id)
            return command.name;
    return QString();
}

QString MacroStepTitles::title(const MacroStep &step) const
{
    const Json parameters = step.parameters.value_or(Json::object());
    switch (macroStepKind(step)) {
    case MacroStepKind::tcpWaitFor: {
        const QString pattern = json::memberText(parameters, "pattern");
        return QStringLiteral("TCP wait: ") + (json::has(parameters, "pattern") ? pattern : QStringLiteral("(pattern)"));
    }
    case MacroStepKind::tcpSend: {
        if (step.commandId && !step.commandId->isEmpty()) {
            const QString name = commandName(*step.commandId);
            return QStringLiteral("TCP send: ") + (name.isNull() ? *step.commandId : name);
        }
        return QStringLiteral("TCP send: ")
               + (json::has(parameters, "payload") ? json::memberText(parameters, "payload") : QStringLiteral("(payload)"));
    }
    case MacroStepKind::tcpCapture: {
        QString label = QStringLiteral("?");
        if (json::hasValue(parameters, "captureVariableId")) {
            label = json::memberText(parameters, "captureVariableId");
            for (const auto &variable : m_layout.variables)
                if (variable->id == label) {
                    label = variable->name;
                    break;
                }
        }
        return QStringLiteral("TCP capture → ") + label;
    }
    case MacroStepKind::tcpDelay:
        return QStringLiteral("TCP delay %1ms").arg(step.delayMs.value_or(0));
    case MacroStepKind::setVariable:
        return setVariableStepTitle(step);
    case MacroStepKind::pageJump: {
        QString label = step.targetPageId.value_or(QStringLiteral("?"));
        for (const PagePtr &page : m_layout.pages)
            if (step.targetPageId && page->id == *step.targetPageId) {
                label = page->name;
                break;
            }
        return QStringLiteral("Go to page: ") + label;
    }
    case MacroStepKind::wait:
        return QStringLiteral("Wait %1ms").arg(*step.delayMs);
    case MacroStepKind::command: {
        const QString name = commandName(*step.commandId);
        return name.isNull() ? QStringLiteral("Select Command") : name;
    }
    case MacroStepKind::nestedMacro:
        for (const LayoutMacro &macro : m_layout.macros)
            if (macro.id == *step.macroId)
                return QStringLiteral("Run Macro: ") + macro.name;
        return QStringLiteral("Run Macro: (select macro)");
    case MacroStepKind::forLoop:
    case MacroStepKind::unset:
        break;
    }
    return QStringLiteral("Select Command");
}

QString MacroStepTitles::subtitle(const MacroStep &step) const
{
    const Json parameters = step.parameters.value_or(Json::object());
    switch (macroStepKind(step)) {
    case MacroStepKind::tcpWaitFor:
        return json::hasValue(parameters, "target") ? endpointText(parameters, QString()) : QString();
    case MacroStepKind::command:
        return endpointText(parameters, QStringLiteral("Override: "));
    default:
        return QString();
    }
}

QString MacroStepTitles::iconName(MacroStepKind kind)
{
    switch (kind) {
    case MacroStepKind::tcpWaitFor: return QStringLiteral("terminal");
    case MacroStepKind::tcpSend: return QStringLiteral("send");
    case MacroStepKind::tcpCapture: return QStringLiteral("content_paste");
    case MacroStepKind::tcpDelay: return QStringLiteral("hourglass_empty");
    case MacroStepKind::setVariable: return QStringLiteral("tune");
    case MacroStepKind::pageJump: return QStringLiteral("open_in_new");
    case MacroStepKind::wait: return QStringLiteral("timer");
    case MacroStepKind::nestedMacro: return QStringLiteral("account_tree");
    case MacroStepKind::forLoop: return QStringLiteral("loop");
    case MacroStepKind::command:
    case MacroStepKind::unset: break;
    }
    return QStringLiteral("play_arrow");
}

QString MacroStepTitles::macroName(const QString &id) const
{
    for (const LayoutMacro &macro : m_layout.macros)
        if (macro.id == id)
            return macro.name;
    return QString();
}

QString MacroStepTitles::loopHeaderTitle(const MacroStep &loop) const
{
    const QString label = loop.loopVariableId ? setVariableScopeLabel(loop.loopVariableId) : QStringLiteral("?");
    return QStringLiteral("For loop: %1 times (%2)").arg(loop.loopCount.value_or(0)).arg(label);
}

QString MacroStepTitles::loopHeaderSubtitle(const MacroStep &loop)
{
    return QStringLiteral("%1 step(s) — click to select; chevron expands body")
        .arg(loop.bodySteps ? loop.bodySteps->size() : 0);
}

QString MacroStepTitles::bodyTileTitle(const MacroStep &step) const
{
    return bodyTitle(step, macroStepKind(step), false);
}

QString MacroStepTitles::bodyRowTitle(const MacroStep &step) const
{
    MacroStepKind kind = macroStepKind(step);
    if (!step.isTcpDialogStep() && step.delayMs.value_or(0) > 0 && !step.commandId && !step.macroId)
        kind = MacroStepKind::wait;
    return bodyTitle(step, kind, true);
}

QString MacroStepTitles::bodyTitle(const MacroStep &step, MacroStepKind kind, bool row) const
{
    switch (kind) {
    case MacroStepKind::tcpWaitFor: {
        const Json parameters = step.parameters.value_or(Json::object());
        return QStringLiteral("TCP wait: ")
               + (json::has(parameters, "pattern") ? json::memberText(parameters, "pattern") : QStringLiteral("?"));
    }
    case MacroStepKind::tcpSend:
        return !row && step.commandId ? QStringLiteral("TCP send (cmd)") : QStringLiteral("TCP send");
    case MacroStepKind::tcpCapture:
        return QStringLiteral("TCP capture");
    case MacroStepKind::tcpDelay:
        return QStringLiteral("TCP delay %1ms").arg(step.delayMs.value_or(0));
    case MacroStepKind::forLoop:
        return QStringLiteral("For loop: %1 times").arg(step.loopCount.value_or(0));
    case MacroStepKind::setVariable:
        return setVariableStepTitle(step);
    case MacroStepKind::pageJump:
        return title(step);
    case MacroStepKind::wait:
        return QStringLiteral("Wait %1ms").arg(step.delayMs.value_or(0));
    case MacroStepKind::command: {
        const QString name = commandName(*step.commandId);
        if (row)
            return name.isNull() ? QStringLiteral("Command") : QStringLiteral("Command: ") + name;
        return name.isNull() ? QStringLiteral("Select command") : name;
    }
    case MacroStepKind::nestedMacro: {
        const QString name = macroName(*step.macroId);
        return name.isNull() ? QStringLiteral("Macro") : QStringLiteral("Macro: ") + name;
    }
    case MacroStepKind::unset:
        break;
    }
    return row ? QStringLiteral("Select step") : QStringLiteral("Select command");
}

} // namespace kelzo::layout
