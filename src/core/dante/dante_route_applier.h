#pragma once

// Sends a list of routes one after another through the ARC client, reads
// each RX channel's status back and rates the outcome. Made anew for every
// run; it keeps nothing between runs.
#include "core/dante/dante_models.h"
#include "core/dante/dante_route_entry.h"
#include "core/dante/dante_subscription_client.h"
#include "core/dante/dante_version.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace kelzo::dante {

struct DanteRouteApplyItemResult
{
    DanteRouteEntry entry;
    bool ok = false; // the command was built and sent
    DanteSubConfidence confidence = DanteSubConfidence::unknown;
    std::optional<QString> error; // why it failed, was skipped or cancelled
    std::optional<QString> debug; // the exchange in hexadecimal, when ok
};

struct DanteRouteApplyResult
{
    QList<DanteRouteApplyItemResult> items;

    int okCount() const;
    int failCount() const { return int(items.size()) - okCount(); }
    // The ok routes as subscriptions under their RX keys; a later one wins.
    QMap<QString, DanteSubscription> toSubscriptionMap() const;
};

class DanteRouteApplier
{
public:
    // The address of an RX device by its name, or none.
    using AddressResolver = std::function<std::optional<QString>(const QString &rxDevice)>;
    using IsCancelled = std::function<bool()>;
    using OnProgress = std::function<void(int position, int total, const DanteRouteEntry &entry)>;

    // An RX device is skipped after this many failures in a row.
    static constexpr int kMaxConsecutiveFailures = 3;

    DanteRouteApplier(DanteSubscriptionClient *client, AddressResolver resolveAddress, DanteProtocolVersion version);

    QCoro::Task<DanteRouteApplyResult> applyRoutes(QList<DanteRouteEntry> entries, IsCancelled isCancelled = {},
                                                   OnProgress onProgress = {}) const;
    // The entries carry the routes to remove: their TX names are expected to disappear.
    QCoro::Task<DanteRouteApplyResult> clearRoutes(QList<DanteRouteEntry> entries, IsCancelled isCancelled = {},
                                                   OnProgress onProgress = {}) const;

private:
    enum class Action { make, clear };
    struct Context
    {
        QPointer<DanteSubscriptionClient> client;
        AddressResolver resolveAddress;
        DanteProtocolVersion version;
    };

    // Static, on a copy of the context: a run never touches the applier after it started.
    static QCoro::Task<DanteRouteApplyResult> _runBulk(Context context, Action action, QList<DanteRouteEntry> entries,
                                                      IsCancelled isCancelled, OnProgress onProgress);
    static QCoro::Task<DanteRouteApplyItemResult> _applyOne(Context context, DanteRouteEntry entry);
    static QCoro::Task<DanteRouteApplyItemResult> _clearOne(Context context, DanteRouteEntry entry);
    static QString _debug(const DanteArcExchangeResult &write, const std::optional<DanteArcExchangeResult> &query);

    Context m_context;
};

} // namespace kelzo::dante
