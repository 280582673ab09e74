// The KV-751 controller against a decoder on loopback UDP: which replies
// count as its echo, the first apply's full reopen with the settle, deltas,
// clear over the managed handles, factory reset, a silent decoder, one
// operation at a time per record, the hub fan-out, and the device object.
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/framework/family_services.h"
#include "core/devices/kv751/demo_endpoints.h"
#include "core/devices/kv751/device.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/kv751/hub_scene_send_service.h"
#include "peers/kv751/fake_ip694_decoder.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv751;
using kelzo::test::FakeIp694Decoder;
using kelzo::test::waitTask;

namespace {

// Used for both the record's decoder channel and its last applied scene, so the two agree in each
// record built below.
const QString kChannel = QStringLiteral("aa-bb-cc-dd-ee-01-00-00");

// Equal numbers give equal sources, so a test can call this again instead of keeping a copy. tx(1)
// has id and label "enc1", channel 11-22-33-44-55-01-00-01 and address 10.0.0.11.
Ip694Source tx(int n)
{
    Ip694Source s;
    s.id = QStringLiteral("enc%1").arg(n);
    s.label = s.id;
    // Width 2 with a zero fill keeps the channel's form: 7 becomes "07". A number above 99 would
    // make the field longer.
    s.encoderChannel = QStringLiteral("11-22-33-44-55-%1-00-01").arg(n, 2, 10, QChar(u'0'));
    s.encoderIp = QStringLiteral("10.0.0.%1").arg(10 + n);
    return s;
}

// A stored KV-751 whose decoder shows sources 1–4 in a 2×2 grid.
DeviceItem decoderRecord(const QString &address, qint64 id = 3)
{
    DeviceItem item;
    // Two records built with the default id are separate objects with the same id; the test of one
    // operation at a time per record builds on that.
    item.id = id;
    item.ipaddr = address;
    item.kvId = QString::fromLatin1(kKv751);
    item.data = QStringLiteral("{}");
    Ip694ScenePersistence::setDecoderChannel(item, kChannel);
    Ip694ScenePersistence::setSources(item, {tx(1), tx(2), tx(3), tx(4)});
    DesiredScene desired = DesiredScene::empty(Ip694Canvas::p1080);
    desired.templateId = QStringLiteral("grid_2x2");
    // A fresh map replaces whatever the empty scene came with, so the four slots set in the loop
    // are its whole content.
    desired.slotMap = SlotMap();
    LastAppliedScene applied;
    applied.templateId = desired.templateId;
    applied.decoderChannel = kChannel;
    for (int n = 1; n <= 4; ++n) {
        desired.slotMap.set(n, tx(n).id);
        applied.slotMap.set(n, tx(n).id);
        AppliedWindow w;
        w.slotIndex = n;
        // Slots 1 to 4 get handles 1888888800 to 1888888803. The delta test names the last of
        // these when it unassigns slot 4, so a new base must change there too.
        w.handle = 1888888799 + n;
        w.streamKey = 1600000000 + n;
        w.sourceId = tx(n).id;
        w.encoderChannel = tx(n).encoderChannel;
        w.encoderIp = tx(n).encoderIp;
        w.rtspUrl = tx(n).effectiveStreamAddr();
        applied.windows << w;
    }
    Ip694ScenePersistence::setDesired(item, desired);
    // Desired and applied scene hold the same template and sources. Frames sent by a first apply
    // therefore come from the controller's full reopen, not from a difference between the two.
    Ip694ScenePersistence::setLastApplied(item, applied);
    return item;
}

// Stands in for the device store: a save runs the edit on the caller's own item and counts it. The
// lambda captures this bench's address, so a copied or moved bench would go on counting in the old
// one.
struct Bench {
    int saves = 0;
    Ip694EndpointServices services{[this](DeviceItem &item, Ip694SaveChain::Edit edit) -> QCoro::Task<bool> {
        // A save may come without an edit; calling an empty function would throw. Such a save
        // still counts and succeeds.
        if (edit)
            edit(item);
        ++saves;
        co_return true;
    }};
    std::unique_ptr<Ip694EndpointController> controller(DeviceItem &item)
    {
        auto c = std::make_unique<Ip694EndpointController>(item, services);
        // The apply test requires at least this gap before closed handles are reused, so the two
        // values must change together.
        c->reuseSettleDelay = std::chrono::milliseconds(300);
        // The factory reset test asks for 150 ms between the two frames, which leaves 50 ms of
        // slack for timer and arrival jitter.
        c->resetFrameGap = std::chrono::milliseconds(200);
        return c;
    }
};

// Answers every send after 40 ms, counting the sends in flight.
class SlowTransport : public FakeIp694EndpointTransport
{
public:
    // The counters belong to the caller and are shared by the transports of all members, so they
    // must outlive them. They are plain ints: the sends have to run on one thread.
    explicit SlowTransport(int &active, int &most) : m_active(active), m_most(most) {}
    QCoro::Task<Ip694SendOutcome> sendZuze(Json body, QString host, quint16 port, bool listenForEcho) override
    {
        // Counts this send before taking the maximum, so a send that starts while three others
        // wait records 4.
        m_most = std::max(m_most, ++m_active);
        QTimer timer;
        timer.start(40);
        // Suspending here gives other members' sends the chance to start while this one still
        // counts as in flight. Without the wait the sends might not overlap, and the peak would
        // say nothing about the limit.
        co_await timer;
        --m_active;
        // The qualified name calls the base's version; a plain call would come back to this
        // override and recurse.
        const Ip694SendOutcome outcome = co_await FakeIp694EndpointTransport::sendZuze(body, host, port, listenForEcho);
        co_return outcome;
    }

private:
    int &m_active;
    int &m_most;
};

// Keeps the order of arrival, so an index into this list is also the index of the same command in
// the decoder's list. The tests use that to look only at frames sent after a remembered count.
QList<int> idsOf(const FakeIp694Decoder &decoder)
{
    QList<int> ids;
    for (const auto &c : decoder.commands)
        ids << c.cmdId();
    return ids;
}

} // namespace

