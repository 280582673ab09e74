#include "core/layout/exec/transports/remote_key_sender.h"

#include "core/data/remote_membership.h"
#include "core/common/json.h"

namespace kelzo::layout {

bool RemoteSendAggregateResult::allOk() const
{
    if (results.isEmpty())
        return false;
    return std::all_of(results.begin(), results.end(), [](const RemoteMemberResult &r) { return r.ok; });
}

QString RemoteSendAggregateResult::summaryLine() const
{
    if (results.isEmpty())
        return QStringLiteral("No remotes to send to");
    int sent = 0, skipped = 0, failed = 0;
    for (const RemoteMemberResult &r : results)
        (r.ok ? sent : r.skipped ? skipped : failed)++;
    if (skipped == 0 && failed == 0)
        return QStringLiteral("Sent to %1 remote(s)").arg(sent);
    QStringList parts;
    if (sent)
        parts << QStringLiteral("Sent to %1").arg(sent);
    if (skipped)
        parts << QStringLiteral("skipped %1").arg(skipped);
    if (failed)
        parts << QStringLiteral("failed %1").arg(failed);
    return parts.join(QStringLiteral(", "));
}

bool isRemoteHub(const DeviceItem &record)
{
    return record.kvId.isSet() && RemoteMembership::isHubKind(record.kvId.get());
}

std::optional<qint64> readLayoutRemoteHubId(const DeviceItem &record)
{
    if (!record.data.isSet())
        return std::nullopt;
    Json data;
    try {
        data = parseJson(record.data.get().toUtf8());
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!data.is_object() || !data.contains("layout") || !data["layout"].is_object())
        return std::nullopt;
    const Json &value = data["layout"].value("remoteHubId", Json());
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return qint64(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

} // namespace kelzo::layout
