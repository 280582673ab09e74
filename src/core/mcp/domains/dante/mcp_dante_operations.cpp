/*
 * Reads and changes the session stored for each Dante controller, and sends routes to devices when
 * execute is set. A call by device id starts in requireDanteItem, which turns the id into a
 * Controller: a copy of the record and a session store opened for that one call. setRoutes and
 * applyPreset meet in loadRoutes, which stores the working routes first and, with execute, goes on
 * through applyAndRecord and applyLive to write back what was confirmed. Bad input and failed
 * saves leave as McpAppContextException with a short code, while single routes that fail are
 * counted in the result.
 */
#include "core/mcp/domains/dante/mcp_dante_operations.h"

#include "core/dante/dante_route_sheet.h"
#include "core/dante/dante_session_store.h"
#include "core/dante/device.h"
#include "core/dante/family.h"
#include "core/data/device_data.h"
#include "core/devices/framework/family_services.h"
#include "core/mcp/mcp_protocol.h"
#include "core/services/service_provider.h"

namespace kelzo {

using dante::DanteRouteApplier;
using dante::DanteRouteApplyResult;
using dante::DanteRouteEntry;
using dante::DanteRoutePreset;
using dante::DanteRouteSheet;
using dante::DanteSessionStore;
using dante::DanteSubConfidence;
using dante::DanteSubscription;

namespace {

// Shared by both checks of Controller, so an unwritable session and a refused save reach the agent
// under one code.
McpAppContextException storeFailed(const QString &deviceId)
{
    return McpAppContextException(QStringLiteral("store_failed"),
                                  QStringLiteral("The Dante session of device ") + deviceId +
                                      QStringLiteral(" is not a JSON object or could not be stored; nothing was changed"));
}

// One controller's record and its session store, for one call.
struct Controller {
    QString deviceId;
    // A copy, so changes to the device list during an awaited save cannot leave it dangling.
    DeviceItem record;
    // Sole ownership makes a Controller movable but not copyable.
    std::unique_ptr<DanteSessionStore> store;

