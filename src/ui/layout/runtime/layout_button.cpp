#include "ui/layout/runtime/layout_button.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/variable_values.h"
#include "ui/layout/runtime/button_feedback.h"

#include <QDateTime>
#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>

namespace kelzo::layout {

namespace {

// The block a press logs is built only when asked for
// (QT_LOGGING_RULES="kelzo.layout.press.info=true"): a macro or an agent that
// presses hundreds of buttons would otherwise build and print it for each.
Q_LOGGING_CATEGORY(lcButtonPress, "kelzo.layout.press", QtWarningMsg)

QString buttonLogText(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

QString buttonLogText(const std::optional<qint64> &number)
{
    return number ? QString::number(*number) : QStringLiteral("null");
}

bool hasMacroId(const std::optional<QString> &id)
{
    return id && !id->trimmed().isEmpty();
}

qsizetype hexPayloadLength(const QString &hex)
{
    try {
        return LayoutCommand::hexStringToBytes(hex).size();
    } catch (const std::exception &) {
        return hex.size() / 2;
    }
}

Json customValuesOf(const LayoutButtonInputs &inputs)
{
    Json values = inputs.group && inputs.group->customValueMappings.is_object() ? inputs.group->customValueMappings
                                                                                 : Json::object();
    const Json &own = inputs.component.customValueMappings;
    if (own.is_object())
        for (auto it = own.begin(); it != own.end(); ++it)
            values[it.key()] = it.value();
    return values;
}

} // namespace

LayoutButton::LayoutButton(LayoutButtonInputs inputs, ControlRuntime runtime, QWidget *parent)
    : ButtonSurface(ButtonSurfaceLook::of(inputs.component), parent), m_inputs(std::move(inputs)),
      m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("layoutButton_") + m_inputs.component.id);
    setInteractive(!m_runtime.isEditMode);
    connect(this, &PressableControl::tapped, this, &LayoutButton::handlePress);
    m_binding.bind(m_inputs.variable, this, [this] { refreshLook(); });
    refreshLook();
}

void LayoutButton::setInputs(LayoutButtonInputs inputs)
{
    m_inputs = std::move(inputs);
    setObjectName(QStringLiteral("layoutButton_") + m_inputs.component.id);
    m_binding.bind(m_inputs.variable, this, [this] { refreshLook(); });
    refreshLook();
}

bool LayoutButton::isActive() const
{
    const auto &activeValue = m_inputs.component.activeValue;
    if (!activeValue || activeValue->isEmpty() || !m_inputs.variable)
        return false;
    return variableValueMatchesString(m_inputs.variable->value(), *activeValue, m_inputs.variable->type);
}

bool LayoutButton::isSelected() const
{
    if (!m_inputs.variableShowSelected || !m_inputs.variable || !m_inputs.selectionValue)
        return false;
    return variableValueMatchesString(m_inputs.variable->value(), *m_inputs.selectionValue, m_inputs.variable->type);
}

void LayoutButton::refreshLook()
{
    ButtonSurfaceLook look = ButtonSurfaceLook::of(m_inputs.component);
    look.isSelected = isSelected();
    look.isActive = isActive();
    setLook(std::move(look));
}

void LayoutButton::showOutcome(bool success)
{
    ButtonFeedback::showOutcome(this, m_runtime.showFeedbackBubbles, success);
}

ButtonPressPlan LayoutButton::planCommand(const LayoutButtonInputs &inputs, const QString &deviceIp,
                                          VariableManager *variables, qint64 nowMs)
{
    const ButtonComponent &component = inputs.component;
    const auto &group = inputs.group;
    const auto &command = inputs.command;
    const QString templateText = group && inputs.componentIndexValues
                                     ? groupChildTemplateString(command, group->commandTemplate)
                                     : QString();

    if (group && !templateText.isEmpty() && inputs.componentIndexValues) {
        const CommandTemplateResolver resolver(variables);
        const Json custom = customValuesOf(inputs);
        const QString resolvedTemplate =
            resolver.resolveTemplate(group->indexMappings, templateText, custom, inputs.componentIndexValues);
        const QString target = resolveGroupTargetWithPlaceholders(
            command ? command->target : std::nullopt, component.customValueMappings, *inputs.componentIndexValues,
            deviceIp, *group, std::nullopt, variables);
        auto oneOff = buildGroupDropdownLayoutCommand(component.id, QStringLiteral("Resolved Command"), *group,
                                                      command, resolvedTemplate, target, nowMs);
        if (!oneOff)
            return {std::nullopt,
                    QStringLiteral("LayoutButton: Cannot execute command - no target IP specified (group: %1)")
                        .arg(group->name)};
        // Beside a template sent as payload, the command's own advanced
        // request goes along, resolved for this member.
        const bool templateIsAdvanced = oneOff->httpAdvancedRequest.has_value();
        if (!templateIsAdvanced && command && command->httpAdvancedRequest) {
            oneOff->httpAdvancedRequest =
                command->httpAdvancedRequest->isEmpty()
                    ? *command->httpAdvancedRequest
                    : resolver.resolveTemplate(group->indexMappings, *command->httpAdvancedRequest, custom,
                                               inputs.componentIndexValues);
        }
        return {oneOff, QString()};
    }

    if (!command)
        return {std::nullopt, QString()};
    QList<IndexMapping> mappings;
    if (group) {
        mappings = group->indexMappings;
    } else if (inputs.componentIndexValues) {
        for (auto it = inputs.componentIndexValues->cbegin(); it != inputs.componentIndexValues->cend(); ++it) {
            IndexMapping mapping;
            mapping.placeholderName = it.key();
            mapping.indexName = it.key();
            mapping.indexValue = it.value();
            mappings << mapping;
        }
    }
    LayoutCommand resolved = applyLayoutCommandPlaceholderResolution(*command, customValuesOf(inputs), mappings,
                                                                     variables, inputs.componentIndexValues);
    if (!resolved.hasExecutionTarget(deviceIp))
        return {std::nullopt, QStringLiteral("LayoutButton: Cannot execute command \"%1\" - no target IP specified")
                                  .arg(resolved.name)};
    return {std::move(resolved), QString()};
}

