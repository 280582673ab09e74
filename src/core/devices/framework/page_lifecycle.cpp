#include "core/devices/framework/page_lifecycle.h"

#include "core/app/app_context.h"
#include "core/common/detach.h"
#include "core/devices/framework/page_lifecycle_state.h"

#include "core/devices/framework/refresh_timer.h"
#include "core/common/error_text.h"
#include "core/devices/framework/capabilities.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"

#include <QElapsedTimer>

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
    return "unknown";
}

namespace {

using PendingSave = PageLifecycleState::PendingSave;

QString text(const RequiredField<QString> &field)
{
    return field.isSet() ? field.get() : QString();
}

bool isStored(const QString &value)
{
    return !value.isEmpty() && value != QLatin1String("null");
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

QCoro::Task<> saveInBackground(DeviceData &store, DeviceItem record)
{
    try {
        co_await store.updateDevice(record.id.get(), record);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("page save failed: ") + errorText(e);
    }
}

QCoro::Task<> disposeSave(AppContext &context, DeviceItem record, std::shared_ptr<PendingSave> pending)
{
    try {
        if (!co_await context.devices().updateDevice(record.id.get(), record, false))
            qInfo().noquote() << QStringLiteral("standardDispose persist failed: the device store refused the record");
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("standardDispose persist failed: ") + errorText(e);
    }
    PageLifecycleState &shared = context.pageLifecycle();
    if (shared.pendingDispose == pending)
        shared.pendingDispose.reset();
    pending->finished.release();
}

QString nextFreeKey(const Json &map)
{
    qsizetype n = qsizetype(map.size()) + 1;
    while (map.contains(std::to_string(n)))
        ++n;
    return QString::number(n);
}

Json defaultInput(int n)
{
    return {{"name", QStringLiteral("Input%1").arg(n)}, {"out", Json::array()}, {"position", QString::number(n)}};
}

Json defaultOutput(int n)
{
    return {{"name", QStringLiteral("Output%1").arg(n)}, {"in", "1"}, {"position", QString::number(n)}};
}

Json defaultPreset(int n)
{
    return {{"name", QStringLiteral("Preset%1").arg(n)}, {"data", Json::object()}};
}

// Fills `group` with default entries under the next free numbers until it holds `count`.
void fillUp(Json &group, int count, Json (*makeDefault)(int))
{
    while (qsizetype(group.size()) < count) {
        const QString key = nextFreeKey(group);
        group[key.toStdString()] = makeDefault(key.toInt());
    }
}

} // namespace

void resetStandardLifecycleState(AppContext &context)
{
    context.pageLifecycle().inactive = false;
    context.pageLifecycle().lastResume.reset();
}

DeviceObjectPtr standardInitState(DeviceObjectPtr current, DeviceObjectPtr fresh, QObject *page,
                                  const std::optional<DevicePageArguments> &route)
{
    DevicePageArguments arguments;
    DeviceObjectPtr fallback = current;
    if (!route) {
        try {
            fresh->item = DeviceItem::staticToItem(Json::object());
        } catch (const std::exception &) {
            fresh->item = DeviceItem();
        }
        arguments.device = fresh;
        fallback = fresh;
    } else {
        arguments = *route;
    }
    DeviceObjectPtr device = arguments.device ? arguments.device : fallback;
    if (arguments.deviceItem)
        device->item = *arguments.deviceItem;
    device->setRefresh(0);
    standardInitSettings(device.get());
    refreshTimer(text(device->item.tag), device.get(), page);
    return device;
}

void standardInitSettings(DeviceObject *device)
{
    if (isDemo(device))
        qInfo().noquote() << QStringLiteral("initSettings (demo)");
    qInfo().noquote() << QStringLiteral("standardInitSettings: ") + text(device->item.tag) + QStringLiteral(" | ")
                             + text(device->item.ipaddr);
    try {
        const QString stored = text(device->item.portnamelist);
        if (isStored(stored)) {
            const Json ports = jsonDecode(stored);
            if (ports.is_object() && ports.contains("inputs") && ports.contains("outputs"))
                device->ports = ports;
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("initSettings (portnamelist): ") + errorText(e);
    }
    try {
        const QString stored = text(device->item.modenamelist);
        device->modes = isStored(stored) ? jsonDecode(stored) : loadPresets(QString(), device->presetCount());
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("initSettings (modenamelist): ") + errorText(e);
    }
    try {
        const QString stored = text(device->item.savemodelist);
        if (isStored(stored)) {
            const Json settings = jsonDecode(stored);
            if (settings.is_object() && !settings.contains("inputs") && !settings.contains("outputs"))
                device->settings = settings;
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("initSettings (savemodelist): ") + errorText(e);
    }
}

void initDevice(DeviceObject *device)
{
    const QString ports = text(device->item.portnamelist);
    if (ports.isEmpty()) {
        device->ports = loadPorts(QString(), device->ports, device->inputCount(), device->outputCount());
    } else {
        try {
            device->ports = jsonDecode(ports);
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("jsonDecode(device.item.portnamelist) error: ") + errorText(e);
            device->ports = loadPorts(ports, device->ports, device->inputCount(), device->outputCount());
        }
    }
    const QString presets = text(device->item.modenamelist);
    if (presets.isEmpty()) {
        device->modes = loadPresets(QString(), device->presetCount());
    } else {
        try {
            device->modes = jsonDecode(presets);
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("jsonDecode(device.item.modenamelist) error: ") + errorText(e);
            device->modes = loadPresets(presets, device->presetCount());
        }
    }
    const QString settings = text(device->item.savemodelist);
    if (settings.isEmpty())
        return;
    try {
        device->settings = jsonDecode(settings);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("jsonDecode(device.item.savemodelist) error: ") + errorText(e);
    }
}

Json loadPorts(const QString &stored, Json ports, int inputCount, int outputCount)
{
    Json map = std::move(ports);
    if (stored.isEmpty()) {
        try {
            if (!map.is_object())
                map = Json::object();
            map["inputs"] = Json::object();
            map["outputs"] = Json::object();
            for (int n = 1; n <= inputCount; ++n)
                map["inputs"][std::to_string(n)] = defaultInput(n);
            for (int n = 1; n <= outputCount; ++n)
                map["outputs"][std::to_string(n)] = defaultOutput(n);
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("loadPorts error: ") + errorText(e);
            return map;
        }
    } else {
        Json decoded;
        bool legacy = false;
        try {
            decoded = jsonDecode(stored);
        } catch (const std::exception &) {
            legacy = true;
        }
        if (!legacy && decoded.is_object()) {
            qInfo().noquote() << QStringLiteral("portnamelist is map");
            map = decoded;
        } else if (legacy) {
            qInfo().noquote() << QStringLiteral("json.decode portNameList failed, using legacy handling");
            qInfo().noquote() << QStringLiteral("portnamelist is string");
            if (!map.is_object())
                map = Json::object();
            if (!map.contains("inputs") || !map["inputs"].is_object())
                map["inputs"] = Json::object();
            if (!map.contains("outputs") || !map["outputs"].is_object())
                map["outputs"] = Json::object();
            const QStringList parts = stored.split(QLatin1Char('&'));
            const qsizetype half = parts.size() / 2;
            for (qsizetype i = 0; i < half; ++i) {
                const std::string n = std::to_string(i + 1);
                map["outputs"][n] = {{"name", parts[i]}, {"in", n}, {"position", n}};
            }
            for (qsizetype i = half; i < parts.size(); ++i) {
                const std::string n = std::to_string(i - half + 1);
                map["inputs"][n] = {{"name", parts[i]}, {"out", Json::array()}, {"position", n}};
            }
        }
    }
    if (!map.is_object())
        return map;
    for (const char *group : {"inputs", "outputs"}) {
        if (!map.contains(group) || !map[group].is_object())
            continue;
        for (auto it = map[group].begin(); it != map[group].end(); ++it)
            if (it.value().is_object() && !it.value().contains("position"))
                it.value()["position"] = it.key();
    }
    if (map.contains("outputs") && map["outputs"].is_object())
        fillUp(map["outputs"], outputCount, defaultOutput);
    if (map.contains("inputs") && map["inputs"].is_object())
        fillUp(map["inputs"], inputCount, defaultInput);
    return map;
}

Json loadPresets(const QString &stored, int count)
{
    Json value = Json(std::string());
    if (!stored.isEmpty()) {
        try {
            value = jsonDecode(stored);
            qInfo().noquote() << QStringLiteral("modenamelist: ") + toJsonText(value);
        } catch (const std::exception &) {
            qInfo().noquote() << QStringLiteral("json.decode modeNameList failed, using default values");
            value = stored;
        }
    }
    Json map = Json::object();
    if (value.is_string() && !value.get<std::string>().empty()) {
        qInfo().noquote() << QStringLiteral("modeNameList is string");
        const QStringList parts = QString::fromStdString(value.get<std::string>()).split(QLatin1Char('&'));
        for (qsizetype i = 0; i < parts.size() && i < count; ++i)
            map[std::to_string(i + 1)] = {{"name", parts[i]}};
    } else if (value.is_object()) {
        qInfo().noquote() << QStringLiteral("modeNameList is map");
        map = value;
    } else {
        qInfo().noquote() << QStringLiteral("starting fresh with generated mode names");
        map["1"] = defaultPreset(1);
    }
    fillUp(map, count, defaultPreset);
    return map;
}

QCoro::Task<> standardDidChangeAppLifecycleState(AppContext &context, AppLifecycleState state, DeviceObjectPtr device,
                                                  QPointer<QObject> page)
{
    PageLifecycleState &shared = context.pageLifecycle();
    switch (state) {
    case AppLifecycleState::hidden:
        co_return;
    case AppLifecycleState::detached:
    case AppLifecycleState::inactive:
    case AppLifecycleState::paused:
        if (shared.inactive)
            co_return;
        shared.inactive = true;
        qInfo().noquote() << QStringLiteral("detached, inactive, or paused (%1)").arg(QLatin1String(lifecycleStateName(state)));
        cancelRefreshTimer(device.get());
        try {
            writeMapsIntoRecord(device.get());
            if (!isDemo(device.get()) && recordId(device.get()) >= 0)
                detach(saveInBackground(context.devices(), device->item), QStringLiteral("Saving the device"));
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("page save failed: ") + errorText(e);
        }
        co_return;
    case AppLifecycleState::resumed:
        break;
    }

    shared.inactive = false;
    if (shared.lastResume && shared.lastResume->elapsed() < 500)
        co_return;
    shared.lastResume.emplace();
    shared.lastResume->start();
    qInfo().noquote() << QStringLiteral("resumed");

    try {
        co_await device->login(device->item);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("Resume login failed: ") + errorText(e);
    }
    if (!page)
        co_return;

    const Json &settings = device->settings;
    const bool hasAutoRefresh = settings.is_object() && settings.contains("settings") && settings["settings"].is_object()
                                && settings["settings"].contains("autoRefresh");
    if (hasAutoRefresh) {
        if (!isDemo(device.get())) {
            device->setRefresh(0);
            // The pull and the restarted poll run side by side.
            const auto pull = [](DeviceObjectPtr device, QPointer<QObject> page) -> QCoro::Task<> {
                if (PolledDevice *polled = capability<PolledDevice>(device.get())) {
                    try {
                        co_await polled->getAllSettings();
                    } catch (const std::exception &e) {
                        qInfo().noquote() << QStringLiteral("Resume data pull failed: ") + errorText(e);
                    }
                    if (!page)
                        co_return;
                    try {
                        device->ports = polled->parsePorts(device->settings);
                    } catch (const std::exception &e) {
                        qInfo().noquote() << QStringLiteral("Resume data pull failed: ") + errorText(e);
                    }
                }
                device->bumpRefresh();
            };
            detach(pull(device, page), QStringLiteral("Reading the device on resume"));
        }
        if (device->settings["settings"]["autoRefresh"] != Json(true))
            co_return;
    }
    refreshTimer(text(device->item.tag), device.get(), page.data());
}

QCoro::Task<> persistDeviceState(AppContext &context, DeviceObjectPtr device)
{
    writeMapsIntoRecord(device.get());
    if (!isDemo(device.get()) && recordId(device.get()) >= 0)
        co_await saveInBackground(context.devices(), device->item);
}

void standardDispose(AppContext &context, DeviceObjectPtr device)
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
        context.pageLifecycle().pendingDispose = pending;
        detach(disposeSave(context, device->item, pending), QStringLiteral("Saving the device on close"));
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("standardDispose: ") + errorText(e);
    }
}

QCoro::Task<> awaitPendingStandardDisposeWrite(AppContext &context)
{
    const std::shared_ptr<PendingSave> pending = context.pageLifecycle().pendingDispose;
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
    auto hold = std::make_shared<DeviceObject::PollHold>();
    if (pausable && device->time)
        *hold = device->holdPolling();
    QTimer::singleShot(ms, device, [device, hold] {
        hold->release();
        qInfo().noquote() << QStringLiteral("delayRefresh timer fired");
        device->bumpRefresh();
    });
    return true;
}

const QRegularExpression &defaultInputRegex()
{
    static const QRegularExpression pattern(QStringLiteral("[^\\x20-\\x7E]"));
    return pattern;
}

} // namespace kelzo
