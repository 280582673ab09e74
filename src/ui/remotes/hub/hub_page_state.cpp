/*
 * Keeps the rules for who is targeted and what is known of each member, all keyed by member id.
 * HubSelection pairs the set of chosen ids with a flag that makes the choice follow the member
 * list, and syncToMembers() brings both in line with a new list. HubReachabilityMarks turns probe
 * and send results into marks, counting failures so that a single one need not mean offline.
 * HubSendOutcomes holds one entry per member of the latest send, replaced as its result arrives.
 */
#include "ui/remotes/hub/hub_page_state.h"

#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/hub/remote_send_service.h"

namespace kelzo::hub {

void HubSelection::syncToMembers(const QList<DeviceItem> &members)
{
    QSet<qint64> ids;
    for (const DeviceItem &member : members)
        ids.insert(memberIdOf(member));
    m_selected.intersect(ids);
    // An empty list does not seed, so a hub that starts without members still gets everyone
    // selected once the first ones appear.
    if (!m_seeded) {
        if (members.isEmpty())
            return;
        m_seeded = true;
        m_followAll = true;
    }
    // With 1 and 2 selected and following, a list of 1, 2, 3 selects 3 as well; had 2 been
    // unticked before, the selection would stay at 1.
    if (m_followAll)
        m_selected = ids;
}

void HubSelection::toggle(qint64 id, const QList<DeviceItem> &members)
{
    if (!m_selected.remove(id))
        m_selected.insert(id);
    // Ticking the last missing member resumes following, and unticking any member ends it.
    m_followAll = isAllSelected(members);
}

void HubSelection::selectAll(const QList<DeviceItem> &members)
{
    m_followAll = true;
    m_selected.clear();
    for (const DeviceItem &member : members)
        m_selected.insert(memberIdOf(member));
}

void HubSelection::clear()
{
    m_followAll = false;
    m_selected.clear();
}

bool HubSelection::applyGroup(const RemoteHubGroup &group, const DeviceItem &hub)
{
    const QList<qint64> live = RemoteHubStore::liveMemberIds(group, hub);
    if (live.isEmpty())
        return false;
    m_selected = QSet<qint64>(live.begin(), live.end());
    const QList<qint64> stored = RemoteHubStore::memberIdsOf(hub);
    const QSet<qint64> storedSet(stored.begin(), stored.end());
    // Equal sizes plus containment mean equal sets, so a group that covers the whole hub acts like
    // "All" and members who join later are selected too.
    m_followAll = !stored.isEmpty() && storedSet.size() == m_selected.size() && storedSet.contains(m_selected);
    return true;
}

bool HubSelection::isAllSelected(const QList<DeviceItem> &members) const
{
    // Without this the loop would find nothing missing and call an empty hub fully selected.
    if (members.isEmpty())
        return false;
    for (const DeviceItem &member : members)
        if (!m_selected.contains(memberIdOf(member)))
            return false;
    return true;
}

QList<qint64> HubSelection::liveSelectedIds(const QList<DeviceItem> &members) const
{
    QList<qint64> ids;
    // A repeated id is listed once here, while targetPool() keeps each matching record.
    for (const DeviceItem &member : members)
        if (m_selected.contains(memberIdOf(member)) && !ids.contains(memberIdOf(member)))
            ids << memberIdOf(member);
    return ids;
}

QList<DeviceItem> HubSelection::targetPool(const QList<DeviceItem> &members) const
{
    QList<DeviceItem> pool;
    for (const DeviceItem &member : members)
        if (m_selected.contains(memberIdOf(member)))
            pool << member;
    return pool;
}

// Compares the ids as the groups carry them, so departed members must be filtered out beforehand:
// a group of 1, 2, 9 does not match the selection 1, 2.
std::optional<qint64> HubSelection::activeGroupId(const QList<RemoteHubGroup> &groups,
                                                  const QList<DeviceItem> &members) const
{
    const QList<qint64> live = liveSelectedIds(members);
    if (live.isEmpty() || isAllSelected(members))
        return std::nullopt;
    const QSet<qint64> selection(live.begin(), live.end());
    for (const RemoteHubGroup &group : groups) {
        const QSet<qint64> ids(group.memberIds.begin(), group.memberIds.end());
        if (ids.isEmpty() || ids.size() != selection.size())
            continue;
        if (ids.contains(selection))
            return group.id;
    }
    return std::nullopt;
}

// None means no probe or send has settled the member yet, which callers must keep apart from
// false.
std::optional<bool> HubReachabilityMarks::mark(qint64 id) const
{
    const auto it = m_online.constFind(id);
    if (it == m_online.cend())
        return std::nullopt;
    return *it;
}

void HubReachabilityMarks::probeSucceeded(qint64 id)
{
    m_failures[id] = 0;
    m_online[id] = true;
}

void HubReachabilityMarks::probeFailed(qint64 id, int threshold)
{
    failed(id, threshold);
}

void HubReachabilityMarks::sendFinished(const RemoteSendMemberResult &result, int threshold)
{
    if (result.ok) {
        m_failures[result.memberId] = 0;
        m_online[result.memberId] = true;
    } else if (result.skipped) {
        // Refused by the pool: offline at its probe, or its own pad is open.
        m_online[result.memberId] = false;
        // Sets the run to the threshold at once, so the count agrees with the offline mark without
        // waiting for more failures.
        m_failures[result.memberId] = threshold;
    } else {
        failed(result.memberId, threshold);
    }
}

// Below the threshold the earlier mark stays, even if there is none. With a threshold of 2, the
// first failure only counts and the second marks the member offline; a success in between starts
// the count again.
void HubReachabilityMarks::failed(qint64 id, int threshold)
{
    const int count = m_failures.value(id) + 1;
    m_failures[id] = count;
    if (count >= threshold)
        m_online[id] = false;
}

void HubReachabilityMarks::forget(qint64 id)
{
    m_online.remove(id);
    m_failures.remove(id);
}

void HubSendOutcomes::begin(const QList<qint64> &ids)
{
    m_outcomes.clear();
    for (const qint64 id : ids)
        m_outcomes.insert(id, Outcome{});
}

// A skipped result has two meanings: with ok it becomes "No change", without ok "Skipped". Reason
// and refusal are kept only where the send was not ok.
void HubSendOutcomes::finished(const RemoteSendMemberResult &result)
{
    Outcome outcome;
    if (result.ok)
        outcome.state = result.skipped ? State::unchanged : State::sent;
    else
        outcome.state = result.skipped ? State::skipped : State::failed;
    outcome.reason = result.ok ? QString() : result.message.value_or(QString());
    if (!result.ok)
        outcome.refusal = result.refusal;
    m_outcomes.insert(result.memberId, outcome);
}

std::optional<HubSendOutcomes::Outcome> HubSendOutcomes::of(qint64 id) const
{
    const auto it = m_outcomes.constFind(id);
    if (it == m_outcomes.cend())
        return std::nullopt;
    return *it;
}

QString HubSendOutcomes::label(State state)
{
    switch (state) {
    case State::sending:
        return QStringLiteral("Sending…");
    case State::sent:
        return QStringLiteral("Sent");
    case State::unchanged:
        return QStringLiteral("No change");
    case State::skipped:
        return QStringLiteral("Skipped");
    case State::failed:
        return QStringLiteral("Failed");
    }
    return QString();
}

} // namespace kelzo::hub