QString LayoutButton::diagnosticBlock(const LayoutButtonInputs &inputs, const LayoutCommand &sent)
{
    const ButtonComponent &component = inputs.component;
    QStringList lines;
    lines << QStringLiteral("=== Button Press ===");
    lines << QStringLiteral("Button ID: %1 | Text: \"%2\" | X: %3")
                 .arg(component.id, component.text.value_or(QStringLiteral("N/A")), valueText(Json(component.x)));
    if (inputs.group) {
        const ButtonGroup &group = *inputs.group;
        lines << QStringLiteral("Group: %1 (%2)").arg(group.name, group.id);
        lines << QStringLiteral("Template: \"%1\"").arg(group.commandTemplate);
        lines << QStringLiteral("Group componentIds (%1 buttons):").arg(group.componentIds.size());
        for (int i = 0; i < group.componentIds.size(); ++i) {
            const QString &member = group.componentIds.at(i);
            lines << (member == component.id ? QStringLiteral("  [%1] >>> %2 (THIS BUTTON)").arg(i).arg(member)
                                             : QStringLiteral("  [%1]     %2 ").arg(i).arg(member));
        }
    }
    if (inputs.componentIndexValues && !inputs.componentIndexValues->isEmpty()) {
        QStringList entries;
        for (auto it = inputs.componentIndexValues->cbegin(); it != inputs.componentIndexValues->cend(); ++it)
            entries << it.key() + u'=' + QString::number(it.value());
        lines << QStringLiteral("Index values: ") + entries.join(QStringLiteral(", "));
    }
    lines << QStringLiteral("Command: %1 (Protocol.%2)").arg(sent.name, protocolName(sent.protocol));
    lines << QStringLiteral("Target: %1:%2")
                 .arg(buttonLogText(sent.target), sent.port ? QString::number(*sent.port) : QStringLiteral("default"));
    if (inputs.group) {
        lines << QStringLiteral("Group Port: ") + buttonLogText(inputs.group->port);
        lines << QStringLiteral("Command Port: ") + buttonLogText(inputs.command ? inputs.command->port : std::nullopt);
        lines << QStringLiteral("Device Port: null");
        lines << QStringLiteral("Final Port: ") + buttonLogText(sent.port);
    }
    lines << QStringLiteral("Connection Strategy: ")
                 + (sent.connectionStrategy ? connectionStrategyName(*sent.connectionStrategy)
                                            : QStringLiteral("default (persistent)"));
    lines << QStringLiteral("Reauth: reauthCommandId=%1, reauthTriggerPattern=%2, telnetReadyPattern=%3")
                 .arg(buttonLogText(sent.reauthCommandId), buttonLogText(sent.reauthTriggerPattern), buttonLogText(sent.telnetReadyPattern));
    if (sent.payloadFormat == PayloadFormat::string && sent.payloadString)
        lines << QStringLiteral("Payload: %1 chars").arg(sent.payloadString->size());
    else
        lines << QStringLiteral("Payload (hex): %1 bytes").arg(hexPayloadLength(sent.payload));
    return lines.join(u'\n');
}

void LayoutButton::handlePress()
{
    if (m_runtime.isEditMode)
        return;
    // The variable first, also when nothing else follows.
    if (m_inputs.variable && m_inputs.selectionValue) {
        m_inputs.variable->setValue(Json(*m_inputs.selectionValue));
        refreshLook();
    }
    const auto &macroId = m_inputs.component.macroId;
    // A group member without a command of its own sends the group's template.
    const bool groupTemplate = m_inputs.group && m_inputs.componentIndexValues
                               && !m_inputs.group->commandTemplate.isEmpty();
    if (!hasMacroId(macroId) && !m_inputs.command && !groupTemplate) {
        showOutcome(false);
        return;
    }
    if (hasMacroId(macroId) && m_runtime.macroEngine) {
        detach(runMacro(*macroId), QStringLiteral("Layout button macro"));
        return;
    }
    ButtonPressPlan plan =
        planCommand(m_inputs, m_runtime.deviceIp, m_runtime.variables, QDateTime::currentMSecsSinceEpoch());
    if (!plan.command) {
        if (!plan.refusal.isEmpty())
            qInfo().noquote() << plan.refusal;
        showOutcome(false);
        return;
    }
    qCInfo(lcButtonPress).noquote() << diagnosticBlock(m_inputs, *plan.command);
    detach(sendCommand(std::move(*plan.command)), QStringLiteral("Layout button command"));
}

QCoro::Task<> LayoutButton::runMacro(QString macroId)
{
    QPointer<LayoutButton> self(this);
    const QString logPrefix = QStringLiteral("Error executing macro: ");
    const bool success = co_await runControlMacro(m_runtime, macroId, logPrefix);
    // A macro that reports failure shows as one.
    if (self)
        self->showOutcome(success);
}

QCoro::Task<> LayoutButton::sendCommand(LayoutCommand command)
{
    QPointer<LayoutButton> self(this);
    const std::optional<qint64> noPort;
    const QString logPrefix = QStringLiteral("Error executing command: ");
    const bool success = co_await queueControlCommand(m_runtime, std::move(command), noPort, logPrefix);
    if (self)
        self->showOutcome(success);
}

} // namespace kelzo::layout