    // Refuses before anything is sent when the session cannot be written.
    void requireWritable() const
    {
        if (store->isCorrupt())
            throw storeFailed(deviceId);
    }
    // A save the store passed over (the stored document is not a JSON
    // object) or the device store refused is reported, not answered as done.
    void checkStored(bool stored) const
    {
        if (!stored)
            throw storeFailed(deviceId);
    }
};

// The store gets a heap copy of its own, so nothing it does to that copy shows in the caller's
// record.
std::unique_ptr<DanteSessionStore> openStore(DeviceData &devices, const DeviceItem &record)
{
    return std::make_unique<DanteSessionStore>(std::make_shared<DeviceItem>(record), dante::DanteRecordAccess::of(devices));
}

// Checks go from id to row to kind: "abc" or an empty id gives bad_args, a number that no row has
// gives not_found, and a row of another kind gives not_dante.
Controller requireDanteItem(DeviceData &devices, const QString &deviceId)
{
    bool isNumber = false;
    const qint64 id = deviceId.toLongLong(&isNumber);
    if (!isNumber)
        throw McpAppContextException(QStringLiteral("bad_args"), QStringLiteral("device_id required"));
    // Rows without an id are skipped before get() is called on them.
    const auto found = std::find_if(devices.allDevices.cbegin(), devices.allDevices.cend(),
                                    [id](const DeviceItem &row) { return row.id.isSet() && row.id.get() == id; });
    if (found == devices.allDevices.cend())
        throw McpAppContextException(QStringLiteral("not_found"), QStringLiteral("Unknown device_id: ") + deviceId);
    if (!found->kvId.isSet() || found->kvId.get() != QLatin1String(dante::kDanteKind))
        throw McpAppContextException(QStringLiteral("not_dante"), QStringLiteral("Device ") + deviceId +
                                                                      QStringLiteral(" is not a Dante controller (kvId -15)"));
    Controller controller;
    controller.deviceId = deviceId;
    // The session as stored now: the listed copy may not hold a save that
    // has not been listed yet.
    controller.record = devices.storedRecordOf(*found).value_or(*found);
    // Opened on the record chosen above, not on the listed row, so the call's loads start from
    // that same state.
    controller.store = openStore(devices, controller.record);
    return controller;
}

// Entries that share a key collapse into one and the later entry stays. key() may be called only
// after the fields are filled in.
DanteSessionStore::SubMap subscriptionsOf(const QList<DanteRouteEntry> &routes)
{
    DanteSessionStore::SubMap subs;
    for (const DanteRouteEntry &route : routes) {
        if (!route.isValid())
            continue;
        DanteSubscription sub;
        sub.rxDevice = route.rxDevice;
        sub.rxChannelId = route.rxChannelId;
        sub.txDevice = route.txDevice;
        sub.txChannel = route.txChannel;
        // These routes come from a sheet or preset and no device has answered for them yet.
        sub.confidence = DanteSubConfidence::unknown;
        subs.insert(sub.key(), sub);
    }
    return subs;
}

// Applies the same isValid() test as subscriptionsOf, so an entry left out of the stored routes is
// not sent either. Order and duplicates are kept.
QList<DanteRouteEntry> validOnly(const QList<DanteRouteEntry> &routes)
{
    QList<DanteRouteEntry> valid;
    for (const DanteRouteEntry &route : routes)
        if (route.isValid())
            valid.append(route);
    return valid;
}

// A sheet text of only blanks counts as none: "  " with a routes array uses the array, and "  "
// without one is bad_args. An empty array is accepted and goes on as a sheet with no routes.
DanteRouteSheet sheetFrom(const std::optional<Json> &routes, const std::optional<QString> &sheetText)
{
    if (sheetText && !sheetText->trimmed().isEmpty())
        return DanteRouteSheet::parse(*sheetText);
    if (!routes)
        throw McpAppContextException(QStringLiteral("bad_args"), QStringLiteral("Provide routes[] or sheet_json"));
    // Entries that are not objects are dropped without an error: [{...}, 7, null] leaves one. The
    // rest is wrapped under "routes", the shape that fromJson reads.
    Json objects = Json::array();
    for (const Json &entry : *routes)
        if (entry.is_object())
            objects.push_back(entry);
    Json sheet = Json::object();
    sheet["routes"] = std::move(objects);
    return DanteRouteSheet::fromJson(sheet);
}

// The tag wins. The display name is used when the tag is unset or empty, and with neither the name
// is an empty text.
QString controllerName(const DeviceItem &record)
{
    const QString tag = record.tag.isSet() ? record.tag.get() : QString();
    return tag.isEmpty() && record.displayName.isSet() ? record.displayName.get() : tag;
}

Json controllerRow(const DeviceItem &record, const DanteSessionStore &store)
{
    QStringList presets;
    for (const DanteRoutePreset &preset : store.loadPresets())
        presets.append(preset.name);
    // The id goes out as text, the form in which requireDanteItem takes it back.
    return Json{{"device_id", QString::number(record.id.get())},
                {"name", controllerName(record)},
                {"presets", presets},
                {"route_count", store.loadOptimisticSubs().size()}};
}

// "sheet" holds the working routes, which may still be unconfirmed. "last_known" holds the
// confirmed ones that applyAndRecord saves.
Json routesOf(const Controller &c)
{
    Json presets = Json::array();
    for (const DanteRoutePreset &preset : c.store->loadPresets())
        presets.push_back(preset.toJson());
    // An unset tag is passed as nullopt, which keeps it apart from a tag that is set but empty.
    const std::optional<QString> tag = c.record.tag.isSet() ? std::optional<QString>(c.record.tag.get()) : std::nullopt;
    return Json{{"device_id", QString::number(c.record.id.get())},
                {"sheet", DanteRouteSheet::fromSubscriptions(c.store->loadOptimisticSubs(), tag).toJson()},
                {"presets", presets},
                {"last_known", DanteRouteSheet::fromSubscriptions(c.store->loadLastKnownSubs()).toJson()}};
}

Json loadedResult(qsizetype routeCount)
{
    return Json{{"loaded", true}, {"applied", false}, {"route_count", routeCount}};
}

// applied means that the routes were sent, not that all of them took: eight confirmed and two
// failed give ok 8 and failed 2.
Json appliedResult(const DanteRouteApplyResult &result)
{
    return Json{{"loaded", true}, {"applied", true}, {"ok", result.okCount()}, {"failed", result.failCount()}};
}

Json presetLoadedResult(const DanteRoutePreset &preset)
{
    // route_count is the length of the preset's own list, taken before subscriptionsOf filters and
    // merges it.
    return Json{{"applied", false}, {"loaded", true}, {"preset", preset.name}, {"route_count", preset.routes.size()}};
}

Json presetAppliedResult(const DanteRoutePreset &preset, const DanteRouteApplyResult &result)
{
    return Json{{"applied", true}, {"preset", preset.name}, {"ok", result.okCount()}, {"failed", result.failCount()}};
}

Json presetSavedResult(const DanteRoutePreset &preset)
{
    // The whole preset is returned, so the agent sees the trimmed name and the time stamp it was
    // stored with.
    return Json{{"saved", true}, {"preset", preset.toJson()}};
}

// The routes sent through a device object of their own, whose RX addresses
// come from the hand-entered devices only: nothing browses the LAN.
QCoro::Task<DanteRouteApplyResult> applyLive(ServiceProvider &services, const DanteSessionStore &store,
                                             QList<DanteRouteEntry> routes)
{
    // Declared before the device, which is built from it, so that it is destroyed after the
    // device.
    const FamilyServices family(services);
    dante::Device device(family, nullptr);
    // This device object is new and knows nothing: the protocol version and the hand-entered
    // devices must both be in place before applyRoutes starts.
    device.protocolVersion = store.loadProtocolVersion();
    device.discovery().seedManualDevices(store.loadManualDevices());
    // Both callbacks stay empty: this call offers no way to cancel and reports no progress.
    const DanteRouteApplier::IsCancelled never;
    const DanteRouteApplier::OnProgress quiet;
    QCoro::Task<DanteRouteApplyResult> applying = device.applyRoutes(std::move(routes), never, quiet);
    DanteRouteApplyResult result = co_await std::move(applying);
    // Awaited before returning, because the device is a local of this coroutine and is destroyed
    // once the body ends.
    QCoro::Task<> disposing = device.dispose();
    co_await std::move(disposing);
    co_return result;
}

// The working routes take what the device confirmed, route by route; the
// confirmed ones alone become the last known.
QCoro::Task<DanteRouteApplyResult> applyAndRecord(ServiceProvider &services, Controller &c, QList<DanteRouteEntry> routes)
{
    QCoro::Task<DanteRouteApplyResult> applying = applyLive(services, *c.store, validOnly(routes));
    const DanteRouteApplyResult result = co_await std::move(applying);
    const DanteSessionStore::SubMap confirmed = result.toSubscriptionMap();
    QCoro::Task<bool> savingWorking = c.store->changeOptimisticSubs(confirmed);
    const bool working = co_await std::move(savingWorking);
    // Tried even when the first save was refused; both outcomes are judged together below.
    QCoro::Task<bool> savingKnown = c.store->saveLastKnownSubs(confirmed);
    const bool known = co_await std::move(savingKnown);
    c.checkStored(working && known);
    co_return result;
}

// The routes become the working routes, with or without execute; with it
// they are applied live too. Nothing is stored or sent for a session that
// cannot be written.
QCoro::Task<std::optional<DanteRouteApplyResult>> loadRoutes(ServiceProvider &services, Controller &c,
                                                             QList<DanteRouteEntry> routes, bool execute)
{
    c.requireWritable();
    // Stored before anything is sent, so the requested routes remain as working routes even if the
    // live part then throws.
    QCoro::Task<bool> saving = c.store->saveOptimisticSubs(subscriptionsOf(routes));
    const bool stored = co_await std::move(saving);
    c.checkStored(stored);
    // An empty optional tells the callers that nothing was sent, and they choose their reply by
    // it.
    if (!execute)
        co_return std::nullopt;
    QCoro::Task<DanteRouteApplyResult> applying = applyAndRecord(services, c, routes);
    DanteRouteApplyResult result = co_await std::move(applying);
    co_return result;
}

} // namespace

QCoro::Task<Json> McpDanteOperations::listControllers()
{
    DeviceData &devices = m_services.devices();
    Json list = Json::array();
    // as_const keeps the loop from detaching the shared Qt list. No co_await stands inside the
    // loop, so the list cannot change between two rows while this coroutine is suspended.
    for (const DeviceItem &record : std::as_const(devices.allDevices)) {
        if (!record.kvId.isSet() || record.kvId.get() != QLatin1String(dante::kDanteKind))
            continue;
        const std::unique_ptr<DanteSessionStore> store = openStore(devices, record);
        list.push_back(controllerRow(record, *store));
    }
    co_return list;
}

QCoro::Task<Json> McpDanteOperations::getRoutes(QString deviceId)
{
    // No requireWritable() here: a session that cannot be written does not stop a read.
    const Controller c = requireDanteItem(m_services.devices(), deviceId);
    co_return routesOf(c);
}

QCoro::Task<Json> McpDanteOperations::setRoutes(QString deviceId, bool execute, std::optional<Json> routes,
                                                std::optional<QString> sheetText)
{
    Controller c = requireDanteItem(m_services.devices(), deviceId);
    const DanteRouteSheet sheet = sheetFrom(routes, sheetText);
    // c is passed by reference. That holds because it lives in this frame, which stays suspended
    // until loadRoutes has finished.
    QCoro::Task<std::optional<DanteRouteApplyResult>> loading = loadRoutes(m_services, c, sheet.routes, execute);
    const std::optional<DanteRouteApplyResult> applied = co_await std::move(loading);
    co_return applied ? appliedResult(*applied) : loadedResult(validOnly(sheet.routes).size());
}

QCoro::Task<Json> McpDanteOperations::applyPreset(QString deviceId, bool execute, QString presetName)
{
    Controller c = requireDanteItem(m_services.devices(), deviceId);
    const QList<DanteRoutePreset> presets = c.store->loadPresets();
    // The name must match exactly, case included. savePreset stores names trimmed, so "Show "
    // finds nothing where "Show" is stored.
    const auto found = std::find_if(presets.cbegin(), presets.cend(),
                                    [&presetName](const DanteRoutePreset &p) { return p.name == presetName; });
    if (found == presets.cend())
        throw McpAppContextException(QStringLiteral("not_found"), QStringLiteral("Unknown preset: ") + presetName);
    const DanteRoutePreset preset = *found;
    QCoro::Task<std::optional<DanteRouteApplyResult>> loading = loadRoutes(m_services, c, preset.routes, execute);
    const std::optional<DanteRouteApplyResult> applied = co_await std::move(loading);
    co_return applied ? presetAppliedResult(preset, *applied) : presetLoadedResult(preset);
}

QCoro::Task<Json> McpDanteOperations::savePreset(QString deviceId, std::optional<QString> notes, QString presetName)
{
    Controller c = requireDanteItem(m_services.devices(), deviceId);
    const QString name = presetName.trimmed();
    if (name.isEmpty())
        throw McpAppContextException(QStringLiteral("bad_args"), QStringLiteral("preset_name required"));
    // Refuses before the preset is built; checkStored below covers a save that fails later.
    c.requireWritable();
    DanteRoutePreset preset;
    preset.name = name;
    // The routes come from the stored working routes, not from the caller, so a new sheet must be
    // loaded with setRoutes before it can be saved as a preset.
    preset.routes = DanteRouteSheet::fromSubscriptions(c.store->loadOptimisticSubs()).routes;
    preset.savedAt = dante::danteTimestampNow();
    preset.notes = notes;
    QCoro::Task<bool> saving = c.store->upsertPreset(preset);
    const bool stored = co_await std::move(saving);
    c.checkStored(stored);
    co_return presetSavedResult(preset);
}

} // namespace kelzo
