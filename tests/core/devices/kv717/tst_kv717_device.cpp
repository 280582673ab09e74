/*
 * Drives a splicer device against a fake HTTP splicer and checks logins, reads, commands, port
 * names and the stored record. The fake keeps its own state and logs of logins, reads and
 * commands, so a test can compare what the device shows with what was sent and with what the
 * splicer would report. Most tests set up the fake, let it listen and call open(), which logs in
 * and by default does one full read. Tests that count reads open without it. The naming tests also
 * go through the device store, whose database has to be initialized before the record is inserted.
 */
#include "core/app/app_context.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/kv717/device.h"
#include "peers/kv717/fake_kv717_splicer.h"
#include "core/devices/framework/page_lifecycle.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/peer_write.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <functional>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv717;
using kelzo::test::FakeKv717Splicer;
using kelzo::test::waitTask;

namespace {

// The password is a parameter so that one test can hand in a wrong one; the name stays "admin".
DeviceItem kv717Record(const QString &address, const QString &password = QStringLiteral("admin"))
{
    DeviceItem record = test::sxRecord(address, QStringLiteral("717"), QStringLiteral("admin"), password);
    record.tag = QStringLiteral("Wall 717");
    return record;
}

using Action = std::function<QCoro::Task<Outcome>(Device &)>;

} // namespace

// The command table carries functions in a column, and QTest needs a metatype for that.
Q_DECLARE_METATYPE(Action)

