// The hub page's sending and reachability: keys and KV-751 operations fanned
// out to the targets with progress, each member's outcome and one summary,
// probe passes, "Verify" and "Retry failed", and the pad marks the page sets.
#include "ui/remotes/hub/main_page.h"

#include "core/services/service_provider.h"
#include "core/data/device_data.h"
#include "core/devices/kv751/family.h"
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/remote_key_support.h"

#include "core/common/detach.h"
#include "core/common/signal_latch.h"
#include "core/devices/framework/user_lock.h"

#include <QCoro/QCoroSignal>
#include <memory>

namespace kelzo::hub {

namespace {

// Runs one probe and hands its outcome over as soon as it is known.
QCoro::Task<> probeOne(QPointer<RemoteHub> services, DeviceItem member, std::function<void(qint64, bool)> done,
                       std::shared_ptr<int> left, std::function<void()> allDone)
{
    bool reachable = false;
    try {
        if (services)
            reachable = co_await services->pool().probe(member);
    } catch (const std::exception &) {
        reachable = false;
    }
    done(memberIdOf(member), reachable);
    if (--*left == 0)
        allDone();
}

} // namespace

void MainPage::onSendProgress(const RemoteSendMemberResult &result, int done, int total)
{
    m_sendDone = done;
    m_sendTotal = total;
    m_marks.sendFinished(result, probeFailureThreshold());
    m_sendOutcomes.finished(result);
    // Results come from inside the other members' sends: drawing here would hold them up.
    scheduleRebuild();
}

void MainPage::showSendResult(const RemoteSendAggregateResult &aggregate)
{
    QStringList skipped;
    QStringList failed;
    for (const RemoteSendMemberResult &result : aggregate.results) {
        if (result.skipped)
            skipped << result.label;
        else if (!result.ok)
            failed << result.label;
    }
    if (skipped.isEmpty() && failed.isEmpty()) {
        showMessage(aggregate.summaryLine());
        return;
    }
    QStringList parts;
    if (aggregate.sentCount() > 0)
        parts << QStringLiteral("Sent to %1").arg(aggregate.sentCount());
    if (!skipped.isEmpty())
        parts << QStringLiteral("skipped %1 (%2)").arg(skipped.size()).arg(skipped.join(QStringLiteral(", ")));
    if (!failed.isEmpty())
        parts << QStringLiteral("failed %1 (%2)").arg(failed.size()).arg(failed.join(QStringLiteral(", ")));
    showMessage(parts.join(QStringLiteral(", ")));
}

QCoro::Task<> MainPage::fanOutKey(RemoteKey key)
{
    if (m_busy)
        co_return;
    refreshHubFromStore();
    const QList<DeviceItem> targets = m_selection.targetPool(members());
    if (targets.isEmpty()) {
        showMessage(QStringLiteral("Nothing selected — pick remotes or All"));
        co_return;
    }
    const QList<DeviceItem> supporting = RemoteKeySupport::membersSupporting(targets, key);
    if (supporting.isEmpty()) {
        showMessage(QStringLiteral("No selected remotes support that command"));
        co_return;
    }
    if (!m_services)
        co_return;
    QPointer<MainPage> self(this);
    m_sendDone = 0;
    m_sendTotal = int(supporting.size());
    QList<qint64> ids;
    for (const DeviceItem &member : supporting)
        ids << memberIdOf(member);
    m_sendOutcomes.begin(ids);
    // The service lives in this frame, which outlasts the page if it closes meanwhile.
    RemoteSendService service = m_services->sendService();
    // Named, not a temporary of the co_await expression (the compiler destroys those twice).
    RemoteSendService::Progress progress = [self](const RemoteSendMemberResult &member, int done, int total) {
        if (self)
            self->onSendProgress(member, done, total);
    };
    // Every member's send is on its way before the page redraws as busy: the
    // requests start from the loop, and a redraw ahead of them holds them back.
    setBusy(true, Redraw::byCaller);
    QCoro::Task<RemoteSendAggregateResult> sending = service.sendToMembers(supporting, key, std::move(progress));
    scheduleRebuild();
    try {
        const RemoteSendAggregateResult result = co_await std::move(sending);
        if (!self)
            co_return;
        showSendResult(result);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        showMessage(friendlyRemoteError(error));
    }
    m_sendDone = 0;
    m_sendTotal = 0;
    setBusy(false);
}

QCoro::Task<> MainPage::fanOutIp694(QString label, Ip694Run run, QString lockKey)
{
    if (m_busy)
        co_return;
    refreshHubFromStore();
    const QList<DeviceItem> targets = kv751::Ip694HubSceneSendService::ip694Members(m_selection.targetPool(members()));
    if (targets.isEmpty()) {
        showMessage(QStringLiteral("No IP694 remotes in selection"));
        co_return;
    }
    // The installer's lock holds on the hub as on the member's own page.
    QList<DeviceItem> decoders;
    int locked = 0;
    for (const DeviceItem &member : targets) {
        if (lockKey.isEmpty() || checkUserLock(m_provider, member, lockKey))
            decoders << member;
        else
            ++locked;
    }
    const QString lockedNote = locked > 0 ? QStringLiteral(", %1 skipped (locked)").arg(locked) : QString();
    if (decoders.isEmpty()) {
        showMessage(QStringLiteral("%1: %2 skipped (locked)").arg(label).arg(locked));
        co_return;
    }
    QPointer<MainPage> self(this);
    m_sendDone = 0;
    m_sendTotal = int(decoders.size());
    kv751::Ip694HubSceneSendService::Progress progress = [self](const kv751::Ip694HubMemberResult &) {
        if (!self)
            return;
        ++self->m_sendDone;
        self->scheduleRebuild();
    };
    setBusy(true, Redraw::byCaller);
    QCoro::Task<QList<kv751::Ip694HubMemberResult>> running = run(decoders, std::move(progress));
    scheduleRebuild();
    try {
        const QList<kv751::Ip694HubMemberResult> results = co_await std::move(running);
        if (!self)
            co_return;
        int ok = 0;
        int partial = 0;
        int failed = 0;
        for (const kv751::Ip694HubMemberResult &result : results) {
            if (result.ok)
                ++ok;
            else if (result.partial)
                ++partial;
            else
                ++failed;
        }
        if (partial == 0 && failed == 0)
            showMessage(QStringLiteral("%1: ok on %2").arg(label).arg(ok) + lockedNote);
        else if (partial == 0)
            showMessage(QStringLiteral("%1: %2 ok, %3 failed").arg(label).arg(ok).arg(failed) + lockedNote);
        else
            showMessage(QStringLiteral("%1: %2 ok, %3 partial (timing may be set — Apply layout), %4 failed")
                            .arg(label)
                            .arg(ok)
                            .arg(partial)
                            .arg(failed)
                        + lockedNote);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        showMessage(friendlyRemoteError(error));
    }
    m_sendDone = 0;
    m_sendTotal = 0;
    setBusy(false);
}

QCoro::Task<> MainPage::applyIp694Scene(kv751::SceneRecipe recipe)
{
    ServiceProvider *services = &m_provider;
    // Named: temporaries of a co_await expression are destroyed twice by the compiler.
    Ip694Run run = [services, recipe](QList<DeviceItem> members, kv751::Ip694HubSceneSendService::Progress progress)
        -> QCoro::Task<QList<kv751::Ip694HubMemberResult>> {
        kv751::Ip694HubSceneSendService service(kv751::endpoints(*services));
        QCoro::Task<QList<kv751::Ip694HubMemberResult>> sending = service.applySceneToMembers(std::move(members), std::move(progress), recipe);
        const QList<kv751::Ip694HubMemberResult> results = co_await std::move(sending);
        co_return results;
    };
    QCoro::Task<> sending = fanOutIp694(QStringLiteral("Apply scene"), std::move(run), QStringLiteral("applyLayout"));
    co_await std::move(sending);
}

QCoro::Task<> MainPage::clearIp694()
{
    ServiceProvider *services = &m_provider;
    // Named: temporaries of a co_await expression are destroyed twice by the compiler.
    Ip694Run run = [services](QList<DeviceItem> members, kv751::Ip694HubSceneSendService::Progress progress)
        -> QCoro::Task<QList<kv751::Ip694HubMemberResult>> {
        kv751::Ip694HubSceneSendService service(kv751::endpoints(*services));
        QCoro::Task<QList<kv751::Ip694HubMemberResult>> sending = service.clearMembers(std::move(members), std::move(progress));
        const QList<kv751::Ip694HubMemberResult> results = co_await std::move(sending);
        co_return results;
    };
    QCoro::Task<> sending = fanOutIp694(QStringLiteral("Clear"), std::move(run), QStringLiteral("clearDisplay"));
    co_await std::move(sending);
}

QCoro::Task<> MainPage::setIp694Canvas(kv751::Ip694Canvas canvas)
{
    ServiceProvider *services = &m_provider;
    // Named: temporaries of a co_await expression are destroyed twice by the compiler.
    Ip694Run run = [services, canvas](QList<DeviceItem> members, kv751::Ip694HubSceneSendService::Progress progress)
        -> QCoro::Task<QList<kv751::Ip694HubMemberResult>> {
        kv751::Ip694HubSceneSendService service(kv751::endpoints(*services));
        QCoro::Task<QList<kv751::Ip694HubMemberResult>> sending = service.setCanvasOnMembers(canvas, std::move(members), std::move(progress));
        const QList<kv751::Ip694HubMemberResult> results = co_await std::move(sending);
        co_return results;
    };
    QCoro::Task<> sending = fanOutIp694(QStringLiteral("Set display output"), std::move(run), QStringLiteral("decoderChannel"));
    co_await std::move(sending);
}

QCoro::Task<bool> MainPage::editHubAndRefresh(std::function<void(DeviceItem &stored)> edit)
{
    QPointer<MainPage> self(this);
    QCoro::Task<bool> storing = RemoteHubStore::editHub(m_provider.devices(), m_hub, std::move(edit));
    const QString problem = m_provider.devices().lastWriteProblem();
    const bool saved = co_await std::move(storing);
    if (!self)
        co_return saved;
    if (!saved)
        showMessage(problem.isEmpty() ? QStringLiteral("Could not save the hub — check the device list storage and try again")
                                      : problem);
    rebuild();
    co_return saved;
}

QCoro::Task<> MainPage::probeMembers(std::optional<QList<qint64>> onlyIds)
{
    refreshHubFromStore();
    QList<DeviceItem> listed;
    for (const DeviceItem &member : members())
        if (!onlyIds || onlyIds->contains(memberIdOf(member)))
            listed << member;
    if (listed.isEmpty())
        co_return;
    const int pass = m_marks.beginPass();
    QPointer<MainPage> self(this);
    const int threshold = probeFailureThreshold();
    auto latch = std::make_shared<SignalLatch>();
    auto left = std::make_shared<int>(int(listed.size()));
    auto record = [self, pass, threshold](qint64 id, bool reachable) {
        if (!self || !self->m_marks.isLatest(pass))
            return;
        const std::optional<bool> before = self->m_marks.mark(id);
        if (reachable)
            self->m_marks.probeSucceeded(id);
        else
            self->m_marks.probeFailed(id, threshold);
        if (self->m_marks.mark(id) != before)
            self->rebuild();
    };
    const std::function<void()> allDone = [latch] { latch->release(); };
    for (const DeviceItem &member : std::as_const(listed))
        detach(probeOne(m_services, member, record, left, allDone), QStringLiteral("[hub] probing a member"));
    if (!latch->isReleased())
        co_await qCoro(latch.get(), &SignalLatch::released);
}

QCoro::Task<> MainPage::verifyAll()
{
    if (m_busy)
        co_return;
    QPointer<MainPage> self(this);
    setBusy(true);
    co_await probeMembers();
    if (!self)
        co_return;
    int ready = 0;
    int needPairing = 0;
    int offline = 0;
    int checking = 0;
    for (const DeviceItem &member : members()) {
        const std::optional<bool> mark = m_marks.mark(memberIdOf(member));
        if (!mark)
            ++checking;
        else if (!*mark)
            ++offline;
        else if (RemoteHubStore::requiresPairing(member) && !RemoteHubStore::hasPairingCredentials(member))
            ++needPairing;
        else
            ++ready;
    }
    QStringList parts;
    if (ready)
        parts << QStringLiteral("%1 ready").arg(ready);
    if (needPairing)
        parts << QStringLiteral("%1 need pairing").arg(needPairing);
    if (offline)
        parts << QStringLiteral("%1 offline").arg(offline);
    if (checking)
        parts << QStringLiteral("%1 checking").arg(checking);
    showMessage(parts.isEmpty() ? QStringLiteral("No members to verify")
                                : QStringLiteral("Verified: ") + parts.join(QStringLiteral(", ")));
    setBusy(false);
}

QCoro::Task<> MainPage::retryFailed()
{
    if (m_busy)
        co_return;
    QList<qint64> ids;
    for (const DeviceItem &member : members())
        if (m_marks.mark(memberIdOf(member)) != std::optional<bool>(true))
            ids << memberIdOf(member);
    if (ids.isEmpty()) {
        showMessage(QStringLiteral("All members are online"));
        co_return;
    }
    QPointer<MainPage> self(this);
    setBusy(true);
    co_await probeMembers(ids);
    if (!self)
        co_return;
    int online = 0;
    for (const qint64 id : std::as_const(ids))
        if (m_marks.mark(id) == std::optional<bool>(true))
            ++online;
    showMessage(QStringLiteral("Retried %1 — %2 now online").arg(ids.size()).arg(online));
    setBusy(false);
}

QCoro::Task<> MainPage::markPadOpen(qint64 memberId)
{
    if (!m_services)
        co_return;
    m_ownPadMarks[memberId] += 1;
    QPointer<RemoteHub> services = m_services;
    co_await services->pool().markPadActive(memberId);
}

QCoro::Task<> MainPage::markPadClosed(qint64 memberId)
{
    if (!m_services || m_ownPadMarks.value(memberId) == 0)
        co_return;
    if (--m_ownPadMarks[memberId] == 0)
        m_ownPadMarks.remove(memberId);
    QPointer<RemoteHub> services = m_services;
    co_await services->pool().clearPadActive(memberId);
}

} // namespace kelzo::hub
