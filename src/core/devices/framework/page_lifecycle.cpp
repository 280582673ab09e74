/*
 * Saves device pages' state and holds their poll back. Both save paths first write the object's
 * state into its record and then go through saveInBackground, which logs a failure instead of
 * passing it on. A closing page cannot wait for its save, so standardDispose publishes it in the
 * shared PageLifecycleState, where awaitPendingStandardDisposeWrite finds it.
 */
#include "core/devices/framework/page_lifecycle.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/data/device_data.h"
#include "core/devices/framework/store_record.h"
#include "core/devices/framework/page_lifecycle_state.h"
#include "core/devices/framework/refresh_timer.h"
#include "core/services/service_provider.h"

#include <QDebug>
#include <QTimer>

namespace kelzo {

const char *lifecycleStateName(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::detached: return "detached";
    case AppLifecycleState::resumed: return "resumed";
    case AppLifecycleState::inactive: return "inactive";
    case AppLifecycleState::hidden: return "hidden";
    case AppLifecycleState::paused: return "paused";
    }
    // Reached for a value without a case; with no default label the compiler can warn about a
    // missing enumerator.
    return "unknown";
}

namespace {

using PendingSave = PageLifecycleState::PendingSave;

QString text(const RequiredField<QString> &field)
{
    return field.isSet() ? field.get() : QString();
}

bool isDemo(const DeviceObject *device)
{
    return text(device->item.ipaddr) == kDemoAddress;
}

void writeMapsIntoRecord(DeviceObject *device)
{
    device->writeStateIntoRecord();
}

qint64 recordId(const DeviceObject *device)
{
    return device->item.id.isSet() ? device->item.id.get() : -1;
}

// The device's own record is written, so that it comes back as stored: a
// later save counts as changed only what the page changed after this one.
QCoro::Task<> saveInBackground(DeviceObjectPtr device, bool refreshDeviceList, const char *what)
{
    // A refusal and an exception both end in the log, so disposeSave goes on to release its latch
    // after a failed save too. `what` is kept as a bare pointer across the wait, so pass a string
    // literal.
    try {
        if (!co_await storeOwnRecord(*device, refreshDeviceList))
            qInfo().noquote() << QLatin1String(what) + QStringLiteral(" failed: the device store refused the record");
    } catch (const std::exception &e) {
        qInfo().noquote() << QLatin1String(what) + QStringLiteral(" failed: ") + errorText(e);
    }
}

QCoro::Task<> disposeSave(ServiceProvider &services, DeviceObjectPtr device, std::shared_ptr<PendingSave> pending)
{
    co_await saveInBackground(std::move(device), false, "standardDispose persist");
    PageLifecycleState &shared = services.pageLifecycle();
    // Another page may have closed during the wait and put its own save here; only this save's
    // entry may be cleared.
    if (shared.pendingDispose == pending)
        shared.pendingDispose.reset();
    pending->finished.release();
}

} // namespace

FamilyServices pageServices(ServiceProvider &services)
{
    return FamilyServices(services);
}

QCoro::Task<> persistDeviceState(ServiceProvider &, DeviceObjectPtr device)
{
    writeMapsIntoRecord(device.get());
    // An unset id reads as -1 and is not stored, while 0 is. The state has gone into the record
    // before this check, so the demo's record is current too.
    if (!isDemo(device.get()) && recordId(device.get()) >= 0)
        co_await saveInBackground(std::move(device), true, "page save");
}

void standardDispose(ServiceProvider &services, DeviceObjectPtr device)
{
    if (isDemo(device.get())) {
        qInfo().noquote() << QStringLiteral("dispose (demo)");
        return;
    }
    qInfo().noquote() << QStringLiteral("standardDispose: ") + text(device->item.tag) + QStringLiteral(" | ")
                             + text(device->item.ipaddr);
    try {
        cancelRefreshTimer(device.get());
        writeMapsIntoRecord(device.get());
        auto pending = std::make_shared<PendingSave>();
        // Published before the coroutine starts: a save that ends without waiting must find its
        // own entry to clear, or a finished one would stay behind.
        services.pageLifecycle().pendingDispose = pending;
        detach(disposeSave(services, device, pending), QStringLiteral("Saving the device on close"));
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("standardDispose: ") + errorText(e);
    }
}

QCoro::Task<> awaitPendingStandardDisposeWrite(ServiceProvider &services)
{
    // The copy keeps the latch alive when disposeSave resets the shared pointer. A latch already
    // released is not waited for, since its signal would not come again.
    const std::shared_ptr<PendingSave> pending = services.pageLifecycle().pendingDispose;
    if (pending && !pending->finished.isReleased())
        co_await qCoro(&pending->finished, &SignalLatch::released);
}

bool delayRefresh(DeviceObject *device, int ms)
{
    if (!device->hasDelayTimer())
        qInfo().noquote() << QStringLiteral("used globalDelayTimer null");
    const bool pausable = device->pauseTimer.has_value();
    if (!pausable)
        qInfo().noquote() << QStringLiteral("used globalPauseTimer null");
    // Stays a default hold when the device has no pause timer or no poll; the status change is
    // announced all the same.
    auto hold = std::make_shared<DeviceObject::PollHold>();
    if (pausable && device->time)
        *hold = device->holdPolling();
    // With the device as context, the callback is dropped if the device goes first.
    QTimer::singleShot(ms, device, [device, hold] {
        hold->release();
        qInfo().noquote() << QStringLiteral("delayRefresh timer fired");
        device->announce(DeviceChange::status);
    });
    return true;
}

} // namespace kelzo
