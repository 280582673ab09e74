/*
 * Delivers a remote key to hub members through the controller pool and gathers one outcome per
 * member. A hub command is first narrowed to all members or a single one, then handed to a small
 * group of workers that share a cursor over the list. An exception from one member's send becomes
 * that member's result, so the others still get their key. The aggregate then derives its counts
 * and summary text from those results.
 */
#include "core/remotes/hub/remote_send_service.h"

#include "core/common/error_text.h"
#include "core/data/device_data.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/remote_error.h"

#include <QStringList>
#include <vector>

namespace kelzo::hub {

int RemoteSendAggregateResult::sentCount() const
{
    // The three counts never overlap: skipped wins over ok, so a set already in the asked state
    // counts as skipped and not as sent.
    return int(std::count_if(results.begin(), results.end(), [](const auto &r) { return r.ok && !r.skipped; }));
}

int RemoteSendAggregateResult::skippedCount() const
{
    return int(std::count_if(results.begin(), results.end(), [](const auto &r) { return r.skipped; }));
}

int RemoteSendAggregateResult::failCount() const
{
    return int(std::count_if(results.begin(), results.end(), [](const auto &r) { return !r.ok && !r.skipped; }));
}

bool RemoteSendAggregateResult::allOk() const
{
    // An offline member is skipped without ok, so this can be false while failCount() is 0. An
    // empty result list is not a success either.
    return !results.isEmpty() && std::all_of(results.begin(), results.end(), [](const auto &r) { return r.ok; });
}

QString RemoteSendAggregateResult::summaryLine() const
{
    if (results.isEmpty())
        return QStringLiteral("No remotes to send to");
    const int sent = sentCount(), skipped = skippedCount(), failed = failCount();
    // Nothing skipped or failed means every result was sent, so the list size is the sent count.
    if (skipped == 0 && failed == 0)
        return QStringLiteral("Sent to %1 remote(s)").arg(results.size());
    QStringList parts;
    if (sent > 0)
        parts << QStringLiteral("Sent to %1").arg(sent);
    if (skipped > 0)
        parts << QStringLiteral("skipped %1").arg(skipped);
    if (failed > 0)
        parts << QStringLiteral("failed %1").arg(failed);
    // Parts that are zero are left out: two sent and one offline gives "Sent to 2, skipped 1".
    return parts.join(QStringLiteral(", "));
}

// At least one worker is needed; with zero, sendToMembers would return default outcomes without
// sending anything.
RemoteSendService::RemoteSendService(DeviceData &devices, RemoteControllerPool &pool, int concurrency)
    : m_devices(devices), m_pool(pool), m_concurrency(std::max(1, concurrency))
{
}

RemoteSendScope RemoteSendService::parseScope(const QString &text)
{
    // Only the exact text "all" widens the scope; any other text, an empty one included, means a
    // single member.
    return text == QLatin1String("all") ? RemoteSendScope::all : RemoteSendScope::one;
}

Json RemoteSendService::commandParameters(std::optional<qint64> hubId, std::optional<qint64> memberId, RemoteKey key,
                                          RemoteSendScope scope)
{
    Json parameters{{"remoteKey", remoteKeyName(key)},
                    {"scope", scope == RemoteSendScope::all ? "all" : "one"}};
    // Absent ids leave their keys out instead of writing null.
    if (memberId)
        parameters["memberId"] = *memberId;
    if (hubId)
        parameters["hubId"] = *hubId;
    return parameters;
}

QCoro::Task<bool> RemoteSendService::send(DeviceItem member, RemoteKey key)
{
    co_return co_await m_pool.send(std::move(member), key);
}

QCoro::Task<RemoteSendAggregateResult> RemoteSendService::sendToHub(DeviceItem hub, RemoteKey key,
                                                                    std::optional<qint64> memberId,
                                                                    RemoteSendScope scope)
{
    const QList<DeviceItem> members = RemoteHubStore::membersOf(hub, m_devices.allDevices);
    // With scope all a memberId is ignored, and a hub without members gives an empty aggregate,
    // not an exception.
    if (scope == RemoteSendScope::all)
        co_return co_await sendToMembers(members, key);
    // An explicit member goes before the hub's default.
    const std::optional<qint64> target = memberId ? memberId : RemoteHubStore::defaultMemberIdOf(hub);
    if (!target)
        throw RemoteSendStateError(QStringLiteral("Remote scope \"one\" requires memberId or hub defaultMemberId"));
    QList<DeviceItem> targets;
    for (const DeviceItem &member : members)
        if (member.id.get() == *target)
            targets << member;
    // The id must also belong to a resolved member of this hub; a default naming some other device
    // ends here.
    if (targets.isEmpty())
        throw RemoteSendStateError(QStringLiteral("Hub member %1 not found").arg(*target));
    co_return co_await sendToMembers(targets, key);
}

QCoro::Task<RemoteSendAggregateResult> RemoteSendService::sendToMembers(QList<DeviceItem> members, RemoteKey key,
                                                                        Progress onProgress)
{
    RemoteSendAggregateResult aggregate;
    if (members.isEmpty())
        co_return aggregate;
    // Progress shared by the workers of one call: next is the first index not yet taken, done
    // counts finished members.
    struct Run
    {
        QList<DeviceItem> members;
        QList<RemoteSendMemberResult> outcomes;
        int next = 0;
        int done = 0;
    };
    auto run = std::make_shared<Run>();
    run->members = std::move(members);
    // Sized up front so each worker can write at its member's index, which keeps results in member
    // order whatever order the sends finish in.
    run->outcomes.resize(run->members.size());
    const int total = int(run->members.size());

    // Everything arrives as a parameter because a coroutine copies its parameters into its frame,
    // while lambda captures stay in the lambda object.
    const auto worker = [](RemoteSendService *service, std::shared_ptr<Run> state, RemoteKey sent, Progress progress,
                           int count) -> QCoro::Task<> {
        for (;;) {
            // Taking the index and advancing it happen with no suspension between them, so workers
            // resumed on the same thread never get the same member.
            const int i = state->next++;
            if (i >= count)
                co_return;
            const DeviceItem member = state->members[i];
            const qint64 id = member.id.isSet() ? member.id.get() : -1;
            RemoteSendMemberResult result;
            result.memberId = id;
            result.label = member.tag.isSet() && !member.tag.get().isEmpty()
                               ? member.tag.get()
                               : (member.displayName.isSet() ? member.displayName.get() : QString());
            try {
                // The pool's bool says the set already was in the asked state, hence skipped
                // together with ok.
                result.skipped = co_await service->send(member, sent);
                result.ok = true;
            } catch (const RemoteMemberOfflineException &e) {
                result.skipped = true;
                result.message = e.message();
            } catch (const RemotePadActiveException &e) {
                result.skipped = true;
                result.message = e.message();
            } catch (const RemoteNotReadyError &e) {
                result.message = e.message();
                result.refusal = e.refusal;
            } catch (const RemoteError &e) {
                result.message = remoteErrorTextForm(e);
            } catch (const std::exception &e) {
                result.message = errorText(e);
            }
            // Stored and counted before the callback runs, so done already includes this member
            // when progress is told.
            state->outcomes[i] = result;
            ++state->done;
            if (progress) {
                // An exception from the callback must not end the worker, or members it would
                // still have taken could stay unsent.
                try {
                    progress(result, state->done, count);
                } catch (...) {
                }
            }
        }
    };

    std::vector<QCoro::Task<>> workers;
    // Ten members at a concurrency of 4 start four workers; two members start two.
    const int started = std::min(total, m_concurrency);
    for (int w = 0; w < started; ++w)
        workers.push_back(worker(this, run, key, onProgress, total));
    // QCoro tasks begin running when created, so the workers already overlap and this loop only
    // waits for the last to finish.
    for (QCoro::Task<> &task : workers)
        co_await std::move(task);
    aggregate.results = run->outcomes;
    co_return aggregate;
}

} // namespace kelzo::hub
