// Layout "remote" commands through the context's executor to fake Roku
// members, and the pool's lanes, limits and time-outs with scripted controllers.
#include "core/layout/exec/command_executor.h"
#include "core/layout/model/layout_command.h"
#include "core/remote_hub/remote_hub.h"
#include "hub_records.h"
#include "peers/roku/fake_roku_ecp.h"
#include "support/sandbox.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using namespace kelzo::test;

namespace {

// Counts sends in progress across all controllers of a test.
struct Traffic
{
    // Goes up when a send starts and down when its wait ends; maxInFlight keeps the highest value
    // seen, which is how a test reads the number of parallel lanes.
    int inFlight = 0;
    int maxInFlight = 0;
    // Raised by the test's controller factory, so a send that reuses a pooled controller leaves it
    // unchanged.
    int built = 0;
    int probes = 0;
    // The same pair of counts for one member id. A maximum of 1 means that the sends to that
    // member never overlapped.
    QHash<qint64, int> perMember;
    QHash<qint64, int> maxPerMember;
    // Member ids in the order their sends finished, not the order they started.
    QList<qint64> order;
};

// Where a controller stalls: connect holds up ensureReady, send holds up the key itself, and none
// lets both finish.
enum class Hang { none, connect, send };

// A controller without a network that waits for a set time and writes what happens into the shared
// Traffic. It keeps a reference, so the Traffic must outlive the controllers and the pool that
// owns them; the tests declare it first for that reason.
class ScriptedController : public RemoteController
{
public:
    ScriptedController(Traffic &traffic, qint64 id, int delay_ms, Hang hang)
        : m_traffic(traffic), m_id(id), m_delay_ms(delay_ms), m_hang(hang)
    {
    }
    // Ready from the start, even for a controller whose ensureReady stalls, so the connection
    // state says nothing about the stall.
    RemoteConnectionState connectionState() const override { return RemoteConnectionState::ready; }
    QString statusText() const override { return QString(); }
    QCoro::Task<> ensureReady() override
    {
        // An hour is far beyond the pool's time-outs in these tests, so the pool has to give up
        // first.
        if (m_hang == Hang::connect)
            co_await QCoro::sleepFor(std::chrono::hours(1));
    }
    QCoro::Task<> send(RemoteKey) override
    {
        ++m_traffic.inFlight;
        m_traffic.maxInFlight = std::max(m_traffic.maxInFlight, m_traffic.inFlight);
        // A member not seen before starts at 0 in both hashes, so its first send gives 1. A second
        // send entering before the first has ended would give 2 and stay recorded as the maximum.
        m_traffic.maxPerMember[m_id] = std::max(m_traffic.maxPerMember[m_id], ++m_traffic.perMember[m_id]);
        // The timer lives in the coroutine's frame: it stays alive while the send is suspended and
        // is destroyed together with the frame.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(m_hang == Hang::send ? 3600000 : m_delay_ms);
        co_await timer;
        // Reached only after the wait, so a send that stalls is still counted as in progress and
        // never appears in order.
        --m_traffic.perMember[m_id];
        --m_traffic.inFlight;
        m_traffic.order << m_id;
    }
    bool lastSendSkipped() const override { return false; }
    QCoro::Task<> rePair() override { co_return; }
    QCoro::Task<> dispose() override { co_return; }

private:
    Traffic &m_traffic;
    qint64 m_id;
    int m_delay_ms;
    Hang m_hang;
};

// Turns a task into one comparable text: "ok: " and the result on success, or the bare message of
// a KelzoException. Other exceptions pass through to the caller.
QString outcome(QCoro::Task<QString> task)
{
    try {
        // The limit of 30 seconds keeps a command that never finishes from blocking the test run.
        return QStringLiteral("ok: ") + waitTask(std::move(task), std::chrono::milliseconds(30000));
    } catch (const KelzoException &e) {
        return e.message();
    }
}

// The name "Key" matters, because the executor's error text quotes it, as in the case where hubId
// names a remote.
layout::LayoutCommand remoteCommand(const Json &parameters)
{
    auto command = layout::LayoutCommand::custom(QStringLiteral("r"), QStringLiteral("Key"), layout::Protocol::remote,
                                                 QString(), layout::PayloadFormat::string, std::nullopt, std::nullopt);
    command.parameters = parameters;
    return command;
}

} // namespace

class TestRemoteHubSendPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<Sandbox> m_sandbox;
    AppContext &context() { return m_sandbox->context(); }
    DeviceData &devices() { return context().devices(); }

    // Sends the parameters through the context's executor, as a layout would, and gives the
    // outcome as text. The layout device id stands for the open layout, whose own hub is used when
    // the parameters name none.
    QString queue(const Json &parameters, std::optional<qint64> layoutDeviceId = std::nullopt)
    {
        layout::CommandContext commandContext;
        commandContext.layoutDeviceId = layoutDeviceId;
        return outcome(context().commandExecutor().queue(remoteCommand(parameters), std::nullopt, std::nullopt,
                                                         commandContext));
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<Sandbox>();
        waitTask(devices().initDatabase());
    }
    void cleanup()
    {
        // The pool belongs to the hub of this context, so its controllers have to be disposed
        // while the sandbox still exists.
        waitTask(RemoteHub::of(context()).pool().disposeAll());
        m_sandbox.reset();
    }

    void layoutCommandReachesRokuMembers()
    {
        FakeRokuEcp first, second, padOpen;
        // Each fake needs its own loopback address, since a member is told apart by its address. A
        // machine that cannot give three skips the test instead of failing it.
        if (!first.start() || !second.start() || !padOpen.start())
            QSKIP("no free loopback address for the fake Rokus");
        const qint64 a = storeRecord(context(), hubRecord("-10", "Den", first.address()));
        const qint64 b = storeRecord(context(), hubRecord("-10", "Bar", second.address()));
        // Nothing listens there: the probe finds it offline.
        const qint64 gone = storeRecord(context(), hubRecord("-10", "Attic", QStringLiteral("127.0.93.17")));
        const qint64 pad = storeRecord(context(), hubRecord("-10", "Office", padOpen.address()));
        const qint64 hub = storeRecord(context(), hubRecord("-13", "Hub", QString(), hubData({a, b, gone, pad}, a)));
        RemoteControllerPool &pool = RemoteHub::of(context()).pool();
        // Marked before the command goes out; otherwise Office would be sent the key like the
        // others.
        waitTask(pool.markPadActive(pad));

        // Of four members, Den and Bar get the key, Attic is offline and Office is held by its
        // pad. The text has no "ok: " in front, so a partly skipped send ends as an exception that
        // carries the summary, although two remotes did act.
        QCOMPARE(queue(Json{{"remoteKey", "volUp"}, {"scope", "all"}, {"hubId", QString::number(hub)}}),
                 QStringLiteral("Sent to 2, skipped 2 — Attic: Member %1 (127.0.93.17) appears offline — reachability "
                                "probe failed; Office: Member %2 has a dedicated pad open — pool send blocked")
                     .arg(gone)
                     .arg(pad));
        QCOMPARE(first.commands(), QStringList{QStringLiteral("/keypress/VolumeUp")});
        QCOMPARE(second.commands(), QStringList{QStringLiteral("/keypress/VolumeUp")});
        // The blocked member is not contacted at all, not even by a probe.
        QCOMPARE(padOpen.requestCount(), 0);
        QVERIFY(pool.contains(a) && !pool.contains(gone));

        // Scope one goes to the default member, on its pooled controller.
        QCOMPARE(queue(Json{{"remoteKey", "home"}, {"hubId", hub}}), QStringLiteral("ok: Sent to 1 remote(s)"));
        // Den goes from one command to two while Bar stays at one, so the key went to the default
        // member alone.
        QCOMPARE(first.commands().size(), 2);
        QCOMPARE(second.commands().size(), 1);
        // Once the pad mark is cleared the same member accepts a key again. Naming it in memberId
        // also shows that an explicit member wins over the default, Den.
        waitTask(pool.clearPadActive(pad));
        QCOMPARE(queue(Json{{"remoteKey", "home"}, {"hubId", hub}, {"memberId", pad}}),
                 QStringLiteral("ok: Sent to 1 remote(s)"));
    }

    // Each row names a form that the test turns into parameters. Ids exist only after the records
    // are stored, so {member} and {stranger} mark where they go in the expected text.
    void parameterForms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hubId as text") << "text" << "ok: Sent to 1 remote(s)";
        QTest::newRow("open layout's hub") << "layout" << "ok: Sent to 1 remote(s)";
        QTest::newRow("one without default or member")
            << "noDefault" << "Remote scope \"one\" requires memberId or hub defaultMemberId";
        QTest::newRow("member of no hub") << "stranger" << "Hub member {stranger} not found";
        QTest::newRow("hubId of a remote") << "notHub" << "Remote command \"Key\": hub {member} not found";
        QTest::newRow("empty hub, scope all") << "emptyAll" << "No remotes to send to";
    }
    void parameterForms()
    {
        QFETCH(QString, form);
        QFETCH(QString, expected);
        FakeRokuEcp roku;
        if (!roku.start())
            QSKIP("no free loopback address for the fake Roku");
        const qint64 member = storeRecord(context(), hubRecord("-10", "Den", roku.address()));
        // A stored remote that is in no hub's member list. The error must come from the membership
        // check, as the record itself exists.
        const qint64 stranger = storeRecord(context(), hubRecord("-10", "Away", QStringLiteral("127.0.93.18")));
        const qint64 withDefault = storeRecord(context(), hubRecord("-13", "Hub", QString(), hubData({member}, member)));
        const qint64 noDefault =
            storeRecord(context(), hubRecord("-13", "Bare", QString(), hubData({member}, std::nullopt)));
        const qint64 empty = storeRecord(context(), hubRecord("-13", "Empty", QString(), hubData({}, std::nullopt)));
        // Keeps the hub id as text inside the layout's data, so this row also covers reading a
        // text id from there.
        const qint64 layoutDevice = storeRecord(
            context(), hubRecord("-2", "Wall", QString(),
                                 toJsonText(Json{{"layout", Json{{"remoteHubId", QString::number(withDefault)}}}})));

        // No scope is given here, and the rows that leave it out behave as scope "one".
        Json parameters{{"remoteKey", "up"}};
        std::optional<qint64> open;
        if (form == QLatin1String("text"))
            parameters["hubId"] = QString::number(withDefault);
        else if (form == QLatin1String("layout"))
            open = layoutDevice;
        else if (form == QLatin1String("noDefault"))
            parameters["hubId"] = noDefault;
        else if (form == QLatin1String("stranger"))
            parameters.update(Json{{"hubId", withDefault}, {"memberId", stranger}});
        else if (form == QLatin1String("notHub"))
            parameters["hubId"] = member;
        else if (form == QLatin1String("emptyAll"))
            parameters.update(Json{{"hubId", empty}, {"scope", "all"}});
        // For member id 1, "hub {member} not found" becomes "hub 1 not found". Rows without a
        // marker are left as they are.
        expected.replace(QStringLiteral("{member}"), QString::number(member));
        expected.replace(QStringLiteral("{stranger}"), QString::number(stranger));
        QCOMPARE(queue(parameters, open), expected);
    }

    // Checks a send to ten members at once, then reuse of a pooled controller, then its
    // replacement when the record changes.
    void fanOutLimitsAndOrder()
    {
        Traffic traffic;
        RemoteControllerPool pool(
            &devices(),
            [&traffic](const DeviceItem &record) {
                ++traffic.built;
                // The wait falls by 15 ms per id, from 185 ms for member 1 to 50 ms for member 10.
                const qint64 id = record.id.get();
                // Later members answer sooner, so completion order differs from member order.
                return std::make_unique<ScriptedController>(traffic, id, int(200 - id * 15), Hang::none);
            },
            [&traffic](DeviceItem, int) -> QCoro::Task<bool> {
                // Counts the probe and reports the member as reachable, so no member is skipped
                // here.
                ++traffic.probes;
                co_return true;
            },
            [](DeviceItem) -> QCoro::Task<void> { co_return; });
        QList<DeviceItem> members;
        for (qint64 id = 1; id <= 10; ++id) {
            DeviceItem record = hubRecord("-10", QStringLiteral("M%1").arg(id), QStringLiteral("10.0.0.%1").arg(id));
            // These records are never stored; the ids 1 to 10 are set by hand and the records go
            // straight to the service.
            record.id = id;
            members << record;
        }
        RemoteSendService service(devices(), pool);
        QList<int> progress;
        const RemoteSendAggregateResult result = waitTask(service.sendToMembers(
            members, RemoteKey::up, [&progress](const RemoteSendMemberResult &, int done, int) { progress << done; }));
        // Ten members must fill four lanes and no more: a lower maximum would mean that the lanes
        // are not used, a higher one that the limit does not hold.
        QCOMPARE(traffic.maxInFlight, 4);
        QCOMPARE(result.results.size(), 10);
        // Results follow the member list, whichever send ends first.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(result.results[i].memberId, qint64(i + 1));
        // Of four sends started together, member 4 ends after 140 ms and member 1 after 185 ms, so
        // the finishing order cannot be 1 to 10. Without this check the one above would prove
        // little.
        QVERIFY(traffic.order != (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // The done count rises by one for each finished member, whichever member that is.
        QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(result.summaryLine(), QStringLiteral("Sent to 10 remote(s)"));

        // Two keys to one member at once: one probe, one controller, one send at a time.
        traffic = Traffic();
        // Both tasks are started before either is awaited, so the second key arrives while the
        // first is still being sent and has to wait for it.
        auto firstKey = pool.send(members[0], RemoteKey::up);
        auto secondKey = pool.send(members[0], RemoteKey::down);
        waitTask(std::move(firstKey));
        waitTask(std::move(secondKey));
        QCOMPARE(traffic.probes, 0); // still pooled from the fan-out
        QCOMPARE(traffic.maxPerMember.value(1), 1);
        QCOMPARE(traffic.order, (QList<qint64>{1, 1}));

        // A changed record (its page stored a new pairing) gets a new controller after a probe.
        DeviceItem changed = members[0];
        // The id stays 1 and only the data differs, which is enough for the pooled controller to
        // be replaced. The counters were reset above, so 1 and 1 below belong to this send alone.
        changed.data = QStringLiteral(R"({"pairToken":"new"})");
        waitTask(pool.send(changed, RemoteKey::up));
        QCOMPARE(traffic.built, 1);
        QCOMPARE(traffic.probes, 1);
        waitTask(pool.disposeAll());
        QCOMPARE(pool.length(), 0);
    }

    // Gives five members one outcome each: 1 stalls while connecting, 2 stalls while sending, 3
    // succeeds, 4 fails its probe and 5 has a pad open.
    void timeoutsAndSkipsInTheSummary()
    {
        Traffic traffic;
        QHash<qint64, Hang> hangs{{1, Hang::connect}, {2, Hang::send}};
        RemoteControllerPool pool(
            &devices(),
            [&](const DeviceItem &record) {
                return std::make_unique<ScriptedController>(traffic, record.id.get(), 1,
                                                            hangs.value(record.id.get(), Hang::none));
            },
            [](DeviceItem record, int) -> QCoro::Task<bool> { co_return record.id.get() != 4; },
            [](DeviceItem) -> QCoro::Task<void> { co_return; });
        // Both limits are set before the first send and are short against the one-hour stall. The
        // messages below show them in seconds, so 1000 ms reads as 1s.
        pool.connectTimeout_ms = 1000;
        pool.sendTimeout_ms = 1000;
        QList<DeviceItem> members;
        for (qint64 id = 1; id <= 5; ++id) {
            DeviceItem record = hubRecord("-10", QStringLiteral("M%1").arg(id), QStringLiteral("10.0.0.%1").arg(id));
            record.id = id;
            members << record;
        }
        waitTask(pool.markPadActive(5));
        RemoteSendService service(devices(), pool);
        const RemoteSendAggregateResult result = waitTask(service.sendToMembers(members, RemoteKey::mute));
        // The two stalls give different messages, so a reader can tell whether the set never
        // connected or did not finish the key.
        QCOMPARE(result.results[0].message.value_or(QString()), QStringLiteral("Remote connect timed out after 1s"));
        QCOMPARE(result.results[1].message.value_or(QString()), QStringLiteral("Remote send timed out after 1s"));
        QVERIFY(result.results[2].ok);
        // A skipped member is not ok either, so ok alone does not tell a skip from a failure.
        QVERIFY(result.results[3].skipped && !result.results[3].ok);
        QVERIFY(result.results[4].skipped && !result.results[4].ok);
        // Member 3 is the one sent, 4 and 5 are the two skipped, 1 and 2 the two failed.
        QCOMPARE(result.summaryLine(), QStringLiteral("Sent to 1, skipped 2, failed 2"));
        // Failed members are not kept.
        QVERIFY(!pool.contains(1) && !pool.contains(2) && pool.contains(3));
        waitTask(pool.disposeAll());
        // Disposing the pool also drops the pad marks, without a call to clearPadActive.
        QVERIFY(!pool.isPadActive(5));
    }
};

// The fakes, timers and coroutines need a running event loop but no windows, so a QCoreApplication
// is enough.
QTEST_GUILESS_MAIN(TestRemoteHubSendPeer)
#include "tst_remote_hub_send_peer.moc"
