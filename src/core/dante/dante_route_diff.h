#pragma once

// Compares two route sets key by key: the last known snapshot against the grid.
#include "core/dante/dante_models.h"
#include "core/dante/dante_route_entry.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace kelzo::dante {

enum class DanteRouteDiffKind { added, removed, changed, same };

struct DanteRouteDiffRow
{
    QString key;
    DanteRouteDiffKind kind = DanteRouteDiffKind::same;
    std::optional<DanteRouteEntry> before; // none when added
    std::optional<DanteRouteEntry> after;  // none when removed
};

struct DanteRouteDiff
{
    QList<DanteRouteDiffRow> rows; // in key order

    int added() const { return count(DanteRouteDiffKind::added); }
    int removed() const { return count(DanteRouteDiffKind::removed); }
    int changed() const { return count(DanteRouteDiffKind::changed); }
    int same() const { return count(DanteRouteDiffKind::same); }
    int count(DanteRouteDiffKind kind) const;

    // Subscriptions of a named RX channel, TX names as they are.
    static QMap<QString, DanteRouteEntry> mapFromSubscriptions(const QMap<QString, DanteSubscription> &subscriptions);
    static DanteRouteDiff compare(const QMap<QString, DanteRouteEntry> &first,
                                  const QMap<QString, DanteRouteEntry> &second);
    // "+2 / −1 / ~0 / =5"
    static QString summary(const DanteRouteDiff &diff);
};

} // namespace kelzo::dante
