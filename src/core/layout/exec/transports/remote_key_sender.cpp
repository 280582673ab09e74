#include "core/layout/exec/transports/remote_key_sender.h"

#include "core/remotes/hub/remote_membership.h"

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
    // A set that already was in the asked state counts as skipped, not sent.
    int sent = 0, skipped = 0, failed = 0;
    for (const RemoteMemberResult &r : results)
        (r.skipped ? skipped : r.ok ? sent : failed)++;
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

} // namespace kelzo::layout
