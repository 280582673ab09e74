/*
 * Reads, writes and edits the named member groups of a hub as JSON. Parsing is forgiving about how
 * ids and names are typed, but rejects a group whose own id cannot be read. New ids follow the
 * largest stored one, and a pick of members is reduced to a sorted list of allowed ids.
 */
#include "core/remotes/hub/remote_hub_group.h"

#include "core/common/json_read.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace kelzo::hub {

std::optional<qint64> readLenientId(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return json::wholeNumber(value.get<double>());
    // Other types go through their JSON text, so true or null becomes a word that fails the parse
    // and gives no id, while the text " 7 " gives 7.
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : QString::fromStdString(value.dump());
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<RemoteHubGroup> RemoteHubGroup::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    // A missing id becomes empty text, which parses to no number and so rejects the group.
    const auto id = readLenientId(value.contains("id") ? value["id"] : Json(""));
    if (!id)
        return std::nullopt;
    RemoteHubGroup group;
    group.id = *id;
    const Json name = value.value("name", Json(""));
    group.name = (name.is_null() ? QString() : name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString::fromStdString(name.dump()))
                     .trimmed();
    if (group.name.isEmpty())
        group.name = QStringLiteral("Group %1").arg(group.id);
    const auto members = value.find("memberIds");
    // Unreadable member ids are skipped one by one; repeats are kept here.
    if (members != value.end() && members->is_array())
        for (const Json &element : *members)
            if (const auto memberId = readLenientId(element))
                group.memberIds << *memberId;
    return group;
}

Json RemoteHubGroup::toJson() const
{
    Json ids = Json::array();
    for (const qint64 memberId : memberIds)
        ids.push_back(memberId);
    return Json{{"id", id}, {"name", name}, {"memberIds", std::move(ids)}};
}

RemoteHubGroup RemoteHubGroup::copyWith(QList<qint64> ids, std::optional<QString> newName) const
{
    return RemoteHubGroup{id, newName.value_or(name), std::move(ids)};
}

qint64 nextGroupId(const QList<RemoteHubGroup> &stored)
{
    if (stored.isEmpty())
        return 1;
    // Relies on the early return above, as an empty list has no element to dereference. Ids 1 and
    // 5 give 6.
    const auto largest = std::max_element(stored.cbegin(), stored.cend(),
                                          [](const RemoteHubGroup &a, const RemoteHubGroup &b) { return a.id < b.id; });
    return largest->id + 1;
}

QList<qint64> groupMemberIdsFrom(const QList<qint64> &picked, const QList<qint64> &members)
{
    // Picked 5, 2, 5, 9 with members 2 and 5 gives 2, 5.
    const QSet<qint64> allowed(members.cbegin(), members.cend());
    QSet<qint64> seen;
    QList<qint64> ids;
    for (const qint64 id : picked)
        if (allowed.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace kelzo::hub