// The slots share nothing through the class: each one builds its own decoder, bench or sandbox and
// its own records, so they can run alone or in another order.
class TestKv751EndpointPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void echoWindowTakesOnlyTheDecodersTimelyAnswers_data()
    {
        QTest::addColumn<int>("echo");
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<bool>("heard");
        QTest::newRow("at once") << int(FakeIp694Decoder::Echo::Immediately) << 0 << true;
        QTest::newRow("with a status word") << int(FakeIp694Decoder::Echo::WithStatus) << 0 << true;
        QTest::newRow("at 200 ms") << int(FakeIp694Decoder::Echo::Late) << 200 << true;
        // Together with the 200 ms row this brackets the window: its end has to lie between 200
        // and 400 ms, with room on both sides for a slow machine.
        QTest::newRow("after the window") << int(FakeIp694Decoder::Echo::Late) << 400 << false;
        QTest::newRow("from another address") << int(FakeIp694Decoder::Echo::FromElsewhere) << 0 << false;
        QTest::newRow("never") << int(FakeIp694Decoder::Echo::Never) << 0 << false;
    }
    void echoWindowTakesOnlyTheDecodersTimelyAnswers()
    {
        QFETCH(int, echo);
        QFETCH(int, lateMs);
        QFETCH(bool, heard);
        FakeIp694Decoder decoder;
        QVERIFY(decoder.listen());
        decoder.echo = FakeIp694Decoder::Echo(echo);
        decoder.lateEchoMs = lateMs;
        int resolved = 0;
        // Counts the lookups and finds no card each time. The count of 1 after two sends shows
        // that an empty answer is remembered too, not just a found one.
        Ip694UdpEndpointTransport transport([&resolved](QString) -> QCoro::Task<std::optional<QString>> {
            ++resolved;
            co_return std::nullopt;
        });
        const Ip694SendOutcome outcome = waitTask(transport.sendZuze(Json{{"cmd", "wnd"}}, decoder.address(), 13003, true));
        // A send can succeed without an answer: ok holds in all the rows, and heardEcho alone
        // tells an answering decoder from a silent one.
        QVERIFY(outcome.ok);
        QVERIFY(outcome.listenedForEcho);
        QCOMPARE(outcome.heardEcho(), heard);
        // A second send to the same subnet asks for the network card no more.
        waitTask(transport.sendZuze(Json{{"cmd", "wnd"}}, decoder.address(), 13003, false));
        QCOMPARE(resolved, 1);
        // Both sends must have reached the decoder; otherwise a second send that was dropped would
        // also leave the lookup count at 1.
        QCOMPARE(decoder.commands.size(), 2);
    }

    void bindKeys()
    {
        QCOMPARE(Ip694UdpEndpointTransport::bindKeyOf(QStringLiteral("192.168.5.20")), QStringLiteral("192.168.5."));
        // Link-local addresses share one /16 network, so two octets make the key here, where an
        // ordinary address uses three.
        QCOMPARE(Ip694UdpEndpointTransport::bindKeyOf(QStringLiteral("169.254.7.1")), QStringLiteral("169.254."));
        // A host name shows no subnet, so it falls back to one common key.
        QCOMPARE(Ip694UdpEndpointTransport::bindKeyOf(QStringLiteral("decoder.local")), QStringLiteral("*"));
        FakeIp694EndpointTransport fake;
        QCOMPARE(waitTask(fake.sendZuze(Json::object(), QStringLiteral("h"), 13003, true)).echoes.first()["cmd"].get<QString>(),
                 QStringLiteral("fake-echo"));
        // The fake answers on request: the same call gives an echo when asked to listen and none
        // when not.
        QVERIFY(waitTask(fake.sendZuze(Json::object(), QStringLiteral("h"), 13003, false)).echoes.isEmpty());
        waitTask(fake.sendRaw(QByteArray(23, 'x'), QStringLiteral("h"), 9));
        // None of the arguments above is 1180, so the recorded port comes from the raw send itself
        // and not from this caller.
        QCOMPARE(fake.rawSends.first().port, quint16(1180));
    }

    // One controller goes through all the steps, and each step starts from the state the last one
    // left. Moving or removing a step changes the counts and handles expected after it.
    void applyReopensFirstThenSendsDeltas()
    {
        FakeIp694Decoder decoder;
        QVERIFY(decoder.listen());
        Bench bench;
        DeviceItem item = decoderRecord(decoder.address());
        auto controller = bench.controller(item);

        // A new controller reopens everything, waiting before it reuses the handles it closed.
        const Ip694OpsResult first = waitTask(controller->apply());
        QVERIFY2(first.ok, qPrintable(first.message));
        QCOMPARE(first.message, QStringLiteral("Applied grid_2x2 · 4 windows"));
        QCOMPARE(first.phases, 4);
        // The order matters: windows are closed and their binds dropped before any handle is
        // opened again.
        QCOMPARE(idsOf(decoder).mid(0, 3), QList<int>({56002, 56003, 56000}));
        QCOMPARE(decoder.commands.at(0).handles().size(), 4);
        // Commands 1 and 2 are the last frame of the closing part and the first of the opening
        // part; the gap between them is the bench's settle delay.
        QVERIFY(decoder.commands.at(2).atMs - decoder.commands.at(1).atMs >= 300);
        // Four windows at two a frame need at least two frames.
        QVERIFY(idsOf(decoder).mid(3).count(56001) >= 2);   // binds, two windows a frame
        // An answered apply clears the flag, which is what lets the next apply send differences
        // alone.
        QVERIFY(!controller->needsFullReopen);
        QVERIFY(bench.saves > 0);

        // The same scene again: nothing to send.
        const qsizetype sent = decoder.commands.size();
        const Ip694OpsResult again = waitTask(controller->apply());
        // The message describes the scene, not the traffic: it still says 4 windows although no
        // frame goes out.
        QCOMPARE(again.message, QStringLiteral("Applied grid_2x2 · 4 windows"));
        QCOMPARE(decoder.commands.size(), sent);

        // Unassigning one pane closes just that window.
        controller->assignSlot(4, std::nullopt);
        const Ip694OpsResult delta = waitTask(controller->apply());
        QCOMPARE(delta.message, QStringLiteral("Applied grid_2x2 · 3 windows"));
        // Exactly two frames: the three windows that stay are neither opened nor bound again.
        QCOMPARE(idsOf(decoder).mid(sent), QList<int>({56002, 56003}));
        // 1888888799 + 4, the handle the stored record gave slot 4. The full reopen before this
        // step has kept it.
        QCOMPARE(decoder.commands.at(sent).handles(), QList<qint64>{1888888803});
        QCOMPARE(controller->lastApplied()->windows.size(), 3);

        // Clear: the 64 managed handles, the recorded binds and a sync.
        const qsizetype beforeClear = decoder.commands.size();
        const Ip694OpsResult cleared = waitTask(controller->clear());
        QCOMPARE(cleared.message, QStringLiteral("Display cleared"));
        // Each entry is a command and its item count. The 64 handles go out as two frames of 32,
        // whether or not a window is known on them, while the binds are the 3 left after slot 4
        // was unassigned.
        QCOMPARE(decoder.summary().mid(beforeClear), QStringList({"56002:32", "56002:32", "56003:3", "55200:0"}));
        // The desired scene keeps its layout with empty panes; nothing is pending.
        QCOMPARE(controller->desired().templateId, QStringLiteral("grid_2x2"));
        QCOMPARE(controller->desired().pendingChangeCount(controller->lastApplied()), 0);

        // Factory reset: value 7, then 3, to the reset port.
        QVERIFY(waitTask(controller->factoryReset()).ok);
        QCOMPARE(decoder.raws.size(), 2);
        QCOMPARE(decoder.raws.at(0).bytes.size(), 23);
        // In the 23-byte frame the value sits at index 20; the two frames are told apart by it.
        QCOMPARE(quint8(decoder.raws.at(0).bytes.at(20)), quint8(7));
        QCOMPARE(quint8(decoder.raws.at(1).bytes.at(20)), quint8(3));
        QVERIFY(decoder.raws.at(1).atMs - decoder.raws.at(0).atMs >= 150);
    }

    void aSilentDecoderIsNotRecordedAsApplied()
    {
        FakeIp694Decoder decoder;
        QVERIFY(decoder.listen());
        decoder.echo = FakeIp694Decoder::Echo::Never;
        Bench bench;
        DeviceItem item = decoderRecord(decoder.address());
        // Taken as text before the controller exists, so any later change to the applied scene in
        // the record shows up in the comparison.
        const QString recordBefore = toJsonText(Ip694ScenePersistence::lastAppliedOf(item)->toJson());
        auto controller = bench.controller(item);
        const Ip694OpsResult silent = waitTask(controller->apply());
        QVERIFY(!silent.ok);
        // The frames went out but nothing confirmed them, so the result is neither a success nor a
        // plain failure to send.
        QVERIFY(silent.partial);
        QVERIFY2(silent.message.startsWith(QStringLiteral("No answer from the decoder")), qPrintable(silent.message));
        // Recording the scene here would make the next apply compare against windows the decoder
        // may not have opened, and leave them out.
        QCOMPARE(toJsonText(Ip694ScenePersistence::lastAppliedOf(item)->toJson()), recordBefore);
        QVERIFY(controller->needsFullReopen);

        // Once it answers, the next apply reopens everything again.
        decoder.echo = FakeIp694Decoder::Echo::Immediately;
        // Empties the list so that the first command checked below belongs to the second apply and
        // not to the unanswered one.
        decoder.commands.clear();
        QVERIFY(waitTask(controller->apply()).ok);
        QCOMPARE(idsOf(decoder).first(), 56002);
        QCOMPARE(decoder.commands.first().handles().size(), 4);
    }

    // The two controllers and their records are separate objects that share the id and the
    // address, as when a device page and a hub drive one decoder. The turn taking therefore cannot
    // rest on state inside one controller.
    void oneOperationAtATimePerRecord()
    {
        FakeIp694Decoder decoder;
        QVERIFY(decoder.listen());
        Bench bench;
        DeviceItem pageRecord = decoderRecord(decoder.address());
        DeviceItem hubRecord = decoderRecord(decoder.address());
        auto page = bench.controller(pageRecord);
        auto hub = bench.controller(hubRecord);
        // A QCoro task starts running when it is called, so this apply is already under way when
        // the second one is asked for. Waiting for it here would hide any overlap.
        auto first = page->apply();
        auto second = hub->apply(true);
        QVERIFY(waitTask(std::move(first)).ok);
        QVERIFY(waitTask(std::move(second)).ok);
        // The second apply's frames all come after the first apply's last one.
        const QList<int> ids = idsOf(decoder);
        // Searching from index 1 skips the first apply's own opening 56002 at index 0. The next
        // one found marks where the second apply begins.
        const qsizetype secondStart = ids.indexOf(56002, 1);
        QVERIFY(secondStart > 0);
        QVERIFY(!ids.mid(secondStart).isEmpty());
        QCOMPARE(ids.mid(0, secondStart).count(56002), 1);
        // The first apply must have reached its binds before the second one's first close;
        // interleaved operations would put that close earlier.
        QVERIFY(ids.mid(1, secondStart - 1).contains(56001));
    }

    void hubFanOutRunsFourAtATime()
    {
        Bench bench;
        QList<DeviceItem> members;
        for (int n = 0; n < 6; ++n) {
            // The ids run from 100 to 105. They have to differ, as operations on one record wait
            // for each other and would hold the peak down. The addresses are not contacted, since
            // the transport is a fake.
            DeviceItem m = decoderRecord(QStringLiteral("10.9.9.%1").arg(n + 1), 100 + n);
            members << m;
        }
        // This record is not a KV-751, so the fan-out passes over it: seven records go in and six
        // results come out.
        DeviceItem tv;
        tv.id = 99;
        tv.kvId = QStringLiteral("-10");
        members << tv;
        int active = 0;
        int most = 0;
        Ip694HubSceneSendService service(bench.services, [&](DeviceItem &member) {
            auto c = std::make_unique<Ip694EndpointController>(member, bench.services, false,
                                                               std::make_shared<SlowTransport>(active, most));
            // Without pauses between frames, the 40 ms sends fill a member's run and the members
            // overlap reliably.
            c->interFrameDelay = std::chrono::milliseconds(0);
            return c;
        });
        QList<Ip694HubMemberResult> progress;
        const QList<Ip694HubMemberResult> results =
            waitTask(service.clearMembers(members, [&](const Ip694HubMemberResult &r) { progress << r; }));
        QCOMPARE(results.size(), 6);
        QCOMPARE(progress.size(), 6);
        // An exact match checks both sides: 5 or 6 would break the limit, and a lower peak would
        // mean the members wait without need.
        QCOMPARE(most, 4);
        QVERIFY(std::all_of(results.begin(), results.end(), [](const Ip694HubMemberResult &r) { return r.ok; }));
        // With no fitting member the result is empty and the callback must stay silent. QFAIL in
        // the lambda marks the test as failed but returns from the lambda alone.
        QVERIFY(waitTask(service.clearMembers({tv}, [&](const Ip694HubMemberResult &) { QFAIL("no member"); })).isEmpty());
    }

    // The decoder's page read the record; another writer (a peer's sync, the
    // hub's "copy sources to members") then stored an entry of its own in a
    // list the page changes one entry at a time. Both stay, and so does a
    // preset this version cannot read.
    void aPagesChangeKeepsAnotherWritersEntry_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("presets");
        QTest::addColumn<QStringList>("sources");
        // The order is part of the check: the page's new preset lands after the peer's, although
        // the page read the record before the peer wrote.
        QTest::newRow("a scene preset saved") << "save preset" << QStringList{"builtin_1x1", "future", "peer_wall", "mine"}
                                              << QStringList{"enc1:enc1"};
        QTest::newRow("a scene preset deleted") << "delete preset" << QStringList{"future", "peer_wall"}
                                                << QStringList{"enc1:enc1"};
        QTest::newRow("a source edited on the page after the hub's copy")
            << "edit source" << QStringList{"builtin_1x1", "future"} << QStringList{"enc1:Lectern", "hub-enc:Hub"};
        QTest::newRow("the hub's copy after the page's edit")
            << "copy after edit" << QStringList{"builtin_1x1", "future"} << QStringList{"enc1:Lectern", "hub-enc:Hub"};
    }
    void aPagesChangeKeepsAnotherWritersEntry()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, presets);
        QFETCH(QStringList, sources);
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        DeviceItem record = test::deviceRecord(-1, QStringLiteral("Wall"), 0, QString::fromLatin1(kKv751), 751);
        record.data = QStringLiteral("{}");
        Ip694ScenePersistence::setSources(record, {tx(1)});
        Json data = Ip694ScenePersistence::parseData(record);
        // The first element is the preset with id builtin_1x1, which one row deletes. The second
        // is a bare string instead of an object, so it stands for an entry that cannot be parsed
        // and has to survive the rewrite.
        data["scenePresets"] = Json::array({Ip694ScenePreset::defaultPresets().at(1).toJson(), "future"});
        Ip694ScenePersistence::writeData(record, data);
        QVERIFY(waitTask(devices.insertDevice(record)));
        const FamilyDescriptor *family = familyOf(QString::fromLatin1(kKv751));
        QVERIFY(family && family->factory);
        const DeviceObjectPtr object = family->factory(sandbox.context());
        auto *page = qobject_cast<Device *>(object.get());
        QVERIFY(page);
        // The login gives the page its copy of the record. It has to come before the other
        // writers' changes, or the page would already know their entries.
        QCOMPARE(waitTask(page->login(devices.allDevices.first())), ConnResult::success);
        // A copy by value, taken before any change: the hub also works from an old record, so in
        // the last row it does not yet know the label "Lectern".
        const DeviceItem hubsCopy = devices.allDevices.first();

        Ip694Source hubEnc = tx(7);
        hubEnc.id = QStringLiteral("hub-enc");
        hubEnc.label = QStringLiteral("Hub");
        Ip694Source lectern = tx(1);
        lectern.label = QStringLiteral("Lectern");
        Ip694EndpointServices &services = endpoints(sandbox.context());
        const auto hubCopies = [&](const DeviceItem &member) {
            // The call returns how many members were provisioned; one member is passed in, so
            // anything but 1 means the copy was not stored.
            QCOMPARE(waitTask(hub::RemoteHubStore::provisionIp694SourcesToMembers(services, {member}, {hubEnc})), 1);
        };
        if (change.endsWith(QLatin1String("preset"))) {
            DeviceItem peer = devices.allDevices.first();
            Ip694ScenePreset wall = Ip694ScenePreset::fromCatalog(QStringLiteral("peer_wall"), QStringLiteral("Peer wall"),
                                                                  Ip694LayoutCatalog::grid2x2());
            Ip694ScenePersistence::upsertPresetIn(peer, wall);
            // The peer's preset goes straight into the store, past the page, which leaves the
            // page's own copy behind.
            QVERIFY(waitTask(devices.updateDevice(peer)));
            if (change == QLatin1String("save preset"))
                waitTask(page->upsertPreset(Ip694ScenePreset::fromCatalog(QStringLiteral("mine"), QStringLiteral("Mine"),
                                                                          Ip694LayoutCatalog::grid3x3())));
            else
                waitTask(page->deletePreset(QStringLiteral("builtin_1x1")));
        } else if (change == QLatin1String("edit source")) {
            hubCopies(hubsCopy);
            // The first list is what the page started from, the second what it wants. Against a
            // stored enc1:enc1 and hub-enc:Hub, the difference is enc1's label alone; hub-enc is
            // in neither list, so it stays.
            waitTask(page->saveSources({tx(1)}, {lectern}));
        } else {
            waitTask(page->saveSources({tx(1)}, {lectern}));
            hubCopies(hubsCopy);
        }

        // Reads the records back from the database, so the checks below see what was stored and
        // not a copy left in memory.
        QVERIFY(waitTask(devices.getAllDevice()));
        DeviceItem stored = devices.allDevices.first();
        QStringList presetIds;
        const Json storedData = Ip694ScenePersistence::parseData(stored);
        // Asking a bare string for its id would throw, so any element that is not an object is
        // listed as "future".
        for (const Json &element : storedData.at("scenePresets"))
            presetIds << (element.is_object() ? QString::fromStdString(element["id"].get<std::string>()) : QStringLiteral("future"));
        QCOMPARE(presetIds, presets);
        QStringList library;
        for (const Ip694Source &source : Ip694ScenePersistence::sourcesOf(stored))
            library << source.id + QLatin1Char(':') + source.label;
        QCOMPARE(library, sources);
        // A page that wrote last shows what is stored.
        if (change != QLatin1String("copy after edit"))
            QCOMPARE(page->sources().size(), sources.size());
    }

    void deviceAndDemo()
    {
        test::Sandbox sandbox;
        const FamilyDescriptor *family = familyOf(QString::fromLatin1(kKv751));
        QVERIFY(family && family->factory);
        const DeviceObjectPtr object = family->factory(sandbox.context());
        auto *device = qobject_cast<Device *>(object.get());
        QVERIFY(device);
        QVERIFY(device->userLockableMap()["setup"].size() == 11);
        // The demo address is what selects the fake units at login, and id 41 is what the last
        // check searches the store for.
        DeviceItem demo = decoderRecord(QString::fromLatin1(kv751::kDemoAddress), 41);
        QCOMPARE(waitTask(device->login(demo)), ConnResult::success);
        QVERIFY(dynamic_cast<FakeIp694EndpointTransport *>(&device->controller().transport()));
        // The units are the family's demo, which the device's transport made for the record.
        auto *units = dynamic_cast<DemoEndpoints *>(device->transport().demo());
        QVERIFY(units);
        // Compares addresses, not types: a second fake of the same class would pass the cast above
        // but would not be the units the device's transport made.
        QVERIFY(&device->controller().transport() == units->units().get());
        // Attached after the login, so signals from logging in do not count towards the single
        // change expected from apply.
        QSignalSpy changes(device, &DeviceObject::changed);
        QVERIFY(waitTask(device->apply()).ok);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::routes));
        waitTask(device->assignSlot(1, std::nullopt));
        // Nothing of the demo reaches the store.
        const QList<DeviceItem> &stored = sandbox.context().devices().allDevices;
        // Both the apply and the slot change above had the chance to save the record; a stored
        // device with id 41 would show that one of them did.
        QVERIFY(std::none_of(stored.begin(), stored.end(), [](const DeviceItem &d) { return d.id.get() == 41; }));
    }
};

// The sockets and timers need an event loop but no windows, so a core application is enough and
// the test runs without a display.
QTEST_GUILESS_MAIN(TestKv751EndpointPeer)
#include "tst_kv751_endpoint_peer.moc"
