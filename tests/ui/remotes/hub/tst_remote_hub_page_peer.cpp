// The hub page opened from a stored hub the way the home list opens it, with
// Roku members on fake ECP servers and fake controllers for the other kinds:
// the selection rules, a key to a group with progress, summary and marks, the
// failure threshold, "Verify" and "Retry failed", what closing the page
// leaves in the pool, and pictures of the page at two sizes.
#include "core/common/signal_latch.h"
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/hub/remote_member_reachability.h"
#include "core/remotes/hub/hub_records.h"
#include "peers/roku/fake_roku_ecp.h"
#include "support/fake_remote_controller.h"
#include "support/ui/device_page_fixture.h"
#include "ui/remotes/hub/hub_command_board.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/remotes/hub/hub_message_bar.h"
#include "ui/remotes/hub/hub_target_strip.h"
#include "ui/remotes/hub/main_page.h"

#include "support/remote_kind_ids.h"
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::kLgKind;
using kelzo::test::kSamsungKind;
using kelzo::test::kRokuKind;
using kelzo::test::kDecoderKind;
using namespace kelzo::hub;
using namespace kelzo::test;

namespace {

// Pairing data for members that must count as paired. In verifyAndRetryFailed the member stored
// with it is reported as ready, while the reachable one stored with no data is reported as needing
// pairing.
const QString kPaired = QStringLiteral(R"({"clientKey":"paired-key"})");

// Members that are not Rokus: their reachability and whether their sends
// fail, by address; the keys each was sent. A probe of an address with a
// gate answers once the test opens it.
struct FakeKinds
{
    // An address with no entry counts as reachable, so a test lists only the members that should
    // be offline.
    QHash<QString, bool> reachable;
    // Read when a controller is built, so a change reaches only controllers made after it; one
    // already in the pool keeps the behaviour it was built with.
    QSet<QString> failing;
    // Filled when a controller is destroyed, not when it sends. A test has to empty the pool
    // before it reads this.
    QHash<QString, QList<RemoteKey>> sent;
    // Shared ownership lets the test and a suspended probe hold the same latch, whichever lets go
    // of it last.
    QHash<QString, std::shared_ptr<SignalLatch>> probeGates;

    // Both callbacks keep a pointer to this object, so it must stay at the same address for as
    // long as the pool can call them. Kind "-10" goes to the real controller and the real probe,
    // which talk to the fake servers over loopback; the other kinds are answered from the tables
    // above.
    void install(RemoteControllerPool &pool)
    {
        pool.setControllerFactory([this](const DeviceItem &record) -> std::unique_ptr<RemoteController> {
            if (record.kvId.get() == QLatin1String("-10"))
                return createRemoteController(record);
            auto controller = std::make_unique<FakeRemoteController>();
            // The controller is handed over already connected, so no test has to script a
            // connection before its first send.
            controller->set(RemoteConnectionState::ready);
            const QString ip = record.ipaddr.get();
            if (failing.contains(ip))
                controller->failSends = RemoteError(RemoteErrorKind::plain, QStringLiteral("The set refused the key"));
            // The call record is fetched now because QObject emits destroyed from its base
            // destructor, when the members of the derived controller are already gone.
            auto calls = controller->calls();
            // Appending instead of assigning keeps the keys of every controller made for an
            // address, in the order the controllers are destroyed.
            QObject::connect(controller.get(), &QObject::destroyed, [this, ip, calls] { sent[ip] += calls->sent; });
            return controller;
        });
        // The record is taken by value: the coroutine can be suspended at a gate long after the
        // caller's own copy has gone.
        pool.setProbe([this](DeviceItem record, int timeout_ms) -> QCoro::Task<bool> {
            if (record.kvId.get() == QLatin1String("-10"))
                co_return co_await RemoteMemberReachability::probe(record, timeout_ms);
            const QString ip = record.ipaddr.get();
            // A latch that is already open must not be awaited, since its signal has been emitted
            // and would not come again. The local pointer also keeps the latch alive during the
            // wait.
            if (const std::shared_ptr<SignalLatch> gate = probeGates.value(ip); gate && !gate->isReleased())
                co_await qCoro(gate.get(), &SignalLatch::released);
            // Looked up after the gate opens, so a test can still change the answer while the
            // probe is held.
            co_return reachable.value(ip, true);
        });
    }
};

} // namespace

