/*
 * Runs the operations of one decoder record through a controller, then announces which kind of
 * data changed so that listeners can refresh. Login stores the record and builds a new controller
 * from it; without a login, the first use builds one. Scene changes are made by the controller and
 * stored with save(), while source and preset changes travel as functions through edit(). Both
 * helpers look at whether the store keeps the record, so the operations need not check.
 */
#include "core/devices/kv751/device.h"

#include "core/devices/framework/family_services.h"
#include "core/devices/kv751/demo_endpoints.h"

namespace kelzo::kv751 {

Device::Device(const FamilyServices &context) : DeviceObject(context), m_endpoints(endpoints(context))
{
}

Device::~Device() = default;

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    // The record goes in first, because resetController builds the controller from it.
    item = std::move(record);
    resetController();
    co_return ConnResult::success;
}

void Device::resetController()
{
    // The units a demo record reaches are the demo's, in the process; no
    // transport given, the controller sends over UDP.
    std::shared_ptr<Ip694EndpointTransport> units;
    // The cast gives null when there is no demo and when the demo is of another type; both leave
    // units empty.
    if (auto *demo = dynamic_cast<DemoEndpoints *>(transport().currentDemo()))
        units = demo->units();
    // Destroys the controller before it, so a reference taken from controller() must not be kept
    // across a login or a reset.
    m_controller = std::make_unique<Ip694EndpointController>(item, m_endpoints, recordInStore(), std::move(units));
}

// Builds the controller on first use, so the accessors in the header work before any login.
Ip694EndpointController &Device::controller()
{
    if (!m_controller)
        resetController();
    return *m_controller;
}

QCoro::Task<> Device::save()
{
    // A record outside the store makes this a no-op, and the callers still announce their change.
    if (recordInStore())
        co_await m_endpoints.saves.persist(item);
}

// Takes the change as a function of a record, so the same change can run on the stored record or
// directly on item. Exactly one branch runs it.
QCoro::Task<> Device::edit(Ip694SaveChain::Edit change)
{
    // A record the store does not keep changes in memory only.
    if (recordInStore())
        co_await m_endpoints.saves.edit(item, std::move(change));
    else
        change(item);
}

// The result is held until the change is announced, so listeners are told before the caller
// resumes with it. The operations below follow the same order.
QCoro::Task<Ip694OpsResult> Device::apply(bool forceRebind)
{
    const Ip694OpsResult result = co_await controller().apply(forceRebind);
    announce(DeviceChange::routes);
    co_return result;
}

QCoro::Task<Ip694OpsResult> Device::clear()
{
    const Ip694OpsResult result = co_await controller().clear();
    announce(DeviceChange::routes);
    co_return result;
}

QCoro::Task<Ip694OpsResult> Device::setOsdInfo(Ip694OsdColor color, Ip694OsdCorner corner)
{
    const Ip694OpsResult result = co_await controller().setOsdInfo(color, corner);
    announce(DeviceChange::status);
    co_return result;
}

QCoro::Task<Ip694OpsResult> Device::setIdOsd(bool on)
{
    const Ip694OpsResult result = co_await controller().setIdOsd(on);
    announce(DeviceChange::status);
    co_return result;
}

QCoro::Task<Ip694OpsResult> Device::setDeviceName(QString name)
{
    const Ip694OpsResult result = co_await controller().setDeviceName(std::move(name));
    announce(DeviceChange::names);
    co_return result;
}

QCoro::Task<Ip694OpsResult> Device::reboot()
{
    const Ip694OpsResult result = co_await controller().reboot();
    announce(DeviceChange::status);
    co_return result;
}

QCoro::Task<Ip694OpsResult> Device::factoryReset()
{
    const Ip694OpsResult result = co_await controller().factoryReset();
    announce(DeviceChange::status);
    co_return result;
}

QCoro::Task<> Device::assignSlot(int slot, std::optional<QString> sourceId)
{
    // The controller changes the scene first, save() then stores the record, and the announcement
    // comes last, so a listener that reads the record finds the new slot in place. A null source
    // id is passed on as it is.
    controller().assignSlot(slot, std::move(sourceId));
    co_await save();
    announce(DeviceChange::routes);
}

QCoro::Task<> Device::discardDesiredToLastApplied()
{
    controller().discardDesiredToLastApplied();
    co_await save();
    announce(DeviceChange::routes);
}

