#pragma once

// Drives one KV-751 decoder: applies the desired scene as the difference to
// what the decoder last got (closes, then window placements, then stream
// binds, paced and with echo windows), clears it, and runs the single
// operations (output profile, labels, name, reboot, factory reset) and the
// edits of the desired scene. Everything it knows lives in the device record.
#include "core/common/keyed_turns.h"
#include "core/data/device_item.h"
#include "core/devices/kv751/endpoint_transport.h"
#include "core/devices/kv751/scene_persistence.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class SecretStore;
}

namespace kelzo::kv751 {

// What every KV-751 controller of one application shares: the record saves,
// the record as stored, one decoder operation at a time per record, the
// network card choice and the secret store with the stream passwords.
struct Ip694EndpointServices {
    explicit Ip694EndpointServices(Ip694SaveChain::Writer writer) : saves(std::move(writer)) {}

    // The record stored now under the id `read` was read from, while it is
    // still that device; none without a store.
    using StoredRecord = std::function<std::optional<DeviceItem>(const DeviceItem &read)>;

    Ip694SaveChain saves;
    StoredRecord stored;
    KeyedTurns decoderTurns;
    Ip694UdpEndpointTransport::BindResolver bindResolver;
    SecretStore *secrets = nullptr;
};

class Ip694EndpointController
{
public:
    // `item` must outlive the controller and every operation it runs. Without
    // a transport the controller sends over UDP.
    Ip694EndpointController(DeviceItem &item, Ip694EndpointServices &services, bool persist = true,
                            std::shared_ptr<Ip694EndpointTransport> transport = {});

    std::chrono::milliseconds interFrameDelay{20};
    std::chrono::milliseconds reuseSettleDelay{2000};
    std::chrono::milliseconds resetFrameGap{500};
    // The next apply reopens every window.
    bool needsFullReopen = true;

    DeviceItem &item() { return m_item; }
    Ip694EndpointTransport &transport() { return *m_transport; }
    DesiredScene desired() const { return Ip694ScenePersistence::desiredOf(m_item); }
    std::optional<LastAppliedScene> lastApplied() const { return Ip694ScenePersistence::lastAppliedOf(m_item); }
    QString decoderChannel() const { return Ip694ScenePersistence::decoderChannelOf(m_item); }
    QList<Ip694Source> sources() { return Ip694ScenePersistence::sourcesOf(m_item); }

    // Decoder operations: one at a time per decoder record, whichever
    // controller runs them, each on the record as stored when its turn
    // comes (the controller's record takes it); never throw.
    QCoro::Task<Ip694OpsResult> apply(bool forceRebind = false);
    QCoro::Task<Ip694OpsResult> clear();
    QCoro::Task<Ip694OpsResult> setCanvas(Ip694Canvas canvas);
    QCoro::Task<Ip694OpsResult> setOsdInfo(Ip694OsdColor color, Ip694OsdCorner corner);
    QCoro::Task<Ip694OpsResult> setIdOsd(bool on);
    QCoro::Task<Ip694OpsResult> setDeviceName(QString name);
    QCoro::Task<Ip694OpsResult> reboot();
    QCoro::Task<Ip694OpsResult> factoryReset();
    QCoro::Task<Ip694OpsResult> applyScene(SceneRecipe recipe);

    // Edits of the desired scene and the library, in the record only (the
    // caller saves).
    void upsertSources(const QList<Ip694Source> &sources);
    void assignSlot(int slot, std::optional<QString> sourceId);
    void setDesiredFromPreset(const Ip694ScenePreset &preset, bool forceSaved);
    void discardDesiredToLastApplied();

    QString stickyMemoryKey(const DesiredScene &desired) const;
    bool stickyWritesEnabled(const QString &key) const;

private:
    QCoro::Task<KeyedTurns::Turn> takeTurn();
    void takeStoredRecord();
    QCoro::Task<Ip694OpsResult> applyInTurn(bool forceRebind);
    struct ApplyPass;
    QCoro::Task<> closeWindows(ApplyPass &pass);
    void planOpens(ApplyPass &pass) const;
    static std::optional<QString> missingForOpen(const Ip694Source &source);
    QCoro::Task<> openWindows(ApplyPass &pass);
    QCoro::Task<> recordApplied(const ApplyPass &pass);
    Ip694OpsResult finishApply(const ApplyPass &pass);
    QCoro::Task<Ip694OpsResult> applyClearManaged(DesiredScene desired);
    QCoro::Task<Ip694OpsResult> sendConfig(Json body, QString done, QString fallback);
    QCoro::Task<Ip694SendOutcome> send(Json body, quint16 port, bool listenForEcho);
    QCoro::Task<> save();
    QCoro::Task<> pause(std::chrono::milliseconds delay);
    DesiredScene restageAfterClear(const DesiredScene &previous) const;
    void persistEmptyShellAsLastApplied(const DesiredScene &desired);
    void rememberSticky(const QString &key, const SlotMap &slotValues);
    QString address() const;
    std::optional<Ip694OpsResult> missingTarget() const;

    DeviceItem &m_item;
    Ip694EndpointServices &m_services;
    bool m_persist;
    std::shared_ptr<Ip694EndpointTransport> m_transport;
};

} // namespace kelzo::kv751
