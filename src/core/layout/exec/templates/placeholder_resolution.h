#pragma once

// Resolution of a runtime control's command before it is queued: group index
// values, custom values and layout variables go into a copy; the stored
// command is never changed. Also the one-off commands of grouped and
// standalone dropdowns.
#include "core/layout/exec/templates/template_resolver.h"
#include "core/layout/exec/transports/command_transport.h"
#include "core/layout/model/button_group.h"
#include "core/layout/model/layout_command.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace kelzo::layout {

class CommandExecutor;
class VariableManager;

// The payload text of a command: payloadString, else its hex payload decoded
// (empty when that does not decode).
QString commandPayloadText(const LayoutCommand &command);

bool layoutCommandFieldMayHavePlaceholders(const std::optional<QString> &field);

// The command's parameters with "mac" and "bindAddress" set to the given
// values (an absent or empty value removes its key); absent when nothing is left.
std::optional<Json> parametersWithAddresses(const std::optional<Json> &parameters, const std::optional<QString> &mac,
                                            const std::optional<QString> &bindAddress);

std::optional<QString> resolveLayoutCommandTemplateField(const CommandTemplateResolver &resolver,
                                                         const std::optional<QString> &field,
                                                         const std::optional<ComponentIndexValues> &componentIndexValues,
                                                         const Json &customValues,
                                                         const QList<IndexMapping> &mappings);

// Whether a command's payload is the path and query of its URL: a regular
// HTTP command whose method sends no body. Values placed there are
// percent-encoded so each stays one segment or query value; a body keeps
// its values as they are.
bool httpPayloadIsUrl(const LayoutCommand &command);

// The command itself when nothing changes, else a resolved copy.
LayoutCommand applyLayoutCommandPlaceholderResolution(
    const LayoutCommand &command, const Json &customValues, const QList<IndexMapping> &mappings,
    VariableManager *variables, const std::optional<ComponentIndexValues> &componentIndexValues = std::nullopt);

ComponentIndexValues computeGroupComponentIndexValues(const QString &componentId, const ButtonGroup &group,
                                                      const std::optional<ComponentIndexValues> &stored);

QString groupChildTemplateString(const std::optional<LayoutCommand> &command, const QString &fallbackTemplate);

QString resolveGroupTargetWithPlaceholders(const std::optional<QString> &commandTarget, const Json &componentCustomValues,
                                           const ComponentIndexValues &componentIndexValues,
                                           const QString &deviceAddress, const ButtonGroup &group,
                                           const std::optional<Json> &selectedValue, VariableManager *variables);

QString resolveGroupDropdownTemplateString(const Json &componentCustomValues,
                                           const ComponentIndexValues &componentIndexValues, const ButtonGroup &group,
                                           const Json &selectedValue, const QString &templateText,
                                           VariableManager *variables);

// nowMs stamps the one-off id; none when there is no target to send to.
std::optional<LayoutCommand> buildGroupDropdownLayoutCommand(const QString &componentId, const QString &defaultName,
                                                             const ButtonGroup &group,
                                                             const std::optional<LayoutCommand> &componentCommand,
                                                             const QString &resolvedTemplate,
                                                             const QString &resolvedTarget, qint64 nowMs);

using ResultCallback = std::function<void(const QString &)>;

struct GroupDropdownRequest
{
    Json componentCustomValues = Json::object();
    QString componentId;
    ComponentIndexValues componentIndexValues;
    QString defaultName;
    QString deviceAddress;
    ButtonGroup group;
    std::optional<LayoutCommand> componentCommand;
    Json selectedValue;
    QString templateText;
};

// False when there was nothing to send; queueing errors go to onError. The
// queued command carries `context` (its variables are `variables` when it
// names none).
QCoro::Task<bool> queueGroupDropdownTemplateCommand(CommandExecutor &executor, GroupDropdownRequest request,
                                                    VariableManager *variables, ResultCallback onError,
                                                    ResultCallback onResult, CommandContext context = {});

LayoutCommand resolveLayoutCommandForSelectedValue(const LayoutCommand &command, const Json &selectedValue,
                                                   VariableManager *variables, const Json &customValues);

QCoro::Task<bool> queueStandaloneDropdownCommand(CommandExecutor &executor, LayoutCommand command,
                                                 Json componentCustomValues, QString deviceAddress,
                                                 Json selectedValue, VariableManager *variables,
                                                 ResultCallback onError, ResultCallback onResult,
                                                 CommandContext context = {});

// Index and custom placeholders only; "{{var:...}}" forms stay.
QString resolveLabelTemplatePreview(const ComponentIndexValues &componentIndexValues, const Json &customValues,
                                    const QList<IndexMapping> &mappings, const QString &labelTemplate);

} // namespace kelzo::layout