// Qt Test calls init and cleanup around each test function and each data row, so stored records,
// pooled controllers and marks do not carry over. Tests store the members first, then a hub that
// lists their ids, then open the page and drive it through its widgets or its fan-out methods.
class TestRemoteHubPagePeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicePageFixture> m_fixture;
    // Reset by assignment in init, which keeps its address: the callbacks installed in the pool
    // point to it.
    FakeKinds m_kinds;

    AppContext &context() { return m_fixture->context(); }
    RemoteControllerPool &pool() { return RemoteHub::of(context()).pool(); }

    // Returns the id of the new record, which hubs and groups use to name the member. Leaving out
    // the data stores a member without pairing.
    qint64 store(const QString &kvId, const QString &tag, const QString &ip, const QString &data = QString())
    {
        return storeRecord(context(), hubRecord(kvId, tag, ip, data));
    }
    // The members must be stored before the hub, because the hub record holds their ids. Their
    // order here is the order in which the hub lists them.
    qint64 storeHub(const QList<qint64> &members, const Json &groups = Json())
    {
        return storeRecord(context(), hubRecord("-13", "Bar hub", QString(), hubData(members, std::nullopt, groups)));
    }
    // The page gets the record as read back from the store, not the one the test built, so it
    // starts from what was really saved. Callers check the result for null before they use it.
    MainPage *open(qint64 hubId)
    {
        MainPage *page = m_fixture->open<MainPage>(storedRecord(context(), hubId), QStringLiteral("/MainPageRemoteHub"));
        return page;
    }
    // Adds a member to the stored hub, as another screen would.
    void join(qint64 hubId, qint64 memberId)
    {
        // Starts from a fresh copy of the stored hub, so members added by an earlier join are
        // kept. An open page shows the new member only after a reload, which the caller has to
        // start.
        DeviceItem hub = storedRecord(context(), hubId);
        QList<qint64> ids = RemoteHubStore::memberIdsOf(hub);
        ids << memberId;
        RemoteHubStore::writeMembership(hub, std::nullopt, ids);
        // A failed QVERIFY in a helper marks the test as failed but returns only from the helper;
        // the calling test goes on.
        QVERIFY(waitTask(RemoteHubStore::persistHub(context().devices(), hub)));
    }
    static QString lastMessage(MainPage *page)
    {
        // Messages queue up, so the newest one is the last still waiting, or the one on show when
        // none waits. Reading only the shown message would give an older one whenever several were
        // posted in quick succession.
        const QStringList pending = page->messageBar()->pending();
        return pending.isEmpty() ? page->messageBar()->current() : pending.last();
    }
    static QString detailOf(MainPage *page, qint64 id) { return page->rail()->row(id)->secondLine(); }

