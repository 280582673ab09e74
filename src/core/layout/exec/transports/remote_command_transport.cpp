#include "core/layout/exec/transports/remote_command_transport.h"

#include "core/data/device_data.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/transports/remote_key_sender.h"
#include "core/layout/model/layout_json.h"
#include "core/remotes/hub/remote_hub_store.h"

namespace kelzo::layout {

namespace {

// An integer parameter: an integer as it is, or text holding a decimal integer.
std::optional<qint64> integerParameter(const Json &parameters, const char *key)
{
    const auto it = parameters.find(key);
    if (it == parameters.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_string())
        return integerFromText(QString::fromStdString(it->get<std::string>()));
    return std::nullopt;
}

QString parameterAsText(const Json &parameters, const char *key)
{
    const auto it = parameters.find(key);
    if (it == parameters.end() || it->is_null())
        return QString();
    return valueText(*it);
}

} // namespace

QCoro::Task<CommandResponse> RemoteKeyTransport::send(CommandRequest request)
{
    const LayoutCommand &command = request.command;
    const Json parameters = command.parameters && command.parameters->is_object() ? *command.parameters : Json::object();
    const auto key = parseRemoteKey(parameterAsText(parameters, "remoteKey"));
    if (!key)
        throw CommandError(QStringLiteral("Remote command \"%1\": missing or invalid remoteKey").arg(command.name));
    const RemoteScope scope =
        parameterAsText(parameters, "scope") == QLatin1String("all") ? RemoteScope::all : RemoteScope::one;
    const auto memberId = integerParameter(parameters, "memberId");
    auto hubId = integerParameter(parameters, "hubId");

    const auto findRecord = [this](qint64 id) -> std::optional<DeviceItem> {
        if (!m_devices)
            return std::nullopt;
        for (const DeviceItem &record : std::as_const(m_devices->allDevices))
            if (record.id.isSet() && record.id.get() == id)
                return record;
        return std::nullopt;
    };
    if (!hubId && request.context.layoutDeviceId) {
        if (const auto layoutDevice = findRecord(*request.context.layoutDeviceId))
            hubId = hub::RemoteHubStore::readLayoutRemoteHubId(*layoutDevice);
    }
    if (!hubId)
        throw CommandError(QStringLiteral("Remote command \"%1\": no hubId (set layout Remote Hub or parameters.hubId)")
                               .arg(command.name));
    const auto hub = findRecord(*hubId);
    if (!hub || !isRemoteHub(*hub))
        throw CommandError(QStringLiteral("Remote command \"%1\": hub %2 not found").arg(command.name).arg(*hubId));
    if (!m_sender)
        throw CommandError(QStringLiteral("Remote command \"%1\": remote keys cannot be sent yet (no remote hub service)")
                               .arg(command.name));

    const RemoteSendAggregateResult result = co_await m_sender->sendToHub(*hub, *key, memberId, scope);
    if (result.allOk())
        co_return CommandResponse{result.summaryLine(), std::nullopt, std::nullopt};
    QString message = result.summaryLine();
    QStringList failures;
    for (const RemoteMemberResult &member : result.results)
        if (!member.ok)
            failures << member.label + QStringLiteral(": ") + member.error;
    if (!failures.isEmpty())
        message += QStringLiteral(" — ") + failures.join(QStringLiteral("; "));
    throw CommandError(message);
}

} // namespace kelzo::layout
