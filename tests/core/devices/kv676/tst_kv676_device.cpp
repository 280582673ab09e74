// The KV-676 and KV-684 device object against the fake matrix: the status
// read into the typed state, the lines each action sends with each model's
// words, the names sent one a second, the presets of both kinds and a matrix
// that stops answering.
#include "core/app/app_context.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv676/app_preset_sender.h"
#include "core/devices/kv676/device.h"
#include "core/devices/kinds/status_matrix/demo_command_matrix.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/peer_write.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv676;
using kelzo::test::FakeSxMatrix;
using kelzo::test::waitTask;

namespace {

// Any kind other than "684", an empty or misspelled one included, gives the kv676 family, so a new
// data row has to spell the kind exactly.
sxmatrix::SxFamily kv676Family(const QString &kind)
{
    return kind == QLatin1String("684") ? sxmatrix::SxFamily::kv684 : sxmatrix::SxFamily::kv676;
}

using Kv676Action = std::function<QCoro::Task<Outcome>(Device &)>;

} // namespace

// The commands test keeps its actions in a QTest column, which carries values by meta type. The
// macro specialises a template and has to stand outside every namespace, hence its place after the
// anonymous one.
Q_DECLARE_METATYPE(Kv676Action)

class TestKv676Device : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Builds a fake with every output on and output n on input n, so a test need only change the
    // entries it is about. The caller owns it and gets null when it cannot listen.
    std::unique_ptr<FakeSxMatrix> fakeOf(const QString &kind)
    {
        auto fake = std::make_unique<FakeSxMatrix>(kv676Family(kind));
        fake->requireSession = false;
        // Groups count ports and inputs from 0 while the device's methods count from 1: the entry
        // 0 at position 0 means output 1 on input 1.
        QList<int> routes;
        for (int o = 0; o < kPorts; ++o)
            routes << o;
        fake->groups[QStringLiteral("source_mx")] = routes;
        fake->groups[QStringLiteral("onoff_out")] = QList<int>(kPorts, 1);
        // A name's position is its port. The loop adds generated input names from 5 on only,
        // because the four names here already fill positions 0 to 3.
        QStringList inputs{"Camera", "Laptop", "Player", "Stage"};
        QStringList outputs;
        for (int n = 1; n <= kPorts; ++n) {
            outputs << QStringLiteral("Output%1").arg(n);
            if (n > 4)
                inputs << QStringLiteral("Input%1").arg(n);
        }
        fake->names[QStringLiteral("inputs")] = inputs;
        fake->names[QStringLiteral("outputs")] = outputs;
        return fake->listen() ? std::move(fake) : nullptr;
    }

    // Returns a device that has logged in and finished one poll, so its typed state already
    // mirrors the fake. Changes to the fake's groups must come before this call to be seen without
    // another poll. A failed login gives null.
    std::unique_ptr<Device> open(FakeSxMatrix &fake, const QString &kind, const DeviceItem *stored = nullptr)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        // The record goes in before init(), which reads it: silentMatrix finds a stored preset
        // name right after init(), with no poll between.
        device->item = stored ? *stored : test::sxRecord(fake.address(), kind);
        device->init();
        // Shortens the wait between names, normally a second each, so that sending several does
        // not slow the test.
        device->namePause = std::chrono::milliseconds(1);
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    // Rows shared by poll and silentMatrix, whose own data functions call this one. QtTest does
    // not run a slot whose name ends in _data as a test.
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("676") << QStringLiteral("676");
        QTest::newRow("684") << QStringLiteral("684");
    }

    // Output 1 on input 4 reads "in" "4" and input 1's stored "out" "3"; a
    // value 165 reads on, 160 off; the KV-676's last group stays the names.
    void poll_data() { kinds_data(); }
    void poll()
    {
        QFETCH(QString, kind);
        auto fake = fakeOf(kind);
        QVERIFY(fake);
        // Position 0 with value 3 puts output 1 on input 4, which the typed state below reports as
        // feed 4.
        fake->groups[QStringLiteral("source_mx")][0] = 3;
        fake->groups[QStringLiteral("onoff_out")][1] = 5;
        fake->groups[QStringLiteral("onoff_out")][2] = 0;
        fake->groups[QStringLiteral("source_mx")][12] = 5;
        fake->groups[QStringLiteral("onoff_out")][15] = 0;
        auto device = open(*fake, kind);
        QVERIFY(device);
        QCOMPARE(device->outputPorts().at(0).feed, 4);
        QCOMPARE(device->ports["outputs"]["1"]["in"], Json("4"));
        // No output is on input 1 any more, so this "3" is not an output that input 1 feeds. It
        // equals the raw source, counted from 0, that was set for output 1.
        QCOMPARE(device->ports["inputs"]["1"]["out"], Json("3"));
        // Input 4 now feeds outputs 1 and 4, since output 4 kept its starting route; the list
        // begins with the lower output.
        QCOMPARE(device->inputPorts().at(3).connected.value(0), QStringLiteral("Output1"));
        // The group holds 5 for output 2, so a value other than 1 also reads as on.
        QVERIFY(device->outputOn(2));
        QVERIFY(!device->outputOn(3));
        // Every group holds all sixteen ports.
        QCOMPARE(device->outputPorts().at(12).feed, 6);
        QVERIFY(!device->outputOn(16));
        // The neighbour of the output that was switched off stays on, which would catch a reading
        // shifted by one port.
        QVERIFY(device->outputOn(15));
        QVERIFY(device->settings["name"].is_object());
        QCOMPARE(device->settings["name"]["inputs"][0], Json("Camera"));
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(device->model().arc, kind == QLatin1String("684"));
    }

    // Each row pairs one device call with the exact path and line it must post. Ports and presets
    // are counted from 1 in the call and from 0 in the line, so output 16 becomes out15 and preset
    // 3 becomes scene2.
    void commands_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Kv676Action>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("line");
        const auto row = [](const char *name, const char *kind, Kv676Action action, const char *path, const char *line) {
            QTest::newRow(name) << QString::fromLatin1(kind) << action << QString::fromLatin1(path) << QString::fromLatin1(line);
        };
        // The path is compared letter for letter: a route goes to video_set with an underscore,
        // the input switch further down to video.set with a dot.
        row("route output 1 to input 3", "676", [](Device &d) { return d.routeOutput(1, 3); }, "video_set", "#video_d out0 source=2");
        row("output 16 off", "684", [](Device &d) { return d.setOutputOn(16, false); }, "output.set", "#video_d out15 onoff=0");
        // kAllPorts is not lowered by one like a single port; it goes out as out255, one line for
        // all outputs.
        row("every output off", "676", [](Device &d) { return d.setOutputOn(kAllPorts, false); }, "output.set", "#video_d out255 onoff=0");
        row("input 2 on", "676", [](Device &d) { return d.setInputOn(2, true); }, "video.set", "#video_d in1 onoff=1");
        // Only the input is lowered by one, 4 to in3. The EDID source 23 is passed on unchanged.
        row("EDID output 16 to input 4", "684", [](Device &d) { return d.setInputEdid(4, 23); }, "input.set", "#edid_d in3 source=23");
        // The two models order the words differently, hdmi_onoff on the KV-676 and onoff_hdmi on
        // the KV-684, so the same call needs a row for each.
        row("676 HDMI audio 16 off", "676", [](Device &d) { return d.setAudioSwitch(AudioSwitch::hdmi, 16, false); }, "output.set",
            "#audio_d out15 hdmi_onoff=0");
        row("684 HDMI audio 16 off", "684", [](Device &d) { return d.setAudioSwitch(AudioSwitch::hdmi, 16, false); }, "output.set",
            "#audio_d out15 onoff_hdmi=0");
        row("676 source Auto for output 2", "676", [](Device &d) { return d.setAudioSource(2, kAutoSource); }, "output.set",
            "#audio_d out1 dec_source=16");
        // The source argument already counts from 0, unlike the input in routeOutput(): 0 is input
        // 1 and goes out as 0, while output 1 is still lowered to out0.
        row("684 source input 1 for output 1", "684", [](Device &d) { return d.setAudioSource(1, 0); }, "output.set",
            "#audio_d out0 source_analog=0");
        row("analog audio of all on", "684", [](Device &d) { return d.setAudioSwitch(AudioSwitch::dec, kAllPorts, true); }, "output.set",
            "#audio_d out255 onoff_analog=1");
        // In the next three rows only exe tells the actions apart: 2 recalls, 1 saves and 0 clears
        // the scene. Renaming a preset uses a #name line and the path input.set instead.
        row("recall device preset 3", "676", [](Device &d) { return d.recallPreset(3); }, "preset.set", "#preset scene2 exe=2");
        row("save device preset 1", "684", [](Device &d) { return d.savePreset(1); }, "preset.set", "#preset scene0 exe=1");
        row("clear device preset 8", "676", [](Device &d) { return d.clearPreset(8); }, "preset.set", "#preset scene7 exe=0");
        row("rename device preset 2", "676", [](Device &d) { return d.renamePreset(2, QStringLiteral("Show")); }, "input.set",
            "#name scene1 str=Show");
    }
    void commands()
    {
        QFETCH(QString, kind);
        QFETCH(Kv676Action, action);
        QFETCH(QString, path);
        QFETCH(QString, line);
        auto fake = fakeOf(kind);
        QVERIFY(fake);
        auto device = open(*fake, kind);
        QVERIFY(device);
        QVERIFY(waitTask(action(*device)).ok);
        // Comparing the whole list also shows that the login and the poll in open() left no
        // command line behind.
        QCOMPARE(fake->lines(), QStringList{line});
        QCOMPARE(fake->commands.value(0).path, path);
        QVERIFY(fake->commands.value(0).cookie.isEmpty());
    }

    // One line per change, the local state at once; on the KV-684 ARC and
    // analog audio of an output exclude each other here only.
    void audioExclusion()
    {
        auto fake = fakeOf(QStringLiteral("684"));
        QVERIFY(fake);
        // Analog audio starts on everywhere, so that switching ARC on has something to switch off.
        fake->groups[QStringLiteral("audio_dec_onoff")] = QList<int>(kPorts, 1);
        auto device = open(*fake, QStringLiteral("684"));
        QVERIFY(device);
        QVERIFY(waitTask(device->setAudioSwitch(AudioSwitch::arc, 1, true)).ok);
        QVERIFY(device->audioOn(AudioSwitch::arc, 1));
        QVERIFY(!device->audioOn(AudioSwitch::dec, 1));
        QVERIFY(waitTask(device->setAudioSwitch(AudioSwitch::arc, 1, false)).ok);
        // The exclusion works one way at a time: switching ARC off again does not bring analog
        // audio back.
        QVERIFY(!device->audioOn(AudioSwitch::dec, 1));
        QVERIFY(waitTask(device->setAudioSwitch(AudioSwitch::dec, kAllPorts, false)).ok);
        QVERIFY(waitTask(device->setAudioSwitch(AudioSwitch::arc, 2, true)).ok);
        // Switching analog on for all ports must also clear the ARC that output 2 got just before;
        // the loop checks every output for both.
        QVERIFY(waitTask(device->setAudioSwitch(AudioSwitch::dec, kAllPorts, true)).ok);
        for (int o = 1; o <= kPorts; ++o)
            QVERIFY(device->audioOn(AudioSwitch::dec, o) && !device->audioOn(AudioSwitch::arc, o));
        // Five calls give five lines. The switch that the exclusion turns off changes in the
        // device's state and is not sent to the matrix.
        QCOMPARE(fake->lines(), (QStringList{"#audio_d out0 onoff_arc=1", "#audio_d out0 onoff_arc=0", "#audio_d out255 onoff_analog=0",
                                             "#audio_d out1 onoff_arc=1", "#audio_d out255 onoff_analog=1"}));
        // The KV-676 has no ARC to switch.
        auto other = fakeOf(QStringLiteral("676"));
        auto kv676 = open(*other, QStringLiteral("676"));
        QVERIFY(kv676);
        // The missing ARC is refused before anything is posted, as the empty list of lines shows.
        QVERIFY(!waitTask(kv676->setAudioSwitch(AudioSwitch::arc, 1, true)).ok);
        QVERIFY(other->lines().isEmpty());
    }

    // Renaming output 3 only sends that one name; a refused post is the outcome.
    void portNames()
    {
        auto fake = fakeOf(QStringLiteral("676"));
        QVERIFY(fake);
        auto device = open(*fake, QStringLiteral("676"));
        QVERIFY(device);
        QStringList inputs;
        for (const MatrixPort &i : device->inputPorts())
            inputs << i.name;
        QStringList outputs;
        for (const MatrixPort &o : device->outputPorts())
            outputs << o.name;
        // The spaces are there to be trimmed: the line and the stored name both read "Bar".
        // Position 2 is output 3 for the user and output2 in the line.
        outputs.replace(2, QStringLiteral(" Bar "));
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        QCOMPARE(fake->lines(), QStringList{"#name output2 str=Bar"});
        QCOMPARE(fake->commands.value(0).path, QStringLiteral("input.set"));
        QCOMPARE(device->outputPorts().at(2).name, QStringLiteral("Bar"));
        // The list still holds " Bar " with its spaces, yet nothing is sent, so names are compared
        // with the current ones after trimming.
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        QCOMPARE(fake->lines().size(), 1);
        fake->commandStatus = 500;
        outputs.replace(3, QStringLiteral("Lobby"));
        const Outcome refused = waitTask(device->setPortNames(inputs, outputs));
        QVERIFY(!refused.ok);
        QVERIFY(refused.problem.startsWith(QStringLiteral("Communication error")));
    }

    // App presets keep a snapshot; loading puts it in place and sends its
    // routing output by output in order; a failed post counts as sent; a
    // cancel stops the run at the next tick; the poll is held throughout.
    void appPresets()
    {
        auto fake = fakeOf(QStringLiteral("684"));
        QVERIFY(fake);
        auto device = open(*fake, QStringLiteral("684"));
        QVERIFY(device);
        device->resendPace = std::chrono::milliseconds(5);
        // Nothing has been saved under 9 yet, and loading an empty preset gives null instead of a
        // sender.
        QVERIFY(!device->loadAppPreset(9));
        QVERIFY(waitTask(device->routeOutput(kAllPorts, 3)).ok);
        QVERIFY(waitTask(device->saveAppPreset(9)).ok);
        QVERIFY(device->appPresets().value(0).saved);
        // The snapshot is kept as JSON text inside the preset's entry, so it has to be decoded
        // before its groups can be read.
        QVERIFY(jsonDecode(QString::fromStdString(device->modes["9"]["data"].get<std::string>()))["source_mx"].is_array());
        // App presets begin at 9, the first entry of appPresets(); a lower number belongs to the
        // matrix and cannot hold a snapshot.
        QVERIFY(!waitTask(device->saveAppPreset(3)).ok);
        // Moves every output away from the saved input 3, so that the feed seen after loading can
        // only come from the snapshot.
        QVERIFY(waitTask(device->routeOutput(kAllPorts, 1)).ok);
        fake->commands.clear();
        fake->commandStatus = 500;

        std::unique_ptr<AppPresetSender> run = device->loadAppPreset(9);
        QVERIFY(run);
        // Loading alone already puts the snapshot in place; the sender has not been started yet.
        // With every output saved on input 3, output 6 reads 3.
        QCOMPARE(device->outputPorts().at(5).feed, 3);
        QSignalSpy finished(run.get(), &AppPresetSender::finished);
        run->start();
        QVERIFY(device->pollingHeld());
        QVERIFY(finished.wait(10000));
        // The signal's argument tells whether the run was cancelled: false here although every
        // post got status 500, true in the second run.
        QCOMPARE(finished.value(0).value(0).toBool(), false);
        QStringList expected;
        for (int o = 0; o < kPorts; ++o)
            expected << QStringLiteral("#video_d out%1 source=2").arg(o);
        QCOMPARE(fake->lines(), expected);
        QCOMPARE(run->sent(), kPorts);
        QVERIFY(!device->pollingHeld());

        fake->commands.clear();
        run = device->loadAppPreset(9);
        // Cancelling from within the fifth progress signal must stop the sixth line, hence exactly
        // five lines below. The sender is also the connection's context, so the connection ends
        // with it.
        connect(run.get(), &AppPresetSender::progressed, run.get(), [&run](int sent) {
            if (sent == 5)
                run->cancel();
        });
        QSignalSpy cancelled(run.get(), &AppPresetSender::finished);
        run->start();
        QVERIFY(cancelled.wait(10000));
        QCOMPARE(cancelled.value(0).value(0).toBool(), true);
        QCOMPARE(fake->lines().size(), 5);

        // The fake still answers commands with 500, so clearing an app preset does not depend on
        // the matrix accepting anything.
        QVERIFY(waitTask(device->clearAppPreset(9)).ok);
        QVERIFY(!device->loadAppPreset(9));
    }

    // A page is open while a peer renames app preset 10 and switches output
    // 3 off in the stored status; the user renames preset 9 and saves,
    // renames preset 11 and saves, and the page closes: every name and the
    // peer's status are stored, and the page shows them from the first save on.
    void aPeersPresetNameAndStatusStayBesideThePagesRenames()
    {
        auto fake = fakeOf(QStringLiteral("676"));
        QVERIFY(fake);
        std::shared_ptr<Device> device = open(*fake, QStringLiteral("676"));
        QVERIFY(device);
        AppContext &context = m_sandbox.context();
        DeviceData &store = context.devices();
        waitTask(store.initDatabase());
        // The polled status has to be in the record before the insert, because the peer's change
        // below edits the stored status map.
        device->writeStateIntoRecord();
        device->item.id = -1;
        QVERIFY(waitTask(store.insertDevice(device->item)));
        const qint64 id = device->item.id.get();
        // Output 3 must start on, or its later off state would not prove that the peer's change
        // arrived.
        QVERIFY(device->outputOn(3));

        QVERIFY(test::peerChangesStoredMap(store, id, "modenamelist",
                                           [](Json &modes) { modes["10"]["name"] = "Peer scene"; }));
        QVERIFY(test::peerChangesStoredMap(store, id, "savemodelist", [](Json &status) { status["onoff_out"][2] = 0; }));
        // Keeps the names of presets 9 to 11 only, the three this test follows, in the order the
        // device lists them.
        const auto names = [](const QList<PresetAliases::Alias> &aliases) {
            QStringList list;
            for (const PresetAliases::Alias &alias : aliases)
                if (alias.number >= 9 && alias.number <= 11)
                    list << alias.alias;
            return list;
        };
        // The first save both writes the user's name and brings in what the peer stored: "Peer
        // scene" and output 3 off show up without a poll. Preset 11 still has its default name.
        QVERIFY(waitTask(device->renamePreset(9, QStringLiteral("Lectern"))).ok);
        QCOMPARE(names(device->presetAliases()), (QStringList{"Lectern", "Peer scene", "Preset11"}));
        QVERIFY(!device->outputOn(3));
        QVERIFY(waitTask(device->renamePreset(11, QStringLiteral("Stage"))).ok);
        standardDispose(context, device);
        // Closing the page leaves a write pending. The store is read only after it has finished,
        // or the check could see the state from before it.
        waitTask(awaitPendingStandardDisposeWrite(context));

        const Json modes = test::storedMap(store, id, "modenamelist");
        QCOMPARE((QStringList{jsonText(modes["9"], "name"), jsonText(modes["10"], "name"), jsonText(modes["11"], "name")}),
                 (QStringList{"Lectern", "Peer scene", "Stage"}));
        QCOMPARE(test::storedMap(store, id, "savemodelist")["onoff_out"][2], Json(0));
        QCOMPARE(names(device->presetAliases()), (QStringList{"Lectern", "Peer scene", "Stage"}));
        QVERIFY(!device->outputOn(3));
    }

    // The demo takes any login and every line, and what the user changed stays.
    void demo()
    {
        Device device(m_sandbox.context());
        device.item = test::sxRecord(kDemoAddress, QStringLiteral("684"));
        device.init();
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::success);
        waitTask(device.getAllSettings());
        QCOMPARE(device.outputPorts().at(1).feed, 2);
        QVERIFY(waitTask(device.routeOutput(2, 5)).ok);
        QVERIFY(waitTask(device.setAudioSwitch(AudioSwitch::arc, 2, true)).ok);
        // A second poll would overwrite the local changes if the demo did not apply the lines it
        // takes, so feed 5 has to come back from the demo itself.
        waitTask(device.getAllSettings());
        QCOMPARE(device.outputPorts().at(1).feed, 5);
        QVERIFY(device.audioOn(AudioSwitch::arc, 2));
        QVERIFY(device.reach() != DeviceReach::unreachable);
        auto *demo = dynamic_cast<sxmatrix::DemoCommandMatrix *>(device.transport().demo());
        QVERIFY(demo);
        QCOMPARE(demo->lines(), (QStringList{"#video_d out1 source=4", "#audio_d out1 onoff_arc=1"}));
    }

    // A matrix that stops answering leaves the last state in place, marked
    // unreachable; the app preset names stay, also in the record read back.
    void silentMatrix_data() { kinds_data(); }
    void silentMatrix()
    {
        QFETCH(QString, kind);
        auto fake = fakeOf(kind);
        QVERIFY(fake);
        fake->groups[QStringLiteral("source_mx")][0] = 6;
        auto device = open(*fake, kind);
        QVERIFY(device);
        QVERIFY(waitTask(device->renamePreset(10, QStringLiteral("Evening"))).ok);
        // App preset names live with the device, so renaming number 10 sends nothing, unlike the
        // rename of device preset 2 in the commands table.
        QVERIFY(fake->lines().isEmpty());
        // One reply that arrives but cannot be read as a status: the poll must leave the last
        // state, output 1 on input 7, as it was.
        fake->peer().enqueue(test::HttpPeerReply::text(200, "no marker here", "application/octet-stream"));
        waitTask(device->getAllSettings());
        QCOMPARE(device->outputPorts().at(0).feed, 7);
        fake->peer().close();
        waitTask(device->getAllSettings());
        QCOMPARE(device->reach(), DeviceReach::unreachable);
        QVERIFY(!device->reachProblem().isEmpty());
        QCOMPARE(device->outputPorts().at(0).feed, 7);
        QCOMPARE(device->inputPorts().at(0).name, QStringLiteral("Camera"));
        QCOMPARE(device->appPresets().value(1).name, QStringLiteral("Evening"));
        // Copies the state into the record, which then stands in for what a later start would read
        // back.
        device->writeStateIntoRecord();
        const DeviceItem record = device->item;

        Device again(m_sandbox.context());
        again.item = record;
        again.init();
        QCOMPARE(again.appPresets().value(1).name, QStringLiteral("Evening"));
        // Only the KV-684 opens on the state it was left in.
        QCOMPARE(again.outputPorts().at(0).feed, kind == QLatin1String("684") ? 7 : 1);
        // The fake's server is closed, so this poll gets no answer; it must not wipe the name
        // taken from the record.
        waitTask(again.getAllSettings());
        QCOMPARE(again.appPresets().value(1).name, QStringLiteral("Evening"));
    }
};

// The tests need an event loop for sockets and timers but no GUI, so they also run without a
// display.
QTEST_GUILESS_MAIN(TestKv676Device)
#include "tst_kv676_device.moc"
