#pragma once

// Which stored device an incoming device map (from a peer or a pushed layout)
// denotes. Ids are local to each store, so matching goes by text keys of
// falling strength; a key only counts when it picks out exactly one device.
#include "core/common/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo {

class DeviceIdentity
{
public:
    static inline const QString kMatchHw = QStringLiteral("identityHw");
    static inline const QString kMatchFull = QStringLiteral("identityFull");
    static inline const QString kMatchTag = QStringLiteral("identityTag");

    static std::optional<QString> identityHw(const Json &map);
    static QString syncIdentityKey(const Json &map);
    static std::optional<QString> identityTag(const Json &map);
    static std::optional<QString> identityKv(const Json &map);
    // "ser:" 2, "aid:" 1, "mac:" 0, anything else -1; case-sensitive.
    static int hwIdRank(const QString &hwId);
};

// The batch matcher of one incoming list against one local list: besides the
// local side, a tag, catalog or hardware key must be unique in the batch too.
class LocalIdentityMatcher
{
public:
    LocalIdentityMatcher(const QList<Json> &incomingBatch, const QList<Json> &locals);
    // The matched local map, or nothing.
    std::optional<Json> matchLocal(const Json &incoming) const;

private:
    QList<Json> m_locals;
    QHash<QString, QList<int>> m_byFull, m_byTag, m_byKv, m_byHw;
    QHash<QString, int> m_inTag, m_inKv, m_inHw;
};

} // namespace kelzo
