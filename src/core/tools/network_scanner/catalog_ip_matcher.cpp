#include "core/tools/network_scanner/catalog_ip_matcher.h"

#include "core/tools/network_scanner/target_sweep_catalog.h"

namespace kelzo::scanner {

namespace {

// Switch profiles first, then the controller's, then the narrow ones.
int rankOf(const TargetSweepProfile &profile)
{
    if (profile.id.contains(QStringLiteral("735")) || profile.id.contains(QStringLiteral("736")))
        return 3;
    if (profile.id.contains(QStringLiteral("ip604c")) || profile.id.contains(QStringLiteral("670")))
        return 2;
    if (profile.keyAddresses.size() <= 2)
        return 1;
    return 0;
}

} // namespace

void CatalogIpMatcher::applyTo(ScannedHost &host)
{
    QStringList hints;
    const TargetSweepProfile *best = nullptr;
    int bestRank = -1;
    const QList<TargetSweepProfile> profiles = TargetSweepCatalog::profiles();
    for (const TargetSweepProfile &profile : profiles) {
        if (!profile.keyAddresses.contains(host.ip))
            continue;
        hints.append(profile.label);
        if (profile.modelIds.isEmpty())
            continue;
        const int rank = rankOf(profile);
        if (rank > bestRank) {
            best = &profile;
            bestRank = rank;
        }
    }
    host.catalogHints = hints;
    if (!host.kvId && best)
        host.kvId = best->modelIds.first();
}

void CatalogIpMatcher::applyAll(const QList<ScannedHostPtr> &hosts)
{
    for (const ScannedHostPtr &host : hosts)
        if (host)
            applyTo(*host);
}

} // namespace kelzo::scanner
