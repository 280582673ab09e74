#include "core/layout/exec/templates/placeholder_resolution.h"

#include "core/common/error_text.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/http/curl_request.h"
#include "core/layout/model/layout_errors.h"

#include <QDateTime>

namespace kelzo::layout {

namespace {

std::optional<QString> trimmedParameter(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return value->trimmed();
}

// Custom values of a group member: the group's, the component's over them,
// then the selected value.
Json mergedCustomValues(const ButtonGroup &group, const Json &componentCustomValues,
                        const std::optional<Json> &selectedValue)
{
    Json values = group.customValueMappings.is_object() ? group.customValueMappings : Json::object();
    if (componentCustomValues.is_object())
        for (auto it = componentCustomValues.begin(); it != componentCustomValues.end(); ++it)
            values[it.key()] = it.value();
    if (selectedValue)
        values["selectedValue"] = *selectedValue;
    return values;
}

// Queues the command and hands its reply, or why it failed, to the callbacks.
// Its reply capture goes into the variables it was resolved with.
QCoro::Task<> queueAndReport(CommandExecutor &executor, const LayoutCommand &command, const QString &deviceAddress,
                             std::optional<qint64> port, VariableManager *variables, const ResultCallback &onError,
                             const ResultCallback &onResult, CommandContext context)
{
    try {
        if (!context.variables)
            context.variables = variables;
        const QString reply = co_await executor.queue(command, deviceAddress, port, std::move(context));
        if (onResult)
            onResult(reply);
    } catch (const std::exception &e) {
        if (onError)
            onError(errorText(e));
    }
}

} // namespace

QString commandPayloadText(const LayoutCommand &command)
{
    if (command.payloadString)
        return *command.payloadString;
    try {
        return LayoutCommand::hexToString(command.payload);
    } catch (const LayoutFormatError &) {
        return QString();
    }
}

bool layoutCommandFieldMayHavePlaceholders(const std::optional<QString> &field)
{
    return field && field->contains(QLatin1String("{{"));
}

std::optional<QString> resolveLayoutCommandTemplateField(const CommandTemplateResolver &resolver,
                                                         const std::optional<QString> &field,
                                                         const std::optional<ComponentIndexValues> &componentIndexValues,
                                                         const Json &customValues, const QList<IndexMapping> &mappings)
{
    if (!layoutCommandFieldMayHavePlaceholders(field))
        return field;
    return resolver.resolveTemplate(mappings, *field, customValues, componentIndexValues);
}

bool httpPayloadIsUrl(const LayoutCommand &command)
{
    if (command.protocol != Protocol::http || (command.httpAdvancedRequest && !command.httpAdvancedRequest->isEmpty()))
        return false;
    const HttpMethod method = command.httpMethod.value_or(HttpMethod::get);
    return method != HttpMethod::post && method != HttpMethod::put && method != HttpMethod::patch;
}

LayoutCommand applyLayoutCommandPlaceholderResolution(const LayoutCommand &command, const Json &customValues,
                                                      const QList<IndexMapping> &mappings, VariableManager *variables,
                                                      const std::optional<ComponentIndexValues> &componentIndexValues)
{
    const QString payloadText = commandPayloadText(command);
    const auto mac = trimmedParameter(command.wolMac());
    const auto bindAddress = trimmedParameter(command.wolBindAddress());
    const auto has = layoutCommandFieldMayHavePlaceholders;
    if (!has(command.target) && !has(command.httpAdvancedRequest) && !has(payloadText) && !has(mac)
        && !has(bindAddress))
        return command;

    const CommandTemplateResolver resolver(variables);
    const auto resolve = [&](const std::optional<QString> &field) {
        return resolveLayoutCommandTemplateField(resolver, field, componentIndexValues, customValues, mappings);
    };
    std::optional<QString> target;
    std::optional<QString> advanced;
    if (command.protocol == Protocol::http) {
        // Values go into a URL's path and query percent-encoded and into an
        // advanced request's parsed fields, so that none changes the host,
        // the path or the options of the request.
        const PlaceholderLookup lookup = lookupThroughResolver([&](const QString &text) {
            return resolver.resolveTemplate(mappings, text, customValues, componentIndexValues);
        });
        target = has(command.target) ? std::optional<QString>(fillUrlPlaceholders(*command.target, lookup)) : command.target;
        advanced = has(command.httpAdvancedRequest)
                       ? std::optional<QString>(fillAdvancedRequestPlaceholders(*command.httpAdvancedRequest, lookup))
                       : command.httpAdvancedRequest;
    } else {
        target = resolve(command.target);
        advanced = resolve(command.httpAdvancedRequest);
    }
    const auto newMac = resolve(mac);
    const auto newBind = resolve(bindAddress);
    std::optional<QString> payloadString = command.payloadString;
    if (!payloadText.isEmpty() && has(payloadText)) {
        if (httpPayloadIsUrl(command))
            payloadString = fillPlaceholders(payloadText, lookupThroughResolver([&](const QString &text) {
                return resolver.resolveTemplate(mappings, text, customValues, componentIndexValues);
            }), true);
        else
            payloadString = resolver.resolveTemplate(mappings, payloadText, customValues, componentIndexValues);
    }

    const bool payloadChanged = payloadString != command.payloadString;
    const bool parametersChanged = newMac != mac || newBind != bindAddress;
    if (target == command.target && advanced == command.httpAdvancedRequest && !payloadChanged && !parametersChanged)
        return command;

    LayoutCommand copy = command;
    copy.target = target;
    copy.httpAdvancedRequest = advanced;
    if (payloadChanged) {
        copy.payloadString = payloadString;
        copy.payload = LayoutCommand::stringToHex(payloadString.value_or(QString()));
    }
    if (parametersChanged)
        copy.parameters = parametersWithAddresses(command.parameters, newMac, newBind);
    return copy;
}

std::optional<Json> parametersWithAddresses(const std::optional<Json> &parameters, const std::optional<QString> &mac,
                                            const std::optional<QString> &bindAddress)
{
    Json result = parameters && parameters->is_object() ? *parameters : Json::object();
    const auto put = [&result](const char *key, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            result[key] = *value;
        else
            result.erase(key);
    };
    put("mac", mac);
    put("bindAddress", bindAddress);
    if (result.empty())
        return std::nullopt;
    return result;
}

ComponentIndexValues computeGroupComponentIndexValues(const QString &componentId, const ButtonGroup &group,
                                                      const std::optional<ComponentIndexValues> &stored)
{
    ComponentIndexValues values = stored.value_or(ComponentIndexValues());
    const qsizetype position = group.componentIds.indexOf(componentId);
    if (position < 0)
        return values;
    const bool grid = group.gridColumns && *group.gridColumns >= 1 && group.indexMappings.size() >= 2;
    const qint64 row = grid ? position / *group.gridColumns : 0;
    const qint64 column = grid ? position % *group.gridColumns : 0;
    for (qsizetype i = 0; i < group.indexMappings.size(); ++i) {
        const QString &name = group.indexMappings.at(i).indexName;
        if (values.contains(name))
            continue;
        values.insert(name, !grid ? position : i == 0 ? row : i == 1 ? column : position);
    }
    if (!values.contains(QStringLiteral("rowIndex")))
        values.insert(QStringLiteral("rowIndex"), row);
    if (!values.contains(QStringLiteral("colIndex")))
        values.insert(QStringLiteral("colIndex"), column);
    if (!values.contains(QStringLiteral("index")))
        values.insert(QStringLiteral("index"), position);
    return values;
}

QString groupChildTemplateString(const std::optional<LayoutCommand> &command, const QString &fallbackTemplate)
{
    if (!command)
        return fallbackTemplate;
    if (command->payloadString && !command->payloadString->isEmpty())
        return *command->payloadString;
    try {
        const QString decoded = LayoutCommand::hexToString(command->payload);
        if (!decoded.isEmpty())
            return decoded;
    } catch (const LayoutFormatError &) {
    }
    if (command->httpAdvancedRequest && !command->httpAdvancedRequest->isEmpty())
        return *command->httpAdvancedRequest;
    return fallbackTemplate;
}

QString resolveGroupTargetWithPlaceholders(const std::optional<QString> &commandTarget, const Json &componentCustomValues,
                                           const ComponentIndexValues &componentIndexValues,
                                           const QString &deviceAddress, const ButtonGroup &group,
                                           const std::optional<Json> &selectedValue, VariableManager *variables)
{
    const QString target = resolveGroupExecutionTarget(commandTarget, group.target, deviceAddress);
    if (target.isEmpty())
        return target;
    const Json custom = mergedCustomValues(group, componentCustomValues, selectedValue);
    return resolveLayoutCommandTemplateField(CommandTemplateResolver(variables), target, componentIndexValues, custom,
                                             group.indexMappings)
        .value_or(QString());
}

QString resolveGroupDropdownTemplateString(const Json &componentCustomValues,
                                           const ComponentIndexValues &componentIndexValues, const ButtonGroup &group,
                                           const Json &selectedValue, const QString &templateText,
                                           VariableManager *variables)
{
    const Json custom = mergedCustomValues(group, componentCustomValues, selectedValue);
    return CommandTemplateResolver(variables).resolveTemplate(group.indexMappings, templateText, custom,
                                                              componentIndexValues);
}

std::optional<LayoutCommand> buildGroupDropdownLayoutCommand(const QString &componentId, const QString &defaultName,
                                                             const ButtonGroup &group,
                                                             const std::optional<LayoutCommand> &componentCommand,
                                                             const QString &resolvedTemplate,
                                                             const QString &resolvedTarget, qint64 nowMs)
{
    const Protocol protocol = componentCommand ? componentCommand->protocol : group.protocol;
    if (resolvedTarget.isEmpty() && protocol != Protocol::remote && protocol != Protocol::wol)
        return std::nullopt;
    const bool toAdvanced = componentCommand
                            && (!componentCommand->payloadString || componentCommand->payloadString->isEmpty())
                            && componentCommand->httpAdvancedRequest && !componentCommand->httpAdvancedRequest->isEmpty()
                            && protocol == Protocol::http;
    CustomCommandOptions options;
    const LayoutCommand *own = componentCommand ? &*componentCommand : nullptr;
    options.httpMethod = own && own->httpMethod ? own->httpMethod : group.httpMethod;
    if (own) {
        options.httpHeaders = own->httpHeaders;
        options.httpCookies = own->httpCookies;
        options.reauthCommandId = own->reauthCommandId;
        options.reauthTriggerPattern = own->reauthTriggerPattern;
        options.telnetReadyPattern = own->telnetReadyPattern;
        options.telnetRequireReady = own->telnetRequireReady;
        options.requestTimeout = own->requestTimeout;
        options.parameters = own->parameters;
    }
    if (toAdvanced)
        options.httpAdvancedRequest = resolvedTemplate;
    options.connectionStrategy = own && own->connectionStrategy ? own->connectionStrategy : group.connectionStrategy;
    options.appendCrlf = own && own->appendCrlf ? own->appendCrlf : group.appendCrlf;
    options.udpFrame = own && own->udpFrame ? own->udpFrame : group.udpFrame;
    return LayoutCommand::custom(componentId + QStringLiteral("_resolved_") + QString::number(nowMs),
                                 own ? own->name : defaultName, protocol, toAdvanced ? QString() : resolvedTemplate,
                                 PayloadFormat::string, resolvedTarget, own && own->port ? own->port : group.port,
                                 options);
}

QCoro::Task<bool> queueGroupDropdownTemplateCommand(CommandExecutor &executor, GroupDropdownRequest request,
                                                    VariableManager *variables, ResultCallback onError,
                                                    ResultCallback onResult, CommandContext context)
{
    const QString resolvedTemplate =
        resolveGroupDropdownTemplateString(request.componentCustomValues, request.componentIndexValues, request.group,
                                           request.selectedValue, request.templateText, variables);
    const QString target = resolveGroupTargetWithPlaceholders(
        request.componentCommand ? request.componentCommand->target : std::nullopt, request.componentCustomValues,
        request.componentIndexValues, request.deviceAddress, request.group, request.selectedValue, variables);
    const auto command =
        buildGroupDropdownLayoutCommand(request.componentId, request.defaultName, request.group, request.componentCommand,
                                        resolvedTemplate, target, QDateTime::currentMSecsSinceEpoch());
    if (!command)
        co_return false;
    co_await queueAndReport(executor, *command, request.deviceAddress, std::nullopt, variables, onError, onResult,
                            std::move(context));
    co_return true;
}

LayoutCommand resolveLayoutCommandForSelectedValue(const LayoutCommand &command, const Json &selectedValue,
                                                   VariableManager *variables, const Json &customValues)
{
    Json custom = customValues.is_object() ? customValues : Json::object();
    custom["selectedValue"] = selectedValue;
    return applyLayoutCommandPlaceholderResolution(command, custom, {}, variables);
}

QCoro::Task<bool> queueStandaloneDropdownCommand(CommandExecutor &executor, LayoutCommand command,
                                                 Json componentCustomValues, QString deviceAddress, Json selectedValue,
                                                 VariableManager *variables, ResultCallback onError,
                                                 ResultCallback onResult, CommandContext context)
{
    const LayoutCommand resolved =
        resolveLayoutCommandForSelectedValue(command, selectedValue, variables, componentCustomValues);
    if (!resolved.hasExecutionTarget(deviceAddress))
        co_return false;
    co_await queueAndReport(executor, resolved, deviceAddress, resolved.port, variables, onError, onResult,
                            std::move(context));
    co_return true;
}

QString resolveLabelTemplatePreview(const ComponentIndexValues &componentIndexValues, const Json &customValues,
                                    const QList<IndexMapping> &mappings, const QString &labelTemplate)
{
    return CommandTemplateResolver().resolveTemplate(mappings, labelTemplate, customValues, componentIndexValues);
}

} // namespace kelzo::layout
