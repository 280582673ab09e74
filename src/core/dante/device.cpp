/*
 * Joins a controller entry's discovery and ARC client into route batches. A batch gets a fresh
 * applier that looks names up among the discovered devices and sends through the shared client.
 * The batch is counted from its start to its end, and dispose waits for that count to reach zero
 * before it closes the client. Guarded pointers cover the waits in between, since the device may
 * be destroyed while a coroutine is suspended.
 */
#include "core/dante/device.h"

#include "core/dante/dante_demo_devices.h"
#include "core/devices/framework/family_services.h"
#include "platform/dns_sd.h"
#include "platform/platform_services.h"

#include <QCoro/QCoroSignal>

namespace kelzo::dante {

Device::Device(const FamilyServices &context) : Device(context, context.platform().get<DnsSdBrowser>()) {}

// The browser and the demo are asked for through callbacks, not fixed here, because login supplies
// the record only after construction. A demo of the Dante kind takes the place of the given
// browser.
Device::Device(const FamilyServices &context, DnsSdBrowser *browser, DanteArcWindows windows)
    : DeviceObject(context),
      m_discovery(new DanteDiscovery(
          [this, browser]() -> DnsSdBrowser * {
              if (auto *demo = dynamic_cast<DanteDemoDevices *>(transport().currentDemo()))
                  return demo;
              return browser;
          },
          this)),
      m_client(new DanteSubscriptionClient(windows, this))
{
    m_client->setDemo([this] { return transport().currentDemo(); });
}

// Counts a bulk run while it lasts.
class Device::BulkRunMark
{
public:
    explicit BulkRunMark(Device *device) : m_device(device) { ++device->m_bulkRuns; }
    ~BulkRunMark()
    {
        // With two runs overlapping, the first to end takes the count from 2 to 1 and stays
        // silent; the second reaches 0 and signals.
        if (m_device && --m_device->m_bulkRuns == 0)
            Q_EMIT m_device->bulkRunsEnded();
    }
    BulkRunMark(const BulkRunMark &) = delete;
    BulkRunMark &operator=(const BulkRunMark &) = delete;

private:
    // The mark lives in a coroutine's frame, which may outlast the device, so the pointer is
    // guarded.
    QPointer<Device> m_device;
};

Device::~Device() = default;

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = std::move(record);
    co_return ConnResult::success;
}

std::optional<QString> Device::resolveDeviceIp(const QString &name) const
{
    if (!m_discovery)
        return std::nullopt;
    // The comparison is exact, case included. An entry without an address is passed over, so a
    // later one of the same name can still answer.
    for (const DanteDiscoveredDevice &device : m_discovery->devices())
        if (device.name == name && device.hasAddress())
            return device.ip;
    return std::nullopt;
}

DanteRouteApplier Device::routeApplier()
{
    // The applier may ask for a name after the device has gone; the lookup then finds nothing.
    const QPointer<Device> self(this);
    return DanteRouteApplier(
        m_client, [self](const QString &name) { return self ? self->resolveDeviceIp(name) : std::nullopt; },
        protocolVersion);
}

QCoro::Task<DanteRouteApplyResult> Device::applyRoutes(QList<DanteRouteEntry> routes,
                                                       DanteRouteApplier::IsCancelled isCancelled,
                                                       DanteRouteApplier::OnProgress onProgress)
{
    // Set before the first wait and held in the coroutine's frame, so dispose sees the run until
    // its result is returned.
    const BulkRunMark running(this);
    const DanteRouteApplier applier = routeApplier();
    co_return co_await applier.applyRoutes(std::move(routes), std::move(isCancelled), std::move(onProgress));
}

QCoro::Task<DanteRouteApplyResult> Device::applyPresetRoutes(DanteRoutePreset preset,
                                                             DanteRouteApplier::IsCancelled isCancelled,
                                                             DanteRouteApplier::OnProgress onProgress)
{
    // No mark of its own: applyRoutes counts the run.
    co_return co_await applyRoutes(std::move(preset.routes), std::move(isCancelled), std::move(onProgress));
}

QCoro::Task<DanteRouteApplyResult> Device::clearRoutes(QList<DanteRouteEntry> routes,
                                                       DanteRouteApplier::IsCancelled isCancelled,
                                                       DanteRouteApplier::OnProgress onProgress)
{
    const BulkRunMark running(this);
    const DanteRouteApplier applier = routeApplier();
    co_return co_await applier.clearRoutes(std::move(routes), std::move(isCancelled), std::move(onProgress));
}

QCoro::Task<> Device::dispose()
{
    const QPointer<Device> self(this);
    if (m_discovery)
        co_await m_discovery->dispose();
    // The exchange of a run's route in flight ends on an open connection;
    // the run asks no further route once its page has gone.
    while (self && self->m_bulkRuns > 0)
        co_await qCoro(self.data(), &Device::bulkRunsEnded);
    // The device is checked again because it may have been destroyed during either wait above.
    if (self && m_client)
        m_client->close();
}

} // namespace kelzo::dante
