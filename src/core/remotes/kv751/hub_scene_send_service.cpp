/*
 * Narrows a hub's member list to its KV-751 decoders and runs one controller call on each of them.
 * The public operations wrap that call in an Operation and pass it to fanOut, which copies the
 * records into a shared run and starts detached runMember coroutines. Each of those appends its
 * result and releases a latch, which wakes fanOut to start the next member. The run's counter and
 * lists have no lock, so the coroutines must all resume on one thread.
 */
#include "core/remotes/kv751/hub_scene_send_service.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/signal_latch.h"
#include "core/devices/kv751/device.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <deque>

namespace kelzo::kv751 {

Ip694HubSceneSendService::Ip694HubSceneSendService(Ip694EndpointServices &services, ControllerFactory factory)
    : m_services(services), m_factory(std::move(factory))
{
    if (!m_factory) {
        // The default factory keeps this and the endpoint services by reference, so both must
        // outlive a running fan-out.
        m_factory = [this](DeviceItem &member) {
            // A member of the demo is sent to in this process only, and kept in memory.
            if (member.isDemo())
                return std::make_unique<Ip694EndpointController>(member, m_services, false,
                                                                 std::make_shared<FakeIp694EndpointTransport>());
            return std::make_unique<Ip694EndpointController>(member, m_services);
        };
    }
}

QList<DeviceItem> Ip694HubSceneSendService::ip694Members(const QList<DeviceItem> &members)
{
    // A member with an unset or different kvId is dropped without a result: five members with two
    // KV-751 among them give two results.
    QList<DeviceItem> out;
    for (const DeviceItem &m : members)
        if (m.kvId.isSet() && m.kvId.get() == QLatin1String(kKv751))
            out << m;
    return out;
}

QCoro::Task<QList<Ip694HubMemberResult>> Ip694HubSceneSendService::setCanvasOnMembers(Ip694Canvas canvas,
                                                                                      QList<DeviceItem> members,
                                                                                      Progress progress)
{
    // Named: temporaries of a co_await expression are destroyed twice by the compiler.
    Operation operation = [canvas](Ip694EndpointController &c) { return c.setCanvas(canvas); };
    QCoro::Task<QList<Ip694HubMemberResult>> running = fanOut(ip694Members(members), std::move(progress), std::move(operation));
    const QList<Ip694HubMemberResult> results = co_await std::move(running);
    co_return results;
}

QCoro::Task<QList<Ip694HubMemberResult>> Ip694HubSceneSendService::clearMembers(QList<DeviceItem> members, Progress progress)
{
    Operation operation = [](Ip694EndpointController &c) { return c.clear(); };
    QCoro::Task<QList<Ip694HubMemberResult>> running = fanOut(ip694Members(members), std::move(progress), std::move(operation));
    const QList<Ip694HubMemberResult> results = co_await std::move(running);
    co_return results;
}

QCoro::Task<QList<Ip694HubMemberResult>> Ip694HubSceneSendService::applySceneToMembers(QList<DeviceItem> members,
                                                                                       Progress progress,
                                                                                       SceneRecipe recipe)
{
    // The recipe's lambda was a temporary of the co_await and went twice.
    Operation operation = [recipe](Ip694EndpointController &c) { return c.applyScene(recipe); };
    // The recipe is captured by value, so the operation does not depend on the caller's copy
    // staying alive.
    QCoro::Task<QList<Ip694HubMemberResult>> running = fanOut(ip694Members(members), std::move(progress), std::move(operation));
    const QList<Ip694HubMemberResult> results = co_await std::move(running);
    co_return results;
}

namespace {

// One fan-out run: the members' records (which their controllers change and
// save), the results, and a latch per finished member.
struct FanOutRun {
    // A deque keeps its elements in place while it grows, and runMember holds a pointer to one; a
    // reallocating list would break that pointer.
    std::deque<DeviceItem> records;
    QList<Ip694HubMemberResult> results;
    int running = 0;
    // Released when a member finishes; a fresh one for every wait.
    std::shared_ptr<SignalLatch> wake;
};

// Holding the run by shared pointer keeps the record behind the raw pointer alive for as long as
// this detached coroutine works.
QCoro::Task<> runMember(std::shared_ptr<FanOutRun> run, DeviceItem *record,
                        Ip694HubSceneSendService::ControllerFactory factory, Ip694HubSceneSendService::Operation operation,
                        Ip694HubSceneSendService::Progress progress)
{
    Ip694HubMemberResult result;
    try {
        // Building the controller sits inside the try as well, so a factory that throws counts as
        // one failed member and the others go on.
        std::unique_ptr<Ip694EndpointController> controller = factory(*record);
        const Ip694OpsResult outcome = co_await operation(*controller);
        result = Ip694HubMemberResult{outcome.ok, outcome.partial};
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("Ip694Hub: member failed: ") + errorText(e);
        result = Ip694HubMemberResult{false, false};
    }
    // The result goes in before the count drops, so fanOut cannot see zero running members while a
    // result is still to come.
    run->results.append(result);
    if (progress)
        progress(result);
    // The slot is freed before the release, because the woken loop reads this count to decide
    // whether another member may start.
    --run->running;
    if (run->wake)
        run->wake->release();
}

} // namespace

QCoro::Task<QList<Ip694HubMemberResult>> Ip694HubSceneSendService::fanOut(QList<DeviceItem> members, Progress progress,
                                                                          Operation operation)
{
    if (members.isEmpty())
        co_return {};
    const auto run = std::make_shared<FanOutRun>();
    for (const DeviceItem &m : members)
        run->records.push_back(m);
    const ControllerFactory factory = m_factory;
    std::size_t next = 0;
    // With six members, four start and the loop waits; when one finishes, running falls to 3 and
    // the fifth starts. It ends once next is 6 and running is 0.
    while (next < run->records.size() || run->running > 0) {
        // The latch is in place before members start, since a QCoro task runs at once and may
        // finish inside the detach call.
        const auto wake = std::make_shared<SignalLatch>();
        run->wake = wake;
        while (next < run->records.size() && run->running < kMaxInFlight) {
            // Counted before the start, so that a member finishing at once lowers a number that
            // already includes it.
            ++run->running;
            detach(runMember(run, &run->records[next], factory, operation, progress),
                   QStringLiteral("KV-751 hub member operation"));
            ++next;
        }
        // A latch already released is not awaited, because its signal has passed and the wait
        // could hang.
        if (run->running > 0 && !wake->isReleased())
            co_await qCoro(wake.get(), &SignalLatch::released);
    }
    co_return run->results;
}

QCoro::Task<> Ip694RemoteKeyNoOpController::ensureReady()
{
    co_return;
}

// The key is dropped without an error, and lastSendSkipped still answers false.
QCoro::Task<> Ip694RemoteKeyNoOpController::send(RemoteKey)
{
    co_return;
}

QCoro::Task<> Ip694RemoteKeyNoOpController::rePair()
{
    co_return;
}

QCoro::Task<> Ip694RemoteKeyNoOpController::dispose()
{
    co_return;
}

} // namespace kelzo::kv751
