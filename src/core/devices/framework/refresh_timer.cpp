/*
 * Polls a device by a QTimer that starts one coroutine pass per tick: fetch the settings, rebuild
 * ports and modes from them, and announce a status change if anything differs from the state
 * before the fetch. One timer never runs two passes at once. Device, page and timer are held by
 * QPointer because a pass may outlast them. Cancelling stops further ticks, but a pass already
 * waiting for the device runs on.
 */
#include "core/devices/framework/refresh_timer.h"

#include "core/common/command_queue.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/framework/capabilities.h"
#include "core/common/value_helpers.h"

#include <QPointer>

namespace kelzo {

namespace {

QString tagOf(const DeviceObject *device)
{
    return device->item.tag.isSet() ? device->item.tag.get() : QString();
}

// A hold or a command queue at work keeps the tick from fetching; a device without a queue is
// paused by holds only.
bool isPaused(const DeviceObject *device)
{
    if (device->pollingHeld())
        return true;
    const CommandQueue *queue = device->commandQueue();
    return queue && queue->isProcessing();
}

// Started from the timer's slot while the device exists, so `device` needs a new check only after
// the wait.
QCoro::Task<> refreshTick(QPointer<DeviceObject> device, QPointer<QTimer> timer, QPointer<QObject> page, QString tag,
                          bool suppressPrint)
{
    if (!page) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        qInfo().noquote() << tagOf(device) + QLatin1Char(' ') + tag + QStringLiteral(" refresh timer canceled");
        co_return;
    }
    QString snapshot;
    try {
        snapshot = jsonEncode(device->settings);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("refreshTimer - snapshot: ") + errorText(e);
    }
    // Copies taken before the fetch, since the pass replaces both members in place.
    const Json portsBefore = device->ports;
    const Json modesBefore = device->modes;
    if (isPaused(device)) {
        qInfo().noquote() << QStringLiteral("timer paused");
        co_return;
    }
    // A missing autoRefresh lets the poll run; a value other than the boolean true, such as false
    // or the text "true", skips the tick.
    const Json &settings = device->settings;
    if (settings.is_object() && settings.contains("settings") && settings["settings"].is_object()
        && settings["settings"].contains("autoRefresh") && settings["settings"]["autoRefresh"] != Json(true))
        co_return;

    if (PolledDevice *polled = capability<PolledDevice>(device.data())) {
        // After a failed fetch the pass goes on and parses whatever the settings hold now.
        try {
            co_await polled->getAllSettings();
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("refreshTimer - getAllSettings: ") + errorText(e);
        }
        // The device may have been destroyed during the wait.
        if (!device)
            co_return;
        // A parser that throws leaves the previous ports in place, as the assignment is never
        // reached.
        try {
            device->ports = polled->parsePorts(device->settings);
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("refreshTimer - parsePorts: ") + errorText(e);
        }
    }
    if (PresetSource *presets = capability<PresetSource>(device.data())) {
        try {
            device->modes = presets->parsePresets(device->settings);
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("refreshTimer - parsePresets: ") + errorText(e);
        }
    }
    bool passChanged = false;
    try {
        // Both sides take the same way through text, so a value that encoding alters does not show
        // up as a change.
        const Json now = jsonDecode(jsonEncode(device->settings));
        const Json before = jsonDecode(snapshot);
        if (!now.is_object() || !before.is_object())
            co_return;
        // Called for its log only. The comparison below decides, because it also sees keys that
        // were added, which parseChanges does not report.
        parseChanges(now, before, suppressPrint);
        passChanged = !jsonDeepEqual(now, before) || !jsonDeepEqual(device->ports, portsBefore)
                      || !jsonDeepEqual(device->modes, modesBefore);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("refreshTimer - compare: ") + errorText(e);
        co_return;
    }
    // A hold may have begun during the wait. The new state is kept but not announced here;
    // delayRefresh announces when its hold ends.
    if (!device->pollingHeld()) {
        qInfo().noquote() << QStringLiteral("refreshing from ") + tag;
        if (passChanged)
            device->announce(DeviceChange::status);
    }
}

QString valueText(const Json &value)
{
    return value.is_null() ? QStringLiteral("null") : toJsonText(value);
}

} // namespace

