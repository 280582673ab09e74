#pragma once

// A named subset of a hub's members, as kept under "groups" in the hub's data.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::hub {

struct RemoteHubGroup
{
    qint64 id = 0;
    QString name;
    QList<qint64> memberIds;

    // Lenient: numbers and numeric texts count as ids; none without a usable id.
    static std::optional<RemoteHubGroup> tryParse(const Json &value);
    Json toJson() const;
    RemoteHubGroup copyWith(QList<qint64> ids, std::optional<QString> newName = std::nullopt) const;
    bool operator==(const RemoteHubGroup &other) const = default;
};

// The id a new group of the hub gets: one above the largest id stored, also
// of groups whose members all left; 1 when none is stored.
qint64 nextGroupId(const QList<RemoteHubGroup> &stored);

// The ids a group may hold: those of `picked` that are ids of `members`,
// without repeats, in ascending order.
QList<qint64> groupMemberIdsFrom(const QList<qint64> &picked, const QList<qint64> &members);

// An id read leniently: an integer as it is, another number truncated, a
// text (or any other value turned into text) parsed as a decimal integer.
std::optional<qint64> readLenientId(const Json &value);

} // namespace kelzo::hub