// Takes the preset by value, so the coroutine does not depend on the caller's object while it
// waits for the save.
QCoro::Task<> Device::setDesiredFromPreset(Ip694ScenePreset preset, bool forceSaved)
{
    controller().setDesiredFromPreset(preset, forceSaved);
    co_await save();
    announce(DeviceChange::routes);
}

QCoro::Task<> Device::saveSources(QList<Ip694Source> read, QList<Ip694Source> edited)
{
    // Both lists move into the function, which therefore owns what it needs however late it runs.
    // It works only on the record it is handed and touches no member of the device.
    const Ip694SaveChain::Edit change = [read = std::move(read), edited = std::move(edited)](DeviceItem &stored) {
        Ip694ScenePersistence::changeSources(stored, read, edited);
    };
    co_await edit(change);
    announce(DeviceChange::names);
}

QCoro::Task<> Device::upsertPreset(Ip694ScenePreset preset)
{
    const Ip694SaveChain::Edit change = [preset = std::move(preset)](DeviceItem &stored) {
        Ip694ScenePersistence::upsertPresetIn(stored, preset);
    };
    co_await edit(change);
    announce(DeviceChange::presets);
}

QCoro::Task<> Device::deletePreset(QString presetId)
{
    const Ip694SaveChain::Edit change = [presetId = std::move(presetId)](DeviceItem &stored) {
        Ip694ScenePersistence::deletePresetIn(stored, presetId);
    };
    co_await edit(change);
    announce(DeviceChange::presets);
}

// Stops at the first preset with this id. An unknown id or a lock already in the wanted state
// writes nothing and announces nothing; a real change goes through upsertPreset, which does both.
QCoro::Task<> Device::setPresetLocked(QString presetId, bool locked)
{
    for (const Ip694ScenePreset &p : Ip694ScenePersistence::loadPresets(item)) {
        if (p.id != presetId)
            continue;
        if (p.locked != locked)
            co_await upsertPreset(p.copyWith(locked));
        co_return;
    }
}

QCoro::Task<> Device::restoreSelectedPreset()
{
    const QList<Ip694ScenePreset> presets = Ip694ScenePersistence::loadPresets(item);
    // The last preset id has precedence, and the resolver is asked only when there is none. If the
    // id found matches no loaded preset, the loop below ends without a change and the desired
    // scene stays.
    std::optional<QString> id = Ip694ScenePersistence::lastPresetIdOf(item);
    if (!id)
        id = Ip694ScenePersistence::resolveSelectedPresetId(item, presets);
    if (!id)
        co_return;
    for (const Ip694ScenePreset &p : presets) {
        if (p.id == *id) {
            co_await setDesiredFromPreset(p, true);
            co_return;
        }
    }
}

Json Device::userLockableMap() const
{
    // Builds one group of entries. The parent name is written into each entry as well as used for
    // the outer key, so the two arguments must agree: map["setup"]["reboot"] becomes the name
    // "Reboot", enabled false, parent "setup".
    const auto group = [](const char *parent, std::initializer_list<std::pair<const char *, const char *>> functions) {
        Json entries = Json::object();
        for (const auto &[key, name] : functions)
            entries[key] = Json{{"name", name}, {"enabled", false}, {"parent", parent}};
        return entries;
    };
    // Every function starts disabled here; the map carries defaults and does not read the device's
    // state.
    Json map = Json::object();
    map["setup"] = group("setup", {{"editSources", "Add / Edit Sources"},
                                   {"decoderChannel", "Display Output"},
                                   {"infoOsd", "On-Screen Label (Name/IP)"},
                                   {"idOsd", "Identification Overlay"},
                                   {"decoderName", "Decoder Name"},
                                   {"managePresets", "Manage Presets"},
                                   {"clearDisplay", "Clear Display"},
                                   {"wallBackground", "Wall Background"},
                                   {"reboot", "Reboot"},
                                   {"factoryReset", "Factory Reset"},
                                   {"advancedProvision", "Advanced (Streaming / Reclaim)"}});
    map["operations"] = group("operations", {{"changePreset", "Change Preset"},
                                             {"presetStickyLock", "Preset Lock Toggle"},
                                             {"assignSources", "Assign Sources"},
                                             {"applyLayout", "Apply / Discard"}});
    map["deviceProperties"] = group("deviceProperties", {{"decoderChannelField", "Decoder Channel / MAC"}});
    return map;
}

} // namespace kelzo::kv751
