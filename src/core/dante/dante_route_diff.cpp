/*
 * Pairs up two sets of routes by RX channel and tells for each channel whether its TX source
 * appeared, went away, changed or stayed. mapFromSubscriptions turns subscriptions into the keyed
 * maps that compare takes, and summary renders the counts of the finished rows as one line of
 * text.
 */
#include "core/dante/dante_route_diff.h"

#include <algorithm>

namespace kelzo::dante {

int DanteRouteDiff::count(DanteRouteDiffKind kind) const
{
    return int(std::count_if(rows.begin(), rows.end(), [kind](const DanteRouteDiffRow &row) { return row.kind == kind; }));
}

QMap<QString, DanteRouteEntry>
DanteRouteDiff::mapFromSubscriptions(const QMap<QString, DanteSubscription> &subscriptions)
{
    QMap<QString, DanteRouteEntry> routes;
    for (const DanteSubscription &subscription : subscriptions) {
        // A route needs an RX device and a channel number of at least 1 for its key; an empty TX
        // side is let through and takes part in the comparison.
        if (subscription.rxDevice.isEmpty() || subscription.rxChannelId < 1)
            continue;
        const DanteRouteEntry entry = DanteRouteEntry::fromSubscription(subscription);
        routes.insert(entry.key(), entry);
    }
    return routes;
}

DanteRouteDiff DanteRouteDiff::compare(const QMap<QString, DanteRouteEntry> &first,
                                       const QMap<QString, DanteRouteEntry> &second)
{
    // QMap keeps its keys in QString order, which compares character codes.
    QMap<QString, bool> keys;
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        keys.insert(it.key(), true);
    for (auto it = second.cbegin(); it != second.cend(); ++it)
        keys.insert(it.key(), true);

    DanteRouteDiff diff;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QString &key = it.key();
        const auto before = first.constFind(key);
        const auto after = second.constFind(key);
        DanteRouteDiffRow row;
        row.key = key;
        // A key missing in the first map must come from the second, so after points at a route
        // here.
        if (before == first.cend()) {
            row.kind = DanteRouteDiffKind::added;
            row.after = *after;
        } else if (after == second.cend()) {
            row.kind = DanteRouteDiffKind::removed;
            row.before = *before;
        } else {
            // The RX channel name is left out of the test: a route where nothing but that name
            // differs counts as same.
            const bool same = before->txDevice == after->txDevice && before->txChannel == after->txChannel;
            row.kind = same ? DanteRouteDiffKind::same : DanteRouteDiffKind::changed;
            row.before = *before;
            row.after = *after;
        }
        diff.rows.append(std::move(row));
    }
    return diff;
}

QString DanteRouteDiff::summary(const DanteRouteDiff &diff)
{
    return QStringLiteral("+%1 / \u2212%2 / ~%3 / =%4")
        .arg(diff.added())
        .arg(diff.removed())
        .arg(diff.changed())
        .arg(diff.same());
}

} // namespace kelzo::dante