class TestKv717Device : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Gives null when the login fails, which is why callers verify the pointer first. The fake
    // must already listen and have its password set, since both address and password are taken
    // from it here.
    std::unique_ptr<Device> open(FakeKv717Splicer &fake, bool read = true)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv717Record(fake.address(), fake.password);
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        // Without this read the device shows its starting state and the fake's read log stays
        // empty.
        if (read)
            waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    void loginGivesTheCookie()
    {
        FakeKv717Splicer fake;
        // The semicolon and the space make sure that the password is encoded: the login body
        // separates its parts with spaces, so a raw value would fall apart.
        fake.password = QStringLiteral("p;w d");
        QVERIFY(fake.listen());
        auto device = open(fake, false);
        QVERIFY(device);
        QCOMPARE(fake.loginBodies.value(0), ("#login id=" + base64UrlEncode("admin") + " psd=" + base64UrlEncode("p;w d")).toUtf8());
        // The login path ends in thirteen digits that change from call to call, so the pattern
        // checks the form and not the value.
        QVERIFY(QRegularExpression(QStringLiteral("^/login\\.set\\d{13}$")).match(QString::fromLatin1(fake.loginTargets.value(0))).hasMatch());
        // The login answer alone does not show that the cookie was kept; a command that has to
        // carry it does.
        QVERIFY(waitTask(device->setMirror(2)).ok);
        QCOMPARE(fake.commands.value(0).cookie, fake.sessionCookie());

        // A second device is used so that the refused login cannot lean on the session of the
        // first.
        Device refused(m_sandbox.context());
        refused.item = kv717Record(fake.address(), QStringLiteral("wrong"));
        QCOMPARE(waitTask(refused.login(refused.item)), ConnResult::nameOrPassError);
        QVERIFY(!refused.loginFailure.isEmpty());
    }

    // One read asks for the six resources in order and keeps every pair,
    // those nothing reads too.
    void readsTheSixResources()
    {
        FakeKv717Splicer fake;
        // The arguments are columns, then rows: 3 and 2, as read back below. The values are set
        // before the device reads.
        fake.state.setWall(3, 2, 1);
        // No part of the device uses this pair; it must survive in the settings all the same.
        fake.state.setText(QStringLiteral("audio.get"), QStringLiteral("extra"), QStringLiteral("kept"));
        fake.state.setText(QStringLiteral("format.get"), QStringLiteral("f7"), QStringLiteral("1"));
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // Equality of the lists checks number and order together: a resource read twice or out of
        // turn fails.
        QCOMPARE(fake.reads, SplicerState::resources());
        QCOMPARE(device->splicer().columns(), 3);
        QCOMPARE(device->splicer().rows(), 2);
        QCOMPARE(device->splicer().format(7), 1);
        QCOMPARE(device->settings["audio.get"]["extra"], Json("kept"));
        QCOMPARE(device->outputPorts().size(), kOutputs);
        QCOMPARE(device->inputPorts().size(), kInputs);
        // Positions count from zero and are kept as text, so output 3 in its own place has "2".
        QCOMPARE(device->ports["outputs"]["3"]["position"], Json("2"));
    }

    void faultsKeepWhatWasShown_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("reads");
        QTest::addColumn<QStringList>("renewed");
        // rotate.get is third in order. The failed request counts as a read, which makes three;
        // the two before it are renewed and the last three are not asked for.
        QTest::newRow("404 ends the read") << "rotate.get" << int(FakeKv717Splicer::Fault::NotFound) << 3
                                           << QStringList{"splicing.get", "mirror.get"};
        // A page in place of the data spoils its own section alone: the read goes on through all
        // six, and the other five are renewed.
        QTest::newRow("an HTML page keeps the wall")
            << "splicing.get" << int(FakeKv717Splicer::Fault::HtmlPage) << 6
            << QStringList{"mirror.get", "rotate.get", "format.get", "edid.get", "audio.get"};
    }
    void faultsKeepWhatWasShown()
    {
        QFETCH(QString, resource);
        QFETCH(int, fault);
        QFETCH(int, reads);
        QFETCH(QStringList, renewed);
        FakeKv717Splicer fake;
        QVERIFY(fake.listen());
        // The first full read is left to the test, so that the log counts one read and no section
        // carries the mark beforehand.
        auto device = open(fake, false);
        QVERIFY(device);
        // The splicer now reports a marked value in every section.
        for (const QString &name : SplicerState::resources())
            fake.state.setText(name, QStringLiteral("mark"), QStringLiteral("new"));
        // The table holds the fault as an int, which spares a metatype for the enum. It is set
        // after the login, so that the session itself is sound.
        fake.faults[resource] = FakeKv717Splicer::Fault(fault);
        waitTask(device->getAllSettings());
        QCOMPARE(fake.reads.size(), reads);
        for (const QString &name : SplicerState::resources()) {
            // Checks both directions: a section in the list must carry the mark, and one outside
            // it must not.
            QCOMPARE(device->splicer().text(name, QStringLiteral("mark")) == QLatin1String("new"), renewed.contains(name));
            // A section that was not renewed must keep its former content and not be emptied by
            // the failed answer.
            QVERIFY2(!device->splicer().section(name).isEmpty(), qPrintable(name));
        }
        // Two columns is the value from before the read, so the HTML page did not reset the wall.
        QCOMPARE(device->splicer().columns(), 2);
    }

    // A caller that comes while a read runs waits for it: six requests, not twelve.
    void aSecondReadJoinsTheRunningOne()
    {
        FakeKv717Splicer fake;
        QVERIFY(fake.listen());
        auto device = open(fake, false);
        QVERIFY(device);
        // The task runs as soon as it is called, up to its first wait; that is why reading() is
        // already true on the next line.
        auto first = device->getAllSettings();
        QVERIFY(device->reading());
        auto second = device->getAllSettings();
        // The second caller is awaited first on purpose. That reading() is false afterwards shows
        // that it waited for the running read to end and did not return early.
        waitTask(std::move(second));
        QVERIFY(!device->reading());
        waitTask(std::move(first));
        QCOMPARE(fake.reads.size(), 6);
    }

    // A row holds the call, the path it must use, the bodies in order and whether the cookie goes
    // along. The rows on splicing_set expect no cookie; the rest expect one.
    void commands_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("bodies");
        QTest::addColumn<bool>("cookie");
        // The mirror mode the page marks is its own: the state keeps what the splicer reports.
        QTest::addColumn<bool>("local");
        // The arguments go out in their order: h takes the columns, v the rows.
        QTest::newRow("rows") << Action([](Device &d) { return d.setWall(2, 3, 1); }) << "splicing_set"
                              << QStringList{"#splice h=2 v=3 c=1"} << false << true;
        // The device counts inputs from zero and the command from one, so 3 is sent as 4.
        QTest::newRow("input") << Action([](Device &d) { return d.setInput(3); }) << "splicing_set"
                               << QStringList{"#splice input=4"} << false << true;
        // Two equal lines are expected, not one line for each direction: the splicer swaps on one
        // command, and it is simply told twice.
        QTest::newRow("swap, told twice") << Action([](Device &d) { return d.swapPositions(1, 3); }) << "splicing_set"
                                          << QStringList{"#map out1 data=3", "#map out1 data=3"} << false << true;
        QTest::newRow("format") << Action([](Device &d) { return d.setOutputFormat(7, 1); }) << "format_set"
                                << QStringList{"#video_d out7 format=1"} << true << true;
        QTest::newRow("EDID on the format path") << Action([](Device &d) { return d.setEdid(4, 1); }) << "format_set"
                                                 << QStringList{"#edid_d in4 data=1"} << true << true;
        // The last column is false because the device does not write the mode into its settings;
        // they differ from the fake's state until the next read.
        QTest::newRow("mirror") << Action([](Device &d) { return d.setMirror(3); }) << "mirror_set"
                                << QStringList{"#mirror mode=3"} << true << false;
        QTest::newRow("edge") << Action([](Device &d) { return d.setEdge(QLatin1Char('y'), QStringLiteral("17")); })
                              << "edge_set" << QStringList{"#edge y=17"} << true << true;
        QTest::newRow("rotate") << Action([](Device &d) { return d.setRotation(5, true); }) << "rotate.set"
                                << QStringList{"#rotate out5 data=1"} << true << true;
        // Output 0 addresses all the outputs at once, so one command is enough.
        QTest::newRow("rotate all back") << Action([](Device &d) { return d.rotateAll(false); }) << "rotate.set"
                                         << QStringList{"#rotate out0 data=0"} << true << true;
        QTest::newRow("audio off") << Action([](Device &d) { return d.setAudio(2, false); }) << "audio_set"
                                   << QStringList{"#audio_d out2 onoff=0"} << true << true;
        QTest::newRow("delay") << Action([](Device &d) { return d.setDelay(9, QStringLiteral("120")); }) << "audio_set"
                               << QStringList{"#audio_d out9 delay=120"} << true << true;
        QTest::newRow("5.1") << Action([](Device &d) { return d.setChannel(1); }) << "audio_set"
                             << QStringList{"#channel_d in4 data=1"} << true << true;
        QTest::newRow("reboot") << Action([](Device &d) { return d.reboot(); }) << "video_set"
                                << QStringList{"#power start=1"} << true << true;
    }
    void commands()
    {
        QFETCH(Action, action);
        QFETCH(QString, path);
        QFETCH(QStringList, bodies);
        QFETCH(bool, cookie);
        QFETCH(bool, local);
        FakeKv717Splicer fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QVERIFY(waitTask(action(*device)).ok);
        QCOMPARE(fake.bodies(), bodies);
        for (const FakeKv717Splicer::Command &c : fake.commands) {
            QCOMPARE(c.path, path);
            // The rows without a cookie are checked for an empty one, so a cookie sent needlessly
            // fails as well.
            QCOMPARE(c.cookie, cookie ? fake.sessionCookie() : QByteArray());
            QVERIFY(c.applied);
        }
        // What the device shows at once is what the splicer reports after it took the command.
        QCOMPARE(toJsonText(device->settings) == toJsonText(fake.state.toJson()), local);
        // After a read the two sides have to agree in every row, the mirror row included.
        waitTask(device->getAllSettings());
        QCOMPARE(toJsonText(device->settings), toJsonText(fake.state.toJson()));
    }

    void aSwapChangesTheWallAtOnce()
    {
        FakeKv717Splicer fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // The task is kept and not yet awaited, so the checks that follow see the state while the
        // command is still on its way.
        auto sending = device->swapPositions(1, 3);
        // Before the swap position 1 holds 0 and position 3 holds 2, counted from zero. Exchanging
        // them gives 2 and 0.
        QCOMPARE(device->splicer().outputAt(1), 2);
        QCOMPARE(device->splicer().outputAt(3), 0);
        // The ports are a second view of the same wall and must follow at once, here as text.
        QCOMPARE(device->ports["outputs"]["1"]["position"], Json("2"));
        QVERIFY(waitTask(std::move(sending)).ok);
        // Dropped on itself: nothing moves, the splicer is still told twice.
        QVERIFY(waitTask(device->swapPositions(2, 2)).ok);
        // The first two bodies belong to the swap of 1 and 3, so they are skipped.
        QCOMPARE(fake.bodies().mid(2), (QStringList{"#map out2 data=2", "#map out2 data=2"}));
        QCOMPARE(device->splicer().outputAt(2), 1);
    }

    void typedValuesMustBeDigits_data()
    {
        QTest::addColumn<QString>("text");
        // The value is put into the command as text, as in "#edge y=17". This one would place a
        // second command, a restart, behind the first.
        QTest::newRow("another command") << "1 #power start=1";
        QTest::newRow("letters") << "12a";
        // An empty text has no character that is not a digit, so it needs a rule of its own.
        QTest::newRow("empty") << "";
    }
    void typedValuesMustBeDigits()
    {
        QFETCH(QString, text);
        FakeKv717Splicer fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // Edge and delay are the two values that arrive as typed text, so both are tried with each
        // row.
        QVERIFY(!waitTask(device->setEdge(QLatin1Char('x'), text)).ok);
        QVERIFY(!waitTask(device->setDelay(1, text)).ok);
        QVERIFY(fake.commands.isEmpty());
        // A refused value must not reach the device's own state either: the edge keeps its
        // starting 22.
        QCOMPARE(device->splicer().edge(QLatin1Char('x')), QStringLiteral("22"));
    }

    // The sections live in "savemodelist", the port names in "portnamelist":
    // renaming keeps the sections, and an older record that kept the sections
    // where the names belong opens with them.
    // A port renamed and renamed back: the store holds the name put back.
    void aPortNamePutBackIsStored()
    {
        FakeKv717Splicer fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        DeviceData &store = m_sandbox.context().devices();
        waitTask(store.initDatabase());
        // The record goes in as a new one. Its id is read after the insert, because the value set
        // here does not identify a stored device.
        device->item.id = -1;
        QVERIFY(waitTask(store.insertDevice(device->item)));
        const qint64 id = device->item.id.get();
        QStringList outputs;
        for (int o = 1; o <= kOutputs; ++o)
            outputs << QStringLiteral("Screen %1").arg(o);
        // The third round is the one that matters: "PC" equals the name of the first save, so a
        // comparison with an outdated copy would see no change and leave "Desk" in the store.
        for (const char *name : {"PC", "Desk", "PC"}) {
            QVERIFY(waitTask(device->setPortNames({name, "VGA", "DP", "Cam"}, outputs)).ok);
            // The records are loaded again, so that the check sees the store and not the device's
            // own copy.
            QVERIFY(waitTask(store.getAllDevice()));
            const auto record = std::find_if(store.allDevices.cbegin(), store.allDevices.cend(),
                                             [id](const DeviceItem &d) { return d.id.get() == id; });
            QVERIFY(record != store.allDevices.cend());
            // Port names are kept as JSON text in the record, with ports keyed by number from "1".
            const Json stored = jsonDecode(record->portnamelist.get());
            QCOMPARE(jsonText(stored["inputs"]["1"], "name"), QString::fromLatin1(name));
            QCOMPARE(device->inputPorts().value(0).name, QString::fromLatin1(name));
        }
    }

    // A page is open while a peer renames input 2; the user renames input 1
    // and saves, renames input 3 and saves, and the page closes: every name
    // is stored, and the page shows the peer's from the first save on.
    void aPeersRenameStaysBesideThePagesRenames()
    {
        FakeKv717Splicer fake;
        QVERIFY(fake.listen());
        // Held by a shared pointer because standardDispose() takes the device over in that form at
        // the end.
        std::shared_ptr<Device> device = open(fake);
        QVERIFY(device);
        AppContext &context = m_sandbox.context();
        DeviceData &store = context.devices();
        waitTask(store.initDatabase());
        device->item.id = -1;
        QVERIFY(waitTask(store.insertDevice(device->item)));
        const qint64 id = device->item.id.get();
        QStringList outputs;
        for (int o = 1; o <= kOutputs; ++o)
            outputs << QStringLiteral("Screen %1").arg(o);
        // Gives store and device the same starting names, so that later differences come from the
        // peer or the page.
        QVERIFY(waitTask(device->setPortNames({"PC", "Cam", "DP", "VGA"}, outputs)).ok);

        // The change goes straight into the store; the device is not told and still shows "Cam"
        // for input 2.
        QVERIFY(test::peerChangesStoredMap(store, id, "portnamelist",
                                           [](Json &ports) { ports["inputs"]["2"]["name"] = "Peer cam"; }));
        const auto shownInputs = [&device] {
            QStringList names;
            for (const MatrixPort &port : device->inputPorts())
                names << port.name;
            return names;
        };
        // This list still contains the old "Cam". The save below hands it over along with
        // "Lectern", so the device has to tell a name the user changed from one that is merely out
        // of date.
        QStringList inputs = shownInputs();
        inputs[0] = QStringLiteral("Lectern");
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        // Input 1 comes from the page and input 2 from the peer: the save has merged the two and
        // taken the result into the shown names.
        QCOMPARE(shownInputs(), (QStringList{"Lectern", "Peer cam", "DP", "VGA"}));
        // Taken anew, as the page would do after the save, so the list now holds "Peer cam".
        inputs = shownInputs();
        inputs[2] = QStringLiteral("Stage");
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        // Closing may write the record once more, which is the last chance for an outdated name to
        // overwrite the peer's.
        standardDispose(context, device);
        // That write runs on after the dispose call returns. Reading the store before it ends
        // could miss what it changes.
        waitTask(awaitPendingStandardDisposeWrite(context));

        const Json stored = test::storedMap(store, id, "portnamelist");
        QStringList names;
        for (int k = 1; k <= 4; ++k)
            names << jsonText(stored["inputs"][std::to_string(k)], "name");
        QCOMPARE(names, (QStringList{"Lectern", "Peer cam", "Stage", "VGA"}));
        // The device is still held here, so its names can be compared with the stored ones.
        QCOMPARE(shownInputs(), names);
    }

    void theRecordKeepsSectionsAndNames()
    {
        FakeKv717Splicer fake;
        // Four columns differ from the usual two, so the reopened device shows whether it read the
        // record or just started afresh.
        fake.state.setWall(4, 2, 1);
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        waitTask(m_sandbox.context().devices().initDatabase());
        QVERIFY(waitTask(m_sandbox.context().devices().insertDevice(device->item)));
        QStringList outputs;
        for (int o = 1; o <= kOutputs; ++o)
            outputs << QStringLiteral("Screen %1").arg(o);
        QVERIFY(waitTask(device->setPortNames({"PC", "VGA", "DP", "Cam"}, outputs)).ok);
        // Moves the sections from the running device into its record; the copy taken next depends
        // on it.
        device->writeStateIntoRecord();
        const DeviceItem kept = device->item;
        QVERIFY(kept.savemodelist.get().contains(QStringLiteral("\"splicing.get\"")));
        QVERIFY(kept.portnamelist.get().contains(QStringLiteral("\"Screen 9\"")));

        Device reopened(m_sandbox.context());
        reopened.item = kept;
        // init() works from the record alone. This device never logs in, so what it shows cannot
        // come from the fake.
        reopened.init();
        QCOMPARE(reopened.splicer().columns(), 4);
        // The list counts from zero, so entry 8 is output 9.
        QCOMPARE(reopened.outputPorts().value(8).name, QStringLiteral("Screen 9"));
        QCOMPARE(reopened.inputPorts().value(3).name, QStringLiteral("Cam"));

        DeviceItem older = kv717Record(fake.address());
        // Builds the older layout by putting the sections into the field for the names.
        older.portnamelist = kept.savemodelist.get();
        Device fromOlder(m_sandbox.context());
        fromOlder.item = older;
        fromOlder.init();
        QCOMPARE(fromOlder.splicer().columns(), 4);
        // Writing the record back also moves the sections to their own field, so the old layout is
        // gone after one save.
        fromOlder.writeStateIntoRecord();
        QVERIFY(fromOlder.item.savemodelist.get().contains(QStringLiteral("\"splicing.get\"")));
        QVERIFY(!fromOlder.item.portnamelist.get().contains(QStringLiteral("\"splicing.get\"")));

        // A record holding neither starts as a new splicer.
        DeviceItem broken = kv717Record(fake.address());
        // Broken JSON must not stop the device from opening; it falls back to the starting state.
        broken.savemodelist = QStringLiteral("{not json");
        Device fresh(m_sandbox.context());
        fresh.item = broken;
        fresh.init();
        QCOMPARE(fresh.splicer(), SplicerState::demo());
    }

    // The demo record logs in, reads and takes commands inside the program.
    void theDemoAnswersInProcess()
    {
        Device device(m_sandbox.context());
        // This address marks the demo record, so no fake has to listen in this test.
        device.item = kv717Record(QStringLiteral("999.999.999.999"));
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::success);
        waitTask(device.getAllSettings());
        QVERIFY(device.transport().demo());
        QCOMPARE(device.splicer().input(), 2);
        QVERIFY(waitTask(device.setWall(3, 3, 1)).ok);
        QVERIFY(waitTask(device.swapPositions(1, 5)).ok);
        // The second read replaces what the device changed by itself, so the values below are the
        // ones the demo has kept.
        waitTask(device.getAllSettings());
        QCOMPARE(device.splicer().rows(), 3);
        // The swap of 1 and 5 exchanges 0 and 4, counted from zero.
        QCOMPARE(device.splicer().outputAt(5), 0);
        QCOMPARE(device.splicer().outputAt(1), 4);
    }
};

QTEST_GUILESS_MAIN(TestKv717Device)
#include "tst_kv717_device.moc"