private Q_SLOTS:
    void init()
    {
        // The fixture has to exist before the fakes are installed, because pool() reaches the pool
        // through the fixture's context.
        m_fixture = std::make_unique<DevicePageFixture>();
        m_kinds = FakeKinds();
        m_kinds.install(pool());
    }
    void cleanup()
    {
        // The fixture goes while m_kinds is still alive, so controllers destroyed with it can
        // still record their keys there.
        m_fixture.reset();
    }

    // Steps: "toggle N" (the N-th member, from 0), "all", "clear", "group N"
    // (the N-th stored group, by its chip), "join" (a new member joins; the
    // page is reloaded with F5).
    void selectionRules_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("strip");
        QTest::newRow("opens with every member") << QStringList{} << "3 remotes · all" << "Sending to all · 3 remotes";
        // Members 0 and 2 remain. No stored group has exactly these two, so the strip gives a
        // count instead of a group name.
        QTest::newRow("one toggled off") << QStringList{"toggle 1"} << "2 of 3 selected" << "2 remotes selected";
        // Once narrowed, the selection is a fixed set: the fourth member raises the total to 4 but
        // the selected count stays 2.
        QTest::newRow("narrowed, a member joins unselected")
            << QStringList{"toggle 1", "join"} << "2 of 4 selected" << "2 remotes selected";
        // "All" is a rule rather than a list of three ids, so the member that joins is selected as
        // well.
        QTest::newRow("all, a member joins selected") << QStringList{"join"} << "4 remotes · all"
                                                     << "Sending to all · 4 remotes";
        // An empty selection made with Clear differs from "all": the reload must not fill it
        // again, and the new member stays out too.
        QTest::newRow("cleared stays empty after a reload")
            << QStringList{"clear", "join"} << "4 remotes · none selected" << "Nothing selected — pick remotes or All";
        QTest::newRow("all again follows joins") << QStringList{"clear", "all", "join"} << "4 remotes · all"
                                                 << "Sending to all · 4 remotes";
        QTest::newRow("a group chosen") << QStringList{"group 0"} << "2 of 3 selected" << "Sending to Front · 2 remotes";
        // Group 0 holds members 0 and 1. Toggling member 0 leaves one, which no longer matches the
        // group, so the strip drops the group's name.
        QTest::newRow("a group chosen, then narrowed")
            << QStringList{"group 0", "toggle 0"} << "1 of 3 selected" << "1 remote selected";
        // Group 1 holds all three members, so choosing it counts as selecting all. That is why the
        // fourth member joins selected instead of giving "3 of 4".
        QTest::newRow("a group of every member follows joins")
            << QStringList{"clear", "group 1", "join"} << "4 remotes · all" << "Sending to all · 4 remotes";
        // Toggling member 2 off leaves members 0 and 1, which are the members of both "Front" and
        // "Front too". The group stored first gives its name, although no group chip was clicked.
        QTest::newRow("first of two equal groups is active")
            << QStringList{"toggle 2"} << "2 of 3 selected" << "Sending to Front · 2 remotes";
    }
    void selectionRules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, subtitle);
        QFETCH(QString, strip);
        QList<qint64> ids;
        // The size is read before the append, so the three members get the addresses ending in 1,
        // 2 and 3.
        for (const QString &tag : {QStringLiteral("Den"), QStringLiteral("Bar"), QStringLiteral("Attic")})
            ids << store(kLgKind, tag, QStringLiteral("127.0.94.%1").arg(ids.size() + 1), kPaired);
        // Group ids start at 1 while the steps count from 0, so "group 0" clicks hubChipGroup_1.
        // "Front too" has the same members as "Front" in the other order.
        const Json groups = Json::array({Json{{"id", 1}, {"name", "Front"}, {"memberIds", Json::array({ids[0], ids[1]})}},
                                         Json{{"id", 2}, {"name", "Everyone"}, {"memberIds", Json::array({ids[0], ids[1], ids[2]})}},
                                         Json{{"id", 3}, {"name", "Front too"}, {"memberIds", Json::array({ids[1], ids[0]})}}});
        const qint64 hub = storeHub(ids, groups);
        MainPage *page = open(hub);
        QVERIFY(page);
        for (const QString &step : steps) {
            // The part after the first space: "1" for "toggle 1", empty for steps without a
            // number, which do not use it.
            const QString arg = step.section(u' ', 1);
            if (step.startsWith(QLatin1String("toggle"))) {
                QTest::mouseClick(page->rail()->row(ids[arg.toInt()]), Qt::LeftButton);
            } else if (step == QLatin1String("all")) {
                QTest::mouseClick(page->strip()->chip(QStringLiteral("hubChipAll")), Qt::LeftButton);
            } else if (step == QLatin1String("clear")) {
                QTest::mouseClick(page->rail()->clearButton(), Qt::LeftButton);
            } else if (step.startsWith(QLatin1String("group"))) {
                QTest::mouseClick(page->strip()->chip(QStringLiteral("hubChipGroup_%1").arg(arg.toInt() + 1)),
                                  Qt::LeftButton);
            } else if (step == QLatin1String("join")) {
                // The newcomer gets an address outside the three used above, so that it is a
                // separate member.
                const qint64 id = store(kSamsungKind, QStringLiteral("Patio"), QStringLiteral("127.0.94.9"));
                join(hub, id);
                // F5 reloads, as a pull does on a touch screen.
                QTest::keyClick(page->rail()->row(ids[0]), Qt::Key_F5);
                // The key only starts the reload, so the test waits for the member list to grow.
                // The fixed 4 is the three first members plus one, which allows one join in a row
                // of steps.
                QTRY_COMPARE(page->members().size(), 4);
            }
        }
        QCOMPARE(page->subtitle(), subtitle);
        QCOMPARE(page->strip()->subtitleText(), strip);
        // An active group withholds nothing but its own chip's mark; with all selected no group is active.
        const bool groupActive = strip.startsWith(QLatin1String("Sending to Front"));
        QCOMPARE(page->strip()->chip(QStringLiteral("hubChipGroup_1"))->isChecked(), groupActive);
        // "Everyone" stays unmarked even after its own chip was clicked, because a selection of
        // every member is shown as all, not as a group.
        QVERIFY(!page->strip()->chip(QStringLiteral("hubChipGroup_2"))->isChecked());
    }

    // A group whose members all left is not offered; a reload deletes it from the stored hub.
    void departedGroupIsPrunedOnReload()
    {
        const qint64 stays = store(kLgKind, QStringLiteral("Den"), QStringLiteral("127.0.94.1"), kPaired);
        const qint64 leaves = store(kLgKind, QStringLiteral("Bar"), QStringLiteral("127.0.94.2"), kPaired);
        const Json groups = Json::array({Json{{"id", 1}, {"name", "Gone"}, {"memberIds", Json::array({leaves})}},
                                         Json{{"id", 2}, {"name", "Kept"}, {"memberIds", Json::array({stays, leaves})}}});
        const qint64 hub = storeHub({stays, leaves}, groups);
        MainPage *page = open(hub);
        QVERIFY(page);
        // Makes sure the chip exists first; otherwise its absence after the reload would prove
        // nothing.
        QVERIFY(page->strip()->chip(QStringLiteral("hubChipGroup_1")));

        // Changes the stored hub behind the open page, which still shows both members until F5.
        DeviceItem record = storedRecord(context(), hub);
        RemoteHubStore::writeMembership(record, std::nullopt, {stays});
        QVERIFY(waitTask(RemoteHubStore::persistHub(context().devices(), record)));
        QTest::keyClick(page->rail()->row(stays), Qt::Key_F5);
        QTRY_VERIFY(!page->strip()->chip(QStringLiteral("hubChipGroup_1")));
        // "Kept" had two members and loses one, so it stays on offer with the count of those still
        // in the hub.
        QCOMPARE(page->strip()->chip(QStringLiteral("hubChipGroup_2"))->text(), QStringLiteral("Kept (1)"));
        // The page may update its chips before the hub is saved, so the store is polled until one
        // group is left and only then is its content compared.
        QTRY_COMPARE(RemoteHubStore::groupsOf(m_fixture->stored(hub)).size(), 1);
        QCOMPARE(RemoteHubStore::groupsOf(m_fixture->stored(hub)).first().memberIds, QList<qint64>{stays});
    }

    void emptyHubAndCtrlA()
    {
        const qint64 hub = storeHub({});
        MainPage *page = open(hub);
        QVERIFY(page);
        QCOMPARE(page->subtitle(), QStringLiteral("0 remotes · none selected"));
        // With no members there is nothing to send to or check, so the strip, the verify button
        // and the board are hidden, while the rail stays with its own empty text.
        QVERIFY(!page->strip()->isVisible() && !page->verifyButton()->isVisible() && !page->board()->isVisible());
        QVERIFY(page->emptyLabel()->isVisible());
        QVERIFY(page->rail()->isVisible());
        QCOMPARE(page->rail()->summaryText(), QStringLiteral("No remotes"));
        m_fixture->screenshot(QStringLiteral("remote_hub_page_empty_800x600"));

        const qint64 a = store(kLgKind, QStringLiteral("Den"), QStringLiteral("127.0.94.1"), kPaired);
        const qint64 b = store(kLgKind, QStringLiteral("Bar"), QStringLiteral("127.0.94.2"), kPaired);
        join(hub, a);
        join(hub, b);
        // Here the reload is awaited directly, so the subtitle can be compared at once without
        // polling.
        waitTask(page->reload());
        // A hub that opened empty has "none selected" in its subtitle, yet it still follows joins
        // as "all" does. Only an explicit Clear keeps later members out.
        QCOMPARE(page->subtitle(), QStringLiteral("2 remotes · all"));
        QTest::mouseClick(page->rail()->clearButton(), Qt::LeftButton);
        // The selection was cleared just before, so the subtitle can return to "all" only through
        // the shortcut.
        QTest::keyClick(page->rail()->row(a), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(page->subtitle(), QStringLiteral("2 remotes · all"));
    }

    // The hints name what a mouse does, and what they name works.
    void hintsSpeakOfTheMouse()
    {
        const qint64 den = store(kLgKind, QStringLiteral("Den"), QStringLiteral("127.0.94.1"), kPaired);
        MainPage *page = open(storeHub({den}));
        QVERIFY(page);
        QCOMPARE(page->hintLabel()->text(),
                 QStringLiteral("N/M = selected remotes that map this command. Press and hold a remote, or right-click "
                                "it, to open its pad. IP694 scenes fan out below the TV keys."));
        QTest::mouseClick(page->rail()->clearButton(), Qt::LeftButton);
        QCOMPARE(page->hintLabel()->text(), QStringLiteral("Select remotes in the sidebar or click All, then use the "
                                                           "command board. Clear means nothing is sent."));
        HubMemberRow *row = page->rail()->row(den);
        // The event carries the row's centre twice, in the row's own coordinates and in screen
        // coordinates, as a real right-click would.
        QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, row->rect().center(), row->mapToGlobal(row->rect().center()));
        QApplication::sendEvent(row, &menuAsked);
        QMenu *menu = nullptr;
        // The lookup is repeated on each try because the menu may appear after the event returns.
        // The null check comes first, so visibility is asked only of a menu that was found.
        QTRY_VERIFY((menu = row->findChild<QMenu *>(QStringLiteral("hubMemberActions"))) && menu->isVisible());
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Open pad"));
        menu->close();
    }

    void keyToGroupWithProgressAndMarks()
    {
        FakeRokuEcp den, bar;
        if (!den.start() || !bar.start())
            QSKIP("no free loopback address for the fake Rokus");
        // Den's late answer keeps the send running long enough to observe the progress text and
        // the disabled buttons.
        den.commandDelay_ms = 1000;
        const qint64 denId = store(kRokuKind, QStringLiteral("Den"), den.address());
        const qint64 barId = store(kRokuKind, QStringLiteral("Bar"), bar.address());
        const qint64 lg = store(kLgKind, QStringLiteral("Lounge"), QStringLiteral("127.0.94.3"), kPaired);
        const qint64 decoder = store(kDecoderKind, QStringLiteral("Wall"), QStringLiteral("127.0.94.4"));
        // Nothing listens there: the pool's probe finds it offline.
        const qint64 attic = store(kRokuKind, QStringLiteral("Attic"), QStringLiteral("127.0.93.17"));
        // Bar is in the hub but not in this group, which makes it the control: it must receive
        // nothing.
        const Json groups = Json::array(
            {Json{{"id", 5}, {"name", "Living"}, {"memberIds", Json::array({denId, lg, decoder, attic})}}});
        const qint64 hub = storeHub({denId, barId, lg, decoder, attic}, groups);
        MainPage *page = open(hub);
        QVERIFY(page);
        QTest::mouseClick(page->strip()->chip(QStringLiteral("hubChipGroup_5")), Qt::LeftButton);
        QCOMPARE(page->strip()->subtitleText(), QStringLiteral("Sending to Living · 4 remotes"));
        HubCommandTile *volUp = page->board()->tile(RemoteKey::volUp);
        // Den, Lounge and Attic map this key and the decoder does not, which gives 3 of the 4
        // selected. Reachability does not matter here: Attic is offline and still counted.
        QCOMPARE(volUp->countText(), QStringLiteral("3/4"));

        QTest::mouseClick(volUp, Qt::LeftButton);
        QVERIFY(page->busy());
        // The total is 3, not 4, because the decoder has no such key and is left out of the send.
        QTRY_COMPARE(page->subtitle(), QStringLiteral("Sending 2 of 3…"));
        // While a send runs, the other keys and the verify button are locked, so a second
        // operation cannot be started from them.
        QVERIFY(!page->board()->tile(RemoteKey::up)->isEnabled() && !page->verifyButton()->isEnabled());
        QTRY_VERIFY(!page->busy());
        QCOMPARE(lastMessage(page), QStringLiteral("Sent to 2, skipped 1 (Attic)"));
        // The keyboard focus is back on the key just sent.
        QCOMPARE(QApplication::focusWidget(), volUp);
        // The exact list also shows that the slow answer did not cause the key to be sent twice.
        QCOMPARE(den.commands(), QStringList{QStringLiteral("/keypress/VolumeUp")});
        QCOMPARE(bar.requestCount(), 0);
        // After the send the subtitle goes back to the selection: the group's 4 members out of the
        // hub's 5.
        QCOMPARE(page->subtitle(), QStringLiteral("4 of 5 selected"));
        QTRY_VERIFY(detailOf(page, attic).endsWith(QLatin1String("Offline")));
        QCOMPARE(page->onlineDotColor(storedRecord(context(), attic)), QColor(0xFF9E9E9Eu));
        QVERIFY(detailOf(page, denId).endsWith(QLatin1String("Online")));
        QVERIFY(detailOf(page, lg).endsWith(QLatin1String("Online")));
        m_fixture->screenshot(QStringLiteral("remote_hub_page_sent_800x600"));
        // Releasing the pool destroys the controllers, which is the moment the fakes record their
        // keys; before that the list for this address would be empty.
        waitTask(pool().releaseAll());
        QTRY_COMPARE(m_kinds.sent.value(QStringLiteral("127.0.94.3")), QList<RemoteKey>{RemoteKey::volUp});

        // A key no targeted member takes, and a target list without members.
        QTest::mouseClick(page->rail()->row(denId), Qt::LeftButton);
        // Den, Lounge and Attic are toggled off in turn, leaving only the decoder selected, which
        // does not take the Up key.
        QTest::mouseClick(page->rail()->row(lg), Qt::LeftButton);
        QTest::mouseClick(page->rail()->row(attic), Qt::LeftButton);
        QVERIFY(!page->board()->tile(RemoteKey::up)->isEnabled());
        // The tile is disabled and a click would do nothing, so the method is called directly to
        // reach this message.
        waitTask(page->fanOutKey(RemoteKey::up));
        QCOMPARE(lastMessage(page), QStringLiteral("No selected remotes support that command"));
        QTest::mouseClick(page->rail()->clearButton(), Qt::LeftButton);
        waitTask(page->fanOutKey(RemoteKey::up));
        // An empty selection is reported differently from a selection in which no member knows the
        // key.
        QCOMPARE(lastMessage(page), QStringLiteral("Nothing selected — pick remotes or All"));
    }

    // Every member has the key while one of them still holds its answer and
    // another's probe has not come back, and each member's row shows its
    // outcome as it comes: neither holds up the others' results.
    void eachMemberShowsItsOutcomeAsItComes()
    {
        FakeRokuEcp tvs[4];
        for (FakeRokuEcp &tv : tvs)
            if (!tv.start())
                QSKIP("no free loopback address for the fake Rokus");
        // The first Roku receives its command but keeps the answer back until the test releases
        // it.
        tvs[0].holdCommands = true;
        const QString slowIp = QStringLiteral("127.0.94.20");
        auto gate = std::make_shared<SignalLatch>();
        // The gate is set before the page opens, because opening starts a probe pass as well.
        // Without it that pass could settle this member's state before the send.
        m_kinds.probeGates.insert(slowIp, gate);
        m_kinds.reachable.insert(slowIp, false);
        QList<qint64> rokus;
        for (int i = 0; i < 4; ++i)
            rokus << store(kRokuKind, QStringLiteral("Room %1").arg(i + 1), tvs[i].address());
        const qint64 attic = store(kLgKind, QStringLiteral("Attic"), slowIp, kPaired);
        // The slow member second, so it takes one of the four sends from the start.
        MainPage *page = open(storeHub({rokus[0], attic, rokus[1], rokus[2], rokus[3]}));
        QVERIFY(page);
        QVERIFY(page->rail()->row(rokus[1])->sendLine().isEmpty());

        QTest::mouseClick(page->board()->tile(RemoteKey::volUp), Qt::LeftButton);
        QVERIFY(page->busy());
        // All four servers must have the command while the first still withholds its answer, so
        // the rows below are checked in the middle of the send.
        for (FakeRokuEcp &tv : tvs)
            QTRY_COMPARE(tv.commands(), QStringList{QStringLiteral("/keypress/VolumeUp")});
        QCOMPARE(tvs[0].heldCommands(), 1);
        // Starts at 1 because Room 1, index 0, is the one being held.
        for (int i = 1; i < 4; ++i)
            QTRY_COMPARE(page->rail()->row(rokus[i])->sendLine(), QStringLiteral("Sent"));
        QCOMPARE(page->rail()->row(rokus[0])->sendLine(), QStringLiteral("Sending…"));
        QCOMPARE(page->rail()->row(attic)->sendLine(), QStringLiteral("Sending…"));
        QVERIFY(page->busy());
        QVERIFY(page->rail()->row(rokus[1])->sendLabel()->isVisible());
        m_fixture->screenshot(QStringLiteral("remote_hub_page_sending_800x600"));

        tvs[0].releaseHeldCommands();
        QTRY_COMPARE(page->rail()->row(rokus[0])->sendLine(), QStringLiteral("Sent"));
        // Room 1 is done, but Attic's probe is still out, so the send as a whole is not finished.
        QVERIFY(page->busy());
        // The gate stays in the table, but an open latch is passed without waiting, so the later
        // send is not held up by it.
        gate->release();
        QTRY_VERIFY(!page->busy());
        // The probe answers false, so the member is skipped rather than failed, and its tooltip
        // gives the reason.
        QCOMPARE(page->rail()->row(attic)->sendLine(), QStringLiteral("Skipped"));
        QVERIFY2(page->rail()->row(attic)->sendLabel()->toolTip().contains(QLatin1String("appears offline")),
                 qPrintable(page->rail()->row(attic)->sendLabel()->toolTip()));
        QCOMPARE(lastMessage(page), QStringLiteral("Sent to 4, skipped 1 (Attic)"));
        m_fixture->screenshot(QStringLiteral("remote_hub_page_sent_outcomes_800x600"));

        // The next send starts every row afresh.
        tvs[0].holdCommands = false;
        // Set before the next send because the factory looks at this when it builds the
        // controller. Attic must also become reachable, or it would be skipped again instead of
        // failing.
        m_kinds.failing.insert(slowIp);
        m_kinds.reachable.insert(slowIp, true);
        waitTask(page->fanOutKey(RemoteKey::mute));
        QCOMPARE(page->rail()->row(rokus[0])->sendLine(), QStringLiteral("Sent"));
        QCOMPARE(page->rail()->row(attic)->sendLine(), QStringLiteral("Failed"));
        QVERIFY(page->rail()->row(attic)->sendLabel()->toolTip().endsWith(QLatin1String("The set refused the key")));
    }

    void failuresMarkOfflineAtTheThreshold()
    {
        const QString ip = QStringLiteral("127.0.94.5");
        const qint64 office = store(kLgKind, QStringLiteral("Office"), ip, kPaired);
        const qint64 hub = storeHub({office});
        MainPage *page = open(hub);
        QVERIFY(page);
        // Waits for the opening probe to finish, so its result cannot land between the sends
        // counted below.
        QTRY_VERIFY(detailOf(page, office).endsWith(QLatin1String("Online")));
        // Only sends fail from here on; the probe still answers true, so the failures counted come
        // from the sends.
        m_kinds.failing.insert(ip);
        // The steps below are built on this value: the first failure, 1 of 2, leaves the member
        // online, and the second reaches the threshold and turns it offline.
        QCOMPARE(RemoteHub::of(context()).settings().probeFailureThreshold, 2);
        waitTask(page->fanOutKey(RemoteKey::mute));
        QCOMPARE(lastMessage(page), QStringLiteral("failed 1 (Office)"));
        QVERIFY(detailOf(page, office).endsWith(QLatin1String("Online")));
        waitTask(page->fanOutKey(RemoteKey::mute));
        QVERIFY(detailOf(page, office).endsWith(QLatin1String("Offline")));
        QCOMPARE(page->marks().failures(office), 2);

        // A success puts it back at once.
        m_kinds.failing.clear();
        waitTask(page->fanOutKey(RemoteKey::mute));
        QCOMPARE(lastMessage(page), QStringLiteral("Sent to 1 remote(s)"));
        QVERIFY(detailOf(page, office).endsWith(QLatin1String("Online")));
    }

    void verifyAndRetryFailed()
    {
        const qint64 lg = store(kLgKind, QStringLiteral("Lounge"), QStringLiteral("127.0.94.6"), kPaired);
        const qint64 samsung = store(kSamsungKind, QStringLiteral("Kitchen"), QStringLiteral("127.0.94.7"));
        const qint64 vizio = store(QStringLiteral("-21"), QStringLiteral("Garage"), QStringLiteral("127.0.94.8"));
        // The three members give one of each result: paired and reachable, reachable without
        // pairing, and unreachable.
        m_kinds.reachable.insert(QStringLiteral("127.0.94.8"), false);
        const qint64 hub = storeHub({lg, samsung, vizio});
        MainPage *page = open(hub);
        QVERIFY(page);
        // The first pass: one failure is below the threshold of 2.
        QTRY_VERIFY(detailOf(page, lg).endsWith(QLatin1String("Online")));
        QTRY_COMPARE(page->marks().failures(vizio), 1);
        // With one failure and no success so far the member is neither online nor offline, so its
        // row still says it is being checked.
        QVERIFY(detailOf(page, vizio).endsWith(QLatin1String("Checking")));

        QTest::mouseClick(page->verifyButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->busy());
        // This check is the second failure for the unreachable member, which brings it to the
        // threshold.
        QCOMPARE(lastMessage(page), QStringLiteral("Verified: 1 ready, 1 need pairing, 1 offline"));

        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->busy());
        // The retry takes only the member that failed; the one that needs pairing answered its
        // probe and is not counted.
        QCOMPARE(lastMessage(page), QStringLiteral("Retried 1 — 0 now online"));
        m_kinds.reachable.insert(QStringLiteral("127.0.94.8"), true);
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->busy());
        QCOMPARE(lastMessage(page), QStringLiteral("Retried 1 — 1 now online"));
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        // With no failed member left there is nothing to wait for, so the page must be idle right
        // after the click.
        QVERIFY(!page->busy());
        QCOMPARE(lastMessage(page), QStringLiteral("All members are online"));

        // The messages wait their turn, 4 s each.
        QCOMPARE(page->messageBar()->current(), QStringLiteral("Verified: 1 ready, 1 need pairing, 1 offline"));
        // Four messages were posted, so one is on show and three wait. This holds as long as all
        // the steps above take less than the first message's 4 seconds.
        QCOMPARE(page->messageBar()->pending().size(), 3);
    }

    void decoderOperationSummaries_data()
    {
        QTest::addColumn<QList<int>>("outcomes"); // 0 ok, 1 partial, 2 failed
        QTest::addColumn<QString>("message");
        QTest::newRow("all ok") << QList<int>{0, 0} << "Apply scene: ok on 2";
        QTest::newRow("one failed") << QList<int>{0, 2} << "Apply scene: 1 ok, 1 failed";
        // A partial result brings in the longer wording, which gives the failed count even when it
        // is 0; the other two forms leave the partial count out.
        QTest::newRow("one partial")
            << QList<int>{0, 1} << "Apply scene: 1 ok, 1 partial (timing may be set — Apply layout), 0 failed";
    }
    void decoderOperationSummaries()
    {
        QFETCH(QList<int>, outcomes);
        QFETCH(QString, message);
        const qint64 a = store(kDecoderKind, QStringLiteral("Wall A"), QStringLiteral("127.0.94.10"));
        const qint64 b = store(kDecoderKind, QStringLiteral("Wall B"), QStringLiteral("127.0.94.11"));
        const qint64 tv = store(kLgKind, QStringLiteral("Lounge"), QStringLiteral("127.0.94.12"), kPaired);
        MainPage *page = open(storeHub({a, b, tv}));
        QVERIFY(page);
        QList<qint64> given;
        int progressSeen = 0;
        // The operation captures local variables by reference. That works because waitTask does
        // not return until the task has finished.
        waitTask(page->fanOutIp694(
            QStringLiteral("Apply scene"),
            [&](QList<DeviceItem> members,
                kv751::Ip694HubSceneSendService::Progress progress) -> QCoro::Task<QList<kv751::Ip694HubMemberResult>> {
                QList<kv751::Ip694HubMemberResult> results;
                for (int i = 0; i < members.size(); ++i) {
                    given << members[i].id.get();
                    // The two flags are success and partial: outcome 0 gives true and false, 1
                    // gives false and true, and 2 gives false for both, which counts as failed.
                    results << kv751::Ip694HubMemberResult{outcomes[i] == 0, outcomes[i] == 1};
                    progress(results.last());
                    // Compared right after the progress call, so the subtitle has to change within
                    // that call. A final value of 2 means that it read "Sending 2 of 2…" after the
                    // second result.
                    progressSeen = page->subtitle() == QStringLiteral("Sending %1 of 2…").arg(i + 1) ? i + 1 : -1;
                }
                co_return results;
            }));
        // The TV is selected too, but only the decoders are handed to the operation, in hub order.
        QCOMPARE(given, (QList<qint64>{a, b}));
        QCOMPARE(progressSeen, 2);
        QCOMPARE(lastMessage(page), message);
        QVERIFY(!page->busy());

        QTest::mouseClick(page->rail()->row(a), Qt::LeftButton);
        QTest::mouseClick(page->rail()->row(b), Qt::LeftButton);
        // Only the TV is left selected, so the page must report this without calling the
        // operation, which is empty here.
        waitTask(page->fanOutIp694(QStringLiteral("Clear"), {}));
        QCOMPARE(lastMessage(page), QStringLiteral("No IP694 remotes in selection"));
    }

    // A layout's device panel keeps its pad mark when the hub page closes;
    // the page's own marks and pooled controllers go.
    void closingLeavesOtherPadMarks()
    {
        FakeRokuEcp den;
        if (!den.start())
            QSKIP("no free loopback address for the fake Roku");
        const qint64 denId = store(kRokuKind, QStringLiteral("Den"), den.address());
        const qint64 panel = store(kLgKind, QStringLiteral("Panel TV"), QStringLiteral("127.0.94.13"), kPaired);
        const qint64 own = store(kLgKind, QStringLiteral("Own pad"), QStringLiteral("127.0.94.14"), kPaired);
        MainPage *page = open(storeHub({denId, panel, own}));
        QVERIFY(page);
        // This mark is set on the pool directly, as a screen other than the hub page would do; the
        // next one goes through the page. Closing the page must tell the two apart.
        waitTask(pool().markPadActive(panel));
        waitTask(page->markPadOpen(own));
        waitTask(page->fanOutKey(RemoteKey::home));
        // Members with an open pad are skipped whoever set the mark, although both are reachable.
        QCOMPARE(lastMessage(page), QStringLiteral("Sent to 1, skipped 2 (Panel TV, Own pad)"));
        QVERIFY(pool().contains(denId));

        // The guard turns null when the page is destroyed, which happens some time after the pop
        // and so has to be polled.
        QPointer<MainPage> guard(page);
        QVERIFY(m_fixture->navigator()->maybePop());
        QTRY_VERIFY(!guard);
        QTRY_VERIFY(!pool().contains(denId));
        QTRY_VERIFY(!pool().isPadActive(own));
        // Checked only after the page's own mark has gone, so the clean-up has already run and
        // would have had its chance to remove this one.
        QVERIFY(pool().isPadActive(panel));
        waitTask(pool().clearPadActive(panel));
    }

    void pictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("count");
        QTest::newRow("800x600, 2 members") << QSize(800, 600) << 2;
        QTest::newRow("800x600, 30 members") << QSize(800, 600) << 30;
        QTest::newRow("1920x1080, 2 members") << QSize(1920, 1080) << 2;
        QTest::newRow("1920x1080, 30 members") << QSize(1920, 1080) << 30;
    }
    void pictures()
    {
        QFETCH(QSize, size);
        QFETCH(int, count);
        // Resized before the page opens, so the page is laid out for this size from the start.
        m_fixture->resize(size);
        // The eight kinds repeat down the list: member 8 has the same kind as member 0. With two
        // members only the first two kinds appear.
        const QStringList kinds{kLgKind, kSamsungKind, QStringLiteral("-21"), QStringLiteral("-17"), kDecoderKind,
                                QStringLiteral("-14"), QStringLiteral("-16"), QStringLiteral("-19")};
        QList<qint64> ids;
        for (int i = 0; i < count; ++i) {
            const QString ip = QStringLiteral("127.0.95.%1").arg(i + 1);
            // Members 3, 8, 13 and so on are unreachable: 6 of 30, and none when there are only
            // two.
            m_kinds.reachable.insert(ip, i % 5 != 3);
            // Every third member, starting with the first, gets pairing data, so the large lists
            // mix paired and unpaired members.
            ids << store(kinds[i % kinds.size()], QStringLiteral("Room %1 TV").arg(i + 1), ip,
                         i % 3 == 0 ? kPaired : QString());
        }
        const Json groups = Json::array({Json{{"id", 1}, {"name", "Lobby"}, {"memberIds", Json::array({ids[0]})}},
                                         Json{{"id", 2}, {"name", "Upstairs"}, {"memberIds", Json::array({ids[1]})}}});
        MainPage *page = open(storeHub(ids, groups));
        QVERIFY(page);
        // Toggling the second member off leaves 29 of 30 selected, or just the first of two, which
        // then matches the group "Lobby".
        QTest::mouseClick(page->rail()->row(ids[1]), Qt::LeftButton);
        waitTask(page->probeMembers());
        // Two passes bring the unreachable members to the failure threshold of 2, so the pictures
        // show them as offline rather than still being checked.
        waitTask(page->probeMembers());
        QCOMPARE(page->rail()->row(ids[0])->inputs().compact, false);
        // The rail's width must follow the page's own rule for the given page width, at both
        // sizes.
        QCOMPARE(page->rail()->width(), MainPage::railWidthFor(page->width()));
        QVERIFY(page->board()->tile(RemoteKey::up)->isVisible());
        // Size and count are both in the name, as in remote_hub_page_800x600_30_members, so no row
        // overwrites the picture of another.
        const QString name = QStringLiteral("remote_hub_page_%1x%2_%3_members").arg(size.width()).arg(size.height()).arg(count);
        m_fixture->screenshot(name);

    }
};

// Creates the QApplication that the widgets need and runs the tests. The include below it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRemoteHubPagePeer)
#include "tst_remote_hub_page_peer.moc"
