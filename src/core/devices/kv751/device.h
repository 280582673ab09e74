#pragma once

// The KV-751 device object: a record, its decoder controller and the change
// counter the pages redraw from. Logging in sends nothing: the decoder is
// reached only when an operation runs. A demo record's operations reach the
// family's demo units in the process (`demo_endpoints.h`); a record that is
// not the store's is kept in memory only.
#include "core/devices/kv751/family.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/kv751/endpoint_controller.h"

#include <memory>

namespace kelzo::kv751 {

inline constexpr char kDemoAddress[] = "999.999.999.999";

class Device : public DeviceObject, public UserLockable
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);
    ~Device() override;

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    Json userLockableMap() const override;

    void resetController();
    Ip694EndpointController &controller();

    DesiredScene desired() { return controller().desired(); }
    std::optional<LastAppliedScene> lastApplied() { return controller().lastApplied(); }
    QList<Ip694Source> sources() { return controller().sources(); }

    // Each raises the change counter once its work is done, also when the
    // result is a failure.
    QCoro::Task<Ip694OpsResult> apply(bool forceRebind = false);
    QCoro::Task<Ip694OpsResult> clear();
    QCoro::Task<Ip694OpsResult> setOsdInfo(Ip694OsdColor color, Ip694OsdCorner corner);
    QCoro::Task<Ip694OpsResult> setIdOsd(bool on);
    QCoro::Task<Ip694OpsResult> setDeviceName(QString name);
    QCoro::Task<Ip694OpsResult> reboot();
    QCoro::Task<Ip694OpsResult> factoryReset();
    QCoro::Task<> assignSlot(int slot, std::optional<QString> sourceId);
    QCoro::Task<> discardDesiredToLastApplied();
    QCoro::Task<> setDesiredFromPreset(Ip694ScenePreset preset, bool forceSaved = false);
    // The library as a page edited it from `read`: its changes, made on the
    // library as stored.
    QCoro::Task<> saveSources(QList<Ip694Source> read, QList<Ip694Source> edited);
    QCoro::Task<> upsertPreset(Ip694ScenePreset preset);
    QCoro::Task<> deletePreset(QString presetId);
    QCoro::Task<> setPresetLocked(QString presetId, bool locked);
    QCoro::Task<> restoreSelectedPreset();

private:
    QCoro::Task<> save();
    QCoro::Task<> edit(Ip694SaveChain::Edit change);

    Ip694EndpointServices &m_endpoints;
    std::unique_ptr<Ip694EndpointController> m_controller;
};

} // namespace kelzo::kv751
