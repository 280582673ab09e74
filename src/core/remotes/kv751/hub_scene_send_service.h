#pragma once

// Runs one decoder operation on every KV-751 member of a remote hub, at most
// four at a time, each with a controller of its own over the member's record,
// and reports every member's outcome as it arrives.
#include "core/data/device_item.h"
#include "core/devices/kv751/endpoint_controller.h"
#include "core/remotes/remote_controller.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace kelzo::kv751 {

struct Ip694HubMemberResult {
    bool ok = false;
    bool partial = false;
};

class Ip694HubSceneSendService
{
public:
    using ControllerFactory = std::function<std::unique_ptr<Ip694EndpointController>(DeviceItem &member)>;
    using Progress = std::function<void(const Ip694HubMemberResult &)>;
    using Operation = std::function<QCoro::Task<Ip694OpsResult>(Ip694EndpointController &)>;

    static constexpr int kMaxInFlight = 4;

    // Without a factory each member gets a UDP controller that saves its
    // record; a member of the demo one that sends and saves nothing.
    explicit Ip694HubSceneSendService(Ip694EndpointServices &services, ControllerFactory factory = {});

    static QList<DeviceItem> ip694Members(const QList<DeviceItem> &members);

    // Results in the order the members finished.
    QCoro::Task<QList<Ip694HubMemberResult>> setCanvasOnMembers(Ip694Canvas canvas, QList<DeviceItem> members, Progress progress);
    QCoro::Task<QList<Ip694HubMemberResult>> clearMembers(QList<DeviceItem> members, Progress progress);
    QCoro::Task<QList<Ip694HubMemberResult>> applySceneToMembers(QList<DeviceItem> members, Progress progress,
                                                                 SceneRecipe recipe);

private:
    QCoro::Task<QList<Ip694HubMemberResult>> fanOut(QList<DeviceItem> members, Progress progress, Operation operation);

    Ip694EndpointServices &m_services;
    ControllerFactory m_factory;
};

// What the remote hub holds for a KV-751 member (and the partner decoders):
// always ready, keys do nothing.
class Ip694RemoteKeyNoOpController : public RemoteController
{
    Q_OBJECT
public:
    using RemoteController::RemoteController;

    RemoteConnectionState connectionState() const override { return RemoteConnectionState::ready; }
    QString statusText() const override { return QString(); }
    QCoro::Task<> ensureReady() override;
    QCoro::Task<> send(RemoteKey key) override;
    bool lastSendSkipped() const override { return false; }
    QCoro::Task<> rePair() override;
    QCoro::Task<> dispose() override;
};

} // namespace kelzo::kv751