bool jsonDeepEqual(const Json &a, const Json &b)
{
    if (a.is_object() && b.is_object()) {
        // Equal sizes make the one-way lookup enough: without this, {"a":1} would equal
        // {"a":1,"b":2}.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !jsonDeepEqual(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!jsonDeepEqual(a[i], b[i]))
                return false;
        return true;
    }
    // Scalars and mixed types; the numbers 1 and 1.0 count as equal.
    return a == b;
}

// Walks the keys of `before` and descends where both values are objects, so changes are listed by
// their innermost key. If autoRefresh inside "settings" goes from true to false, the list gets one
// entry with key "settings | autoRefresh", old true and new false. Arrays are listed whole.
Json parseChanges(const Json &now, const Json &before, bool suppressPrint, const QString &prefix)
{
    Json report = {{"changes", false}, {"changesList", Json::array()}};
    try {
        for (auto it = before.begin(); it != before.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            const QString path = prefix.isEmpty() ? key : prefix + QStringLiteral(" | ") + key;
            const Json &oldValue = it.value();
            const auto found = now.find(it.key());
            // A key that is gone reads as null: it is reported as a change to null, unless its old
            // value was null already.
            const Json newValue = found == now.end() ? Json() : *found;
            if (oldValue.is_object() && newValue.is_object()) {
                const Json sub = parseChanges(newValue, oldValue, suppressPrint, path);
                if (sub["changes"] == true) {
                    report["changes"] = true;
                    for (const Json &entry : sub["changesList"])
                        report["changesList"].push_back(entry);
                }
                continue;
            }
            if (jsonDeepEqual(oldValue, newValue))
                continue;
            if (!suppressPrint) {
                const QString separator = oldValue.is_array() && newValue.is_array() ? QStringLiteral(" ")
                                                                                     : QStringLiteral(": ");
                qInfo().noquote() << QStringLiteral("Value changed: ") + path + separator + QStringLiteral("\nold value: ")
                                         + valueText(oldValue) + QStringLiteral(" \nnew value: ") + valueText(newValue);
            }
            report["changes"] = true;
            report["changesList"].push_back({{"key", path.toStdString()}, {"old", oldValue}, {"new", newValue}});
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("printDifferences: ") + errorText(e);
        // An error, such as a non-empty array as `before`, which has no keys, counts as a change
        // with nothing listed.
        return {{"changes", true}, {"changesList", Json::array()}};
    }
    return report;
}

void cancelRefreshTimer(DeviceObject *device)
{
    if (device && device->time) {
        // deleteLater because this may run inside the timer's own slot; clearing `time` tells
        // delayRefresh that there is no poll to hold.
        device->time->stop();
        device->time->deleteLater();
        device->time = nullptr;
    }
}

QTimer *refreshTimer(const QString &tag, DeviceObject *device, QObject *page, int delaySeconds, bool suppressPrint)
{
    if (device->time) {
        cancelRefreshTimer(device);
        qInfo().noquote() << tagOf(device) + QStringLiteral(" previous refresh timer cancelled");
    }
    qInfo().noquote() << QStringLiteral("startTimer: ") + tag;
    auto *timer = new QTimer(device);
    // Zero or less becomes one second, as a zero interval would fire on every turn of the event
    // loop.
    timer->setInterval(std::chrono::seconds(std::max(delaySeconds, 1)));
    // Shared with the running pass, which may still clear it after the timer is deleted.
    auto running = std::make_shared<bool>(false);
    QPointer<DeviceObject> guardedDevice(device);
    QPointer<QTimer> guardedTimer(timer);
    QPointer<QObject> guardedPage(page);
    QObject::connect(timer, &QTimer::timeout, device, [=] {
        // With a period of 5 s and a pass of 12 s, the tick at 5 s starts it, those at 10 and 15 s
        // are skipped and the one at 20 s starts the next.
        if (*running) {
            qInfo().noquote() << tag + QStringLiteral(" refresh pass still running; tick skipped");
            return;
        }
        *running = true;
        // Cleared when the pass ends, whichever way it ends.
        const auto pass = [](QCoro::Task<> tick, std::shared_ptr<bool> flag) -> QCoro::Task<> {
            // The task and the flag are parameters because those live in the coroutine's frame;
            // captures would go with the lambda when the slot returns.
            try {
                co_await std::move(tick);
            } catch (...) {
            }
            *flag = false;
        };
        detach(pass(refreshTick(guardedDevice, guardedTimer, guardedPage, tag, suppressPrint), running),
               QStringLiteral("The refresh pass of ") + tag);
    });
    timer->start();
    device->time = timer;
    return timer;
}

} // namespace kelzo
