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

// An id read leniently: an integer as it is, another number truncated, a
// text (or any other value turned into text) parsed as a decimal integer.
std::optional<qint64> readLenientId(const Json &value);

} // namespace kelzo::hub
