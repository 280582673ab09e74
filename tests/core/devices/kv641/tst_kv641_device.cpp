// The KV-641 against its fake: the paced reads with their headers, what a
// reply without pairs leaves, the route, layout, preset and name bodies the
// device object posts, and the demo's unit in the process.
#include "core/devices/kv641/demo_matrix.h"
#include "core/devices/kv641/device.h"
#include "peers/kv641/fake_kv641_matrix.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/preset_names.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv641;
using kelzo::test::FakeKv641Matrix;
using kelzo::test::waitTask;

namespace {

// Feeds count inputs from 1 although this unit counts them from 0 in its state, so "o2" = "3"
// comes out here as 4 at index 1.
QList<int> kv641Feeds(const Device &device)
{
    QList<int> feeds;
    for (const MatrixPort &o : device.outputPorts())
        feeds << o.feed;
    return feeds;
}

} // namespace

class TestKv641Device : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Returns a device that has logged in and polled once, or null when the login fails. The fake
    // must listen first, and its state must be set before the call if the first poll is to see it.
    std::unique_ptr<Device> open(FakeKv641Matrix &fake)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(fake.address(), QStringLiteral("641"));
        device->init();
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    // Two resources a cycle, each with the session, the browser's agent and a fresh time stamp.
    void pollsTheTwoResources()
    {
        FakeKv641Matrix fake;
        // Zero-based on the wire: "3" means input 4. The checks below find the raw "3" in the
        // ports map and the converted 4 in the feeds.
        fake.state["video.get"]["o2"] = "3";
        fake.state["video.get"]["s8"] = "Late";
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QCOMPARE(fake.readPaths(), QStringList({"/video.get", "/audio.get"}));
        // A reference into the fake's log, so it is used before anything else is asked of the
        // fake; a further entry could move the list's storage.
        const FakeKv641Matrix::Logged &read = fake.log.last();
        QCOMPARE(read.cookie, QByteArray("sx_login_name=admin; sx_login_pwd=admin"));
        QVERIFY(read.userAgent.startsWith("Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(device->ports["outputs"]["2"]["in"], Json("3"));
        QCOMPARE(kv641Feeds(*device), QList<int>({1, 4, 3, 4}));
        QCOMPARE(device->presetList().presets.value(7).name, QStringLiteral("Late"));
    }

    // An expired session's page or unquoted values are no state of the unit.
    void aReplyWithoutPairsKeepsTheRoutes_data()
    {
        QTest::addColumn<bool>("page");
        QTest::newRow("html page") << true;
        QTest::newRow("unquoted values") << false;
    }
    void aReplyWithoutPairsKeepsTheRoutes()
    {
        QFETCH(bool, page);
        FakeKv641Matrix fake;
        // Moves output 1 to input 3 before the first poll, so the kept routing differs from the
        // default one and a reset to defaults would be noticed.
        fake.state["video.get"]["o1"] = "2";
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // Switched only after a good poll, so there is a state to keep. The second case is valid
        // JSON with numbers where the unit sends quoted text; taken as state, it would put output
        // 1 on input 1.
        if (page)
            fake.readsWithoutPairs = true;
        else
            fake.peer().setHandler([](const test::HttpPeerRequest &) { return test::HttpPeerReply::text(200, "{\"o1\":0,\"o2\":1}"); });
        waitTask(device->getAllSettings());
        QCOMPARE(kv641Feeds(*device), QList<int>({3, 2, 3, 4}));
        // The names arrive in the same reply as the routes, so they have to survive the bad one as
        // well.
        QCOMPARE(device->settings["video.get"]["i1"], Json("Input1"));
    }

    // The two numberings meet here: the command counts from 1 ("matrix=3" for input 3), while the
    // fake then holds "2" for the same input. The feeds are read before the wait, so the change
    // shows without the unit's answer.
    void routeShowsAtOnce()
    {
        FakeKv641Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        auto sending = device->routeOutputs({device->outputPorts().value(1)}, device->inputPorts().value(2));
        QCOMPARE(kv641Feeds(*device), QList<int>({1, 3, 3, 4}));
        QVERIFY(waitTask(std::move(sending)));
        QCOMPARE(fake.bodies(), QStringList{"#video_d out2 matrix=3"});
        QCOMPARE(fake.state["video.get"]["o2"], Json("2"));
    }

    // The before and after columns are one-based feeds, as the device shows them; layouts()
    // converts the former to the unit's zero-based numbers.
    void layouts_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("input");  // 0: none chosen
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<int>>("after");
        // Layout 7 drives outputs 1 and 3 from one input and leaves 2 and 4 alone. With input 2
        // chosen, {1, 3, 3, 4} becomes {2, 3, 2, 4}, and the body repeats all four routes after
        // the mode, the unchanged ones included.
        QTest::newRow("video wall 7 on input 2") << QList<int>{1, 3, 3, 4} << 7 << 2
                                                 << "#mode:7#video_d out1 matrix=2#video_d out2 matrix=3"
                                                    "#video_d out3 matrix=2#video_d out4 matrix=4"
                                                 << QList<int>{2, 3, 2, 4};
        // Without a chosen input only the mode is sent, and the device works out the routes
        // itself: outputs 1 and 3 fall back to input 1, while 3 and 4 stay on the other two.
        QTest::newRow("video wall 7 by its pattern") << QList<int>{2, 3, 2, 4} << 7 << 0 << "#mode:7" << QList<int>{1, 3, 1, 4};
        // Key 0 puts each output back on the input of its own number, whatever was routed before.
        QTest::newRow("matrix 0") << QList<int>{4, 4, 4, 4} << 0 << 0 << "#mode:0" << QList<int>{1, 2, 3, 4};
        QTest::newRow("all to input 2") << QList<int>{1, 2, 3, 4} << 2 << 0 << "#mode:2" << QList<int>{2, 2, 2, 2};
        // This layout has no routing of its own, so the device must not guess one; the reversed
        // routes make any such change visible.
        QTest::newRow("multiview 25 keeps routes") << QList<int>{4, 3, 2, 1} << 25 << 0 << "#mode:25" << QList<int>{4, 3, 2, 1};
    }
    void layouts()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, key);
        QFETCH(int, input);
        QFETCH(QString, body);
        QFETCH(QList<int>, after);
        FakeKv641Matrix fake;
        // Writes the starting routes in the unit's numbering: a before value of 4 is stored as
        // "3".
        for (int n = 1; n <= 4; ++n)
            fake.state["video.get"]["o" + std::to_string(n)] = std::to_string(before[n - 1] - 1);
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // An input of 0 in the table becomes an empty optional, which asks for the layout's own
        // pattern.
        auto sending = device->applyLayout(key, input ? std::optional(input) : std::nullopt);
        // Read before the wait, so these are the feeds the device expects from the layout, not
        // ones polled from the unit.
        QCOMPARE(kv641Feeds(*device), after);
        QVERIFY(waitTask(std::move(sending)));
        QCOMPARE(fake.bodies(), QStringList{body});
    }

    // Here exe=0 recalls and exe=1 saves, so the KV-638's values, 1 to save and 2 to recall,
    // cannot be reused.
    void userPresets_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("body");
        QTest::newRow("recall 1") << false << 1 << "#preset:1 exe=0";
        QTest::newRow("save 8") << true << 8 << "#preset:8 exe=1";
    }
    void userPresets()
    {
        QFETCH(bool, save);
        QFETCH(int, number);
        QFETCH(QString, body);
        FakeKv641Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QVERIFY(waitTask(save ? device->savePreset(number) : device->recallPreset(number)));
        QCOMPARE(fake.bodies(), QStringList{body});
    }

    void names_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("writeStatus");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("bodies");
        // Only names that differ from the current ones are sent: Input2 and Input4 are unchanged
        // and left out, and the two others share one body.
        QTest::newRow("inputs 1 and 3 in one body") << QStringList{"Cam", "Input2", "PC", "Input4"} << 200 << true
                                                   << QStringList{"#port in1 name=Cam#port in3 name=PC"};
        // Two tries, and the dialog hears of the refusal.
        QTest::newRow("refused write") << QStringList{"Cam", "Input2", "Input3", "Input4"} << 500 << false
                                       << QStringList{"#port in1 name=Cam", "#port in1 name=Cam"};
        // A "#" starts a command in these bodies, so this name would route output 1 as well. The
        // whole change is turned down before anything is posted, although the unit would have
        // answered 200.
        QTest::newRow("a name that would add a command") << QStringList{"A#video_d out1 matrix=3", "Input2", "Input3", "Input4"}
                                                         << 200 << false << QStringList{};
    }
    void names()
    {
        QFETCH(QStringList, inputs);
        QFETCH(int, writeStatus);
        QFETCH(bool, taken);
        QFETCH(QStringList, bodies);
        FakeKv641Matrix fake;
        fake.writeStatus = writeStatus;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // The output names equal those the unit already has, so the bodies hold input commands
        // only.
        const Outcome sent = waitTask(device->setPortNames(inputs, {"Output1", "Output2", "Output3", "Output4"}));
        QCOMPARE(bool(sent), taken);
        QCOMPARE(fake.bodies(), bodies);
        // The new name may show only once the unit has taken it; after either kind of refusal the
        // map still says Input1.
        QCOMPARE(device->settings["video.get"]["i1"], Json(taken ? inputs[0].toStdString() : "Input1"));
    }

    // A preset name the matrix refused is not shown as its name (the page
    // shows the one it holds), and the same save again reaches it.
    void presetNameRefusedThenSentAgain()
    {
        FakeKv641Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        fake.writeStatus = 500;
        // The map is keyed by preset number from 1, so key 2 is index 1 in the preset list checked
        // below.
        const Outcome refused = waitTask(device->setPresetAliases(PresetNames{{2, QStringLiteral("Stage")}}));
        QVERIFY(!refused.ok);
        QVERIFY(!refused.problem.isEmpty());
        QCOMPARE(device->presetList().presets.value(1).name, QStringLiteral("Preset2"));
        // The name is kept in the modes map as well as in the preset list, and neither may hold
        // the refused one. If one did, the second save would look like no change and might not be
        // sent.
        QCOMPARE(device->modes["2"]["name"], Json("Preset2"));
        fake.writeStatus = 200;
        const Outcome again = waitTask(device->setPresetAliases(PresetNames{{2, QStringLiteral("Stage")}}));
        QVERIFY2(again.ok, qPrintable(again.problem));
        // Two tries for the refused save and one for the accepted one.
        QCOMPARE(fake.bodies().filter(QStringLiteral("#preset:2 name=Stage")).size(), 3);
        // Checked before and after a poll: first the device's own update, then the name read back
        // from the unit.
        QCOMPARE(device->presetList().presets.value(1).name, QStringLiteral("Stage"));
        waitTask(device->getAllSettings());
        QCOMPARE(device->presetList().presets.value(1).name, QStringLiteral("Stage"));
    }

    // Output n is named through "#port out" n + 3.
    void outputAndPresetNames()
    {
        FakeKv641Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // Only outputs 1 and 4 change, so the body names out4 and out7, by the shift of 3.
        QVERIFY(waitTask(device->setPortNames({"Input1", "Input2", "Input3", "Input4"}, {"Wall", "Output2", "Output3", "Desk"})));
        QStringList presets{"Preset1", "Noon", "Preset3", "Preset4", "Preset5", "Preset6", "Preset7", "Preset8"};
        // The full list is passed, yet only preset 2 differs from its current name, so a single
        // command follows.
        QVERIFY(waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(presets))));
        QCOMPARE(fake.bodies(), QStringList({"#port out4 name=Wall#port out7 name=Desk", "#preset:2 name=Noon"}));
        waitTask(device->getAllSettings());
        // The fake files the name sent for out7 under "on4", so the shift applies to the command
        // and not to the key in the state.
        QCOMPARE(fake.state["video.get"]["on4"], Json("Desk"));
        QCOMPARE(device->presetList().presets.value(1).name, QStringLiteral("Noon"));
    }

    // The demo's unit answers in the process and keeps what was sent.
    void demoKeepsWhatWasSent()
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(kDemoAddress, QStringLiteral("641"));
        device->init();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        // Fails when the transport has no demo unit or one of another type, so the checks after it
        // are known to run against this matrix in the process.
        QVERIFY(dynamic_cast<DemoMatrix *>(device->transport().demo()));
        QVERIFY(waitTask(device->applyLayout(7, 3)));
        waitTask(device->getAllSettings());
        QCOMPARE(device->reach(), DeviceReach::reachable);
        // Layout 7 with input 3 moves outputs 1 and 3; outputs 2 and 4 keep the inputs they
        // started on.
        QCOMPARE(kv641Feeds(*device), QList<int>({3, 2, 3, 4}));
        QCOMPARE(device->settings["video.get"]["mode"], Json("7"));
    }
};

QTEST_GUILESS_MAIN(TestKv641Device)
#include "tst_kv641_device.moc"
