#pragma once

// The device object of a Dante controller entry: it owns the discovery and
// the ARC client, resolves a Dante device's name to its address from what
// the discovery knows, and runs bulk route operations. Logging in sends
// nothing: Dante devices are reached only when an operation runs. For the
// demo record both reach the demo's devices instead, in this process.
#include "core/dante/family.h"
#include "core/dante/dante_discovery.h"
#include "core/dante/dante_route_applier.h"
#include "core/dante/dante_route_preset.h"
#include "core/dante/dante_subscription_client.h"
#include "core/dante/dante_version.h"
#include "core/devices/framework/device_object.h"

#include <QPointer>
#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::dante {

class Device : public DeviceObject
{
    Q_OBJECT
public:
    // Browses through the program's DNS-SD service.
    explicit Device(const FamilyServices &context);
    // With a browser of the caller's (none: discovery holds manual devices
    // only) and the ARC reply windows; the demo record browses the demo's.
    Device(const FamilyServices &context, DnsSdBrowser *browser, DanteArcWindows windows = {});
    ~Device() override;

    QCoro::Task<ConnResult> login(DeviceItem record) override;

    DanteDiscovery &discovery() { return *m_discovery; }
    DanteSubscriptionClient &client() { return *m_client; }
    // The ARC dialect; the page and the agent tools set the stored or detected one.
    DanteProtocolVersion protocolVersion = DanteProtocolVersion::v4_4_1_3;

    // The address of the first known device of exactly that name that has one.
    std::optional<QString> resolveDeviceIp(const QString &name) const;
    // A new applier for every run, so failure counts start afresh.
    DanteRouteApplier routeApplier();

    QCoro::Task<DanteRouteApplyResult> applyRoutes(QList<DanteRouteEntry> routes,
                                                   DanteRouteApplier::IsCancelled isCancelled = {},
                                                   DanteRouteApplier::OnProgress onProgress = {});
    QCoro::Task<DanteRouteApplyResult> applyPresetRoutes(DanteRoutePreset preset,
                                                         DanteRouteApplier::IsCancelled isCancelled = {},
                                                         DanteRouteApplier::OnProgress onProgress = {});
    QCoro::Task<DanteRouteApplyResult> clearRoutes(QList<DanteRouteEntry> routes,
                                                   DanteRouteApplier::IsCancelled isCancelled = {},
                                                   DanteRouteApplier::OnProgress onProgress = {});
    // Disposes the discovery, then closes the client once the bulk runs
    // under way have ended: a route sent when the page went is answered
    // and rated like the others.
    QCoro::Task<> dispose();

Q_SIGNALS:
    void bulkRunsEnded();

private:
    class BulkRunMark;

    QPointer<DanteDiscovery> m_discovery;
    QPointer<DanteSubscriptionClient> m_client;
    int m_bulkRuns = 0;
};

} // namespace kelzo::dante
