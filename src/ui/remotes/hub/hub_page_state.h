#pragma once

// What the hub page remembers between builds: which members are targeted
// (and whether the targets follow every member), each member's reachability
// mark with its run of failures, and how the latest key send went at each
// member. No widgets.
#include "core/data/device_item.h"
#include "core/remotes/hub/remote_hub_group.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kelzo::hub {

struct RemoteSendMemberResult;

inline qint64 memberIdOf(const DeviceItem &record)
{
    return record.id.isSet() ? record.id.get() : -1;
}

class HubSelection
{
public:
    // Drops departed ids; the first non-empty member list selects everyone,
    // and while following all, members who join are selected too.
    void syncToMembers(const QList<DeviceItem> &members);
    void toggle(qint64 id, const QList<DeviceItem> &members);
    void selectAll(const QList<DeviceItem> &members);
    void clear();
    // False, changing nothing, when none of the group's ids is a member.
    bool applyGroup(const RemoteHubGroup &group, const DeviceItem &hub);
    // After the selected members left the hub.
    void stopFollowing() { m_followAll = false; }

    bool isAllSelected(const QList<DeviceItem> &members) const;
    // The selected ids that are members, in member order.
    QList<qint64> liveSelectedIds(const QList<DeviceItem> &members) const;
    QList<DeviceItem> targetPool(const QList<DeviceItem> &members) const;
    // The first group whose live members are exactly the selection; none
    // when nothing or everything is selected.
    std::optional<qint64> activeGroupId(const QList<RemoteHubGroup> &groups, const QList<DeviceItem> &members) const;

    const QSet<qint64> &selected() const { return m_selected; }
    bool followsAll() const { return m_followAll; }
    bool seeded() const { return m_seeded; }

private:
    QSet<qint64> m_selected;
    bool m_seeded = false;
    bool m_followAll = true;
};

// Online, offline or not yet known per member, moved by probes and sends.
class HubReachabilityMarks
{
public:
    // True online, false offline, none while not determined.
    std::optional<bool> mark(qint64 id) const;
    int failures(qint64 id) const { return m_failures.value(id); }

    void probeSucceeded(qint64 id);
    void probeFailed(qint64 id, int threshold);
    void sendFinished(const RemoteSendMemberResult &result, int threshold);
    void forget(qint64 id);

    // Starts a new probe pass; only the latest pass may write marks.
    int beginPass() { return ++m_generation; }
    bool isLatest(int pass) const { return pass == m_generation; }

private:
    void failed(qint64 id, int threshold);

    QHash<qint64, bool> m_online;
    QHash<qint64, int> m_failures;
    int m_generation = 0;
};

// The latest key send at each member it went to: on its way until that
// member's result comes, whatever the others do.
class HubSendOutcomes
{
public:
    enum class State { sending, sent, unchanged, skipped, failed };
    struct Outcome
    {
        State state = State::sending;
        // Why it was skipped or failed.
        QString reason;
        // What the set said where it refused the pairing.
        std::optional<QString> refusal;
    };

    // A new send to these members; the outcomes of the one before go.
    void begin(const QList<qint64> &ids);
    void finished(const RemoteSendMemberResult &result);
    void forget(qint64 id) { m_outcomes.remove(id); }
    std::optional<Outcome> of(qint64 id) const;

    // "Sending…", "Sent", "No change", "Skipped", "Failed".
    static QString label(State state);

private:
    QHash<qint64, Outcome> m_outcomes;
};

} // namespace kelzo::hub
