// The KV-722 against its fake: the status record at its offsets, the names
// window, what an unreadable reply leaves, the login's tries, and every
// command line the device object sends.
#include "core/common/value_helpers.h"
#include "core/devices/kv722/device.h"
#include "peers/kv722/fake_kv722_matrix.h"
#include "peers/sxmatrix/names_sent_again.h"
#include "peers/sxmatrix/sx_records.h"
#include "peers/sxmatrix/sx_status_frame.h"
#include "support/preset_names.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <functional>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv722;
using kelzo::test::FakeKv722Matrix;
using kelzo::test::waitTask;

using Kv722Action = std::function<QCoro::Task<Outcome>(Device &)>;
// The test table stores each column as a QVariant, so the function type must be known as a
// metatype for addColumn() and QFETCH. The macro has to stand outside the namespaces.
Q_DECLARE_METATYPE(Kv722Action)

namespace {

const sxmatrix::SxDialect &kv722Dialect()
{
    return sxmatrix::dialect(sxmatrix::SxFamily::kv722);
}

// Gives -1 for a missing key, a list that is too short or an entry that is no integer, so a bad
// layout fails a comparison instead of throwing. The length is tested first because reading a
// const Json past its end is undefined.
int kv722Setting(const Device &device, const char *key, int index)
{
    const Json list = device.settings.value(key, Json::array());
    return index < int(list.size()) && list[index].is_number_integer() ? list[index].get<int>() : -1;
}

} // namespace

// Each test sets up a fake, opens a device on it and compares the device's lists and settings with
// what the fake received or was told to hold. Names and groups given to the fake before open() are
// what the first poll reads.
class TestKv722Device : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Needs a fake that is already listening. A failed login gives nullptr, because a check in
    // this helper could not end the calling test; callers therefore test the pointer before using
    // it. The fake is declared first in the tests, so it outlives the device.
    std::unique_ptr<Device> open(FakeKv722Matrix &fake)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(fake.address(), QStringLiteral("722"));
        device->init();
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    // The data start lies 588 bytes after the marker's first byte; bytes of
    // 160 and more read 160 less.
    void statusOffsets_data()
    {
        // The rows stand on both sides of the limit: 159 is the last byte taken as it is, 160 the
        // first that is reduced, and 255 gives the largest reduced value, 255 - 160 = 95.
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("value");
        QTest::newRow("160 reads 0") << 160 << 0;
        QTest::newRow("255 reads 95") << 255 << 95;
        QTest::newRow("159 stays") << 159 << 159;
        QTest::newRow("a small byte stays") << 3 << 3;
    }
    void statusOffsets()
    {
        QFETCH(int, byte);
        QFETCH(int, value);
        FakeKv722Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // The frame is patched by hand at fixed distances from the marker, so the device's offsets
        // are checked against plain numbers and not only against the builder that shares the
        // dialect.
        test::SxFrame frame = test::buildSxStatus(kv722Dialect(), {}, {});
        const qsizetype m = frame.bytes.indexOf("WEB");
        QCOMPARE(frame.dataStart, m + 588);
        // A list's entries lie one byte apart, so index 3 of pattern_in is 588 + 3 = 591 and index
        // 15 of edid_sync1 is 957 + 15 = 972. Where char is signed these bytes are negative, so
        // the reader has to treat them as unsigned to see 160 and more.
        frame.bytes[m + 588] = char(byte);        // pattern_in[0]
        frame.bytes[m + 591] = char(160 + 3);     // pattern_in[3]
        frame.bytes[m + 600] = char(160 + 2);     // source_mx[0]
        frame.bytes[m + 603] = char(160 + 1);     // source_mx[3]
        frame.bytes[m + 957] = char(160 + 7);     // edid_sync1[0]
        frame.bytes[m + 972] = char(160 + 9);     // edid_sync1[15]
        // Queues one reply for the next request, which is the poll below; the login and the first
        // poll in open() are already over.
        fake.peer().enqueue(test::HttpPeerReply::text(200, frame.bytes, "application/octet-stream"));
        waitTask(device->getAllSettings());
        QCOMPARE(kv722Setting(*device, "pattern_in", 0), value);
        QCOMPARE(kv722Setting(*device, "pattern_in", 3), 3);
        QCOMPARE(kv722Setting(*device, "source_mx", 0), 2);
        QCOMPARE(kv722Setting(*device, "edid_sync1", 0), 7);
        QCOMPARE(kv722Setting(*device, "edid_sync1", 15), 9);
        // The unit counts inputs from 0, the device from 1: source_mx[0] is 2 and shows as input
        // "3", source_mx[3] is 1 and shows as feed 2.
        QCOMPARE(device->ports["outputs"]["1"]["in"], Json("3"));
        QCOMPARE(device->outputPorts().value(3).feed, 2);
        QCOMPARE(device->settings.size(), std::size_t(59));
        QCOMPARE(device->settings.begin().key(), std::string("pattern_in"));
    }

    // The names window: 59 runs before the last six, dealt out in order.
    void namesWindow()
    {
        FakeKv722Matrix fake;
        // The names differ from one another, and the checks include the first input, a middle
        // output and the last preset, so a list that starts one run too early or too late is
        // caught.
        fake.names[QStringLiteral("inputs")] = QStringList{"Cam", "PC", "Player", "Stage"};
        fake.names[QStringLiteral("outputs")] = QStringList{"Wall A", "Wall B", "Desk", "Lobby"};
        fake.names[QStringLiteral("presets")] = QStringList{"Morning", "Noon", "Eve", "Night", "s5", "s6", "s7", "Late"};
        fake.groups[QStringLiteral("source_mx")] = {3, 2, 1, 0};
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(device->inputPorts().value(0).name, QStringLiteral("Cam"));
        QCOMPARE(device->outputPorts().value(2).name, QStringLiteral("Desk"));
        // source_mx[0] is 3, the fourth input counted from 0, and feed counts from 1.
        QCOMPARE(device->outputPorts().value(0).feed, 4);
        QCOMPARE(device->presetList().presets.value(7).name, QStringLiteral("Late"));
        QCOMPARE(device->settings["name"]["edids"].size(), std::size_t(12));
        QCOMPARE(device->settings["name"]["factoryPresets"].size(), std::size_t(26));
        // The map's keys count from 0 while the generated names count from 1, so key 5 holds the
        // sixth name. Each category carries the full 26 entries.
        QCOMPARE(device->modes["factoryPresets"]["Video Wall"]["5"]["title"], Json("factoryPresets6"));
        QCOMPARE(device->modes["factoryPresets"]["Matrix"].size(), std::size_t(26));
    }

    // What cannot be read is no state of the unit: the last settings stay and
    // the device shows as unreachable until a reply can be read again.
    void unreadableRepliesKeepTheSettings_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // The bad replies are cut from a good frame. The first keeps the marker's three bytes and
        // nothing after them. The third ends 588 + 385 + 20 = 993 bytes after the marker's start,
        // beyond the highest offset patched in statusOffsets, 972, so single values can be read
        // and the names still run short.
        const QByteArray whole = test::buildSxStatus(kv722Dialect(), {}, {}).bytes;
        QTest::newRow("ends at the marker") << whole.left(whole.indexOf("WEB") + 3);
        QTest::newRow("no marker") << QByteArray("no marker here");
        QTest::newRow("too few names") << whole.left(whole.indexOf("WEB") + 588 + 385 + 20);
    }
    void unreadableRepliesKeepTheSettings()
    {
        QFETCH(QByteArray, reply);
        FakeKv722Matrix fake;
        // Routes and names are set to recognisable values, so a device that fell back to defaults
        // could not pass as one that kept its settings.
        fake.groups[QStringLiteral("source_mx")] = {1, 1, 2, 2};
        fake.names[QStringLiteral("inputs")] = QStringList{"Cam", "PC", "Player", "Stage"};
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // A full copy taken before the bad reply, so a reading that broke off halfway and left
        // some new values would show as a difference.
        const Json before = device->settings;
        fake.peer().enqueue(test::HttpPeerReply::text(200, reply, "application/octet-stream"));
        waitTask(device->getAllSettings());
        QCOMPARE(device->settings, before);
        QCOMPARE(device->reach(), DeviceReach::unreachable);
        QVERIFY(!device->reachProblem().isEmpty());
        QCOMPARE(device->inputPorts().value(0).name, QStringLiteral("Cam"));
        // The queued reply was used up by the poll before, so this one gets the fake's normal
        // status. A readable reply alone must bring the device back, with no new login() from the
        // caller.
        waitTask(device->getAllSettings());
        QCOMPARE(device->reach(), DeviceReach::reachable);
    }

    // Up to four tries; a wrong name or password ends them at once.
    void login_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("tries");
        QTest::addColumn<ConnResult>("result");
        // Status 0 is a definite refusal, so a second try could not help. Status 7 is neither a
        // refusal nor a success and uses up the four tries before the result is failed.
        QTest::newRow("wrong password") << QByteArray(R"({"status":"0"})") << 1 << ConnResult::nameOrPassError;
        QTest::newRow("neither status") << QByteArray(R"({"status":"7"})") << 4 << ConnResult::failed;
        QTest::newRow("success") << QByteArray(R"({"status":"1"})") << 1 << ConnResult::success;
    }
    void login()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, tries);
        QFETCH(ConnResult, result);
        FakeKv722Matrix fake;
        QVERIFY(fake.listen());
        // The handler gives the same answer to each request, so the number of requests is the
        // number of tries. The answer is captured by value, as the handler is kept by the peer.
        fake.peer().setHandler([answer](const test::HttpPeerRequest &) { return test::HttpPeerReply::text(200, answer, "application/json"); });
        Device device(m_sandbox.context());
        device.item = test::sxRecord(fake.address(), QStringLiteral("722"), QStringLiteral("admin"), QStringLiteral("pass word"));
        QCOMPARE(waitTask(device.login(device.item)), result);
        QCOMPARE(fake.peer().requests().size(), tries);
        // The command line separates its fields with spaces, and the password has one, so a value
        // sent without encoding would break apart.
        QCOMPARE(fake.peer().requests().value(0).body,
                 ("#login id=" + base64UrlEncode("admin") + " psd=" + base64UrlEncode("pass word")).toUtf8());
        // A cookie must exist after a success and must not be left over from a refused login.
        QCOMPARE(device.cookie().isEmpty(), result != ConnResult::success);
    }

    void commands_data()
    {
        QTest::addColumn<Kv722Action>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("cookie");
        // Takes the numbers a user would count from 1 and turns them into list positions; the
        // expected lines count from 0 as well. The numbers are captured by value because the
        // action runs long after this function has returned.
        const auto route = [](int output, int input) {
            return Kv722Action([output, input](Device &d) { return d.routeOutputs({d.outputPorts().value(output - 1)}, d.inputPorts().value(input - 1)); });
        };
        // The four rows on "video.set" expect the session cookie; the rows on the other paths
        // expect none.
        QTest::newRow("third input to the second output") << route(2, 3) << "video.set" << "#video_d out1 source=2" << true;
        // Output 255 addresses the outputs together, so one line replaces four.
        QTest::newRow("first input to every output")
            << Kv722Action([](Device &d) { return d.routeAllOutputs(d.inputPorts().value(0)); }) << "video.set"
            << "#video_d out255 source=0" << true;
        // recallUserPreset() counts from 0, so 2 gives scene2. recallPreset() and savePreset()
        // count from 1, so 1 gives scene0 and 8 gives scene7. Mixing them up recalls or overwrites
        // the neighbouring preset.
        QTest::newRow("third user preset from the routing page")
            << Kv722Action([](Device &d) { return d.recallUserPreset(2); }) << "video.set" << "#preset scene2 exe=2" << true;
        QTest::newRow("layout 5") << Kv722Action([](Device &d) { return d.applyLayout(5); }) << "video.set"
                                  << "#preset mode5 exe=2" << true;
        QTest::newRow("first preset from the menu") << Kv722Action([](Device &d) { return d.recallPreset(1); }) << "preset.set"
                                                    << "#preset scene0 exe=2" << false;
        // exe=1 stores the scene and exe=2 recalls it; the rest of the line has the same form, so
        // this one digit decides between reading a preset and overwriting it.
        QTest::newRow("eighth preset saved") << Kv722Action([](Device &d) { return d.savePreset(8); }) << "preset.set"
                                             << "#preset scene7 exe=1" << false;
        // setChoice() and setSwitch() take positions from 0, which go into the line unchanged: 2
        // becomes in2.
        QTest::newRow("automatic delay of the third input")
            << Kv722Action([](Device &d) { return d.setChoice(AvChoice::audioDelay, 2, 51); }) << "audio_set"
            << "#audio_d in2 delay_value=51" << false;
        QTest::newRow("second output's video off")
            << Kv722Action([](Device &d) { return d.setSwitch(AvSwitch::outputVideo, 1, false); }) << "output.set"
            << "#video_d out1 onoff=0" << false;
        QTest::newRow("first input's video on")
            << Kv722Action([](Device &d) { return d.setSwitch(AvSwitch::inputVideo, 0, true); }) << "input.set"
            << "#video_d in0 onoff=1" << false;
        QTest::newRow("720p60 on the fourth output")
            << Kv722Action([](Device &d) { return d.setChoice(AvChoice::format, 3, 3); }) << "output.set"
            << "#video_d out3 resolution=3" << false;
        QTest::newRow("auto HDMI as DEC source")
            << Kv722Action([](Device &d) { return d.setChoice(AvChoice::decSource, 0, 8); }) << "output.set"
            << "#audio_d out0 dec_source=8" << false;
        // The automatic choice differs between the two audio sources, 9 here and 8 for the DEC
        // source above; changesShowAtOnce checks that 9 is refused there.
        QTest::newRow("auto ENC as HDMI source")
            << Kv722Action([](Device &d) { return d.setChoice(AvChoice::hdmiSource, 0, 9); }) << "output.set"
            << "#audio_d out0 hdmi_source=9" << false;
        QTest::newRow("HDMI audio on") << Kv722Action([](Device &d) { return d.setSwitch(AvSwitch::hdmiAudio, 2, true); })
                                       << "output.set" << "#audio_d out2 hdmi_onoff=1" << false;
        QTest::newRow("DEC audio off") << Kv722Action([](Device &d) { return d.setSwitch(AvSwitch::decAudio, 3, false); })
                                       << "output.set" << "#audio_d out3 dec_onoff=0" << false;
    }
    // Each change is one command line; the next poll reads the unit's answer back.
    void commands()
    {
        QFETCH(Kv722Action, action);
        QFETCH(QString, path);
        QFETCH(QString, line);
        QFETCH(bool, cookie);
        FakeKv722Matrix fake;
        // Lines outside "video.set" arrive without a cookie, so the fake must not insist on a
        // session.
        fake.requireSession = false;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        const Outcome sent = waitTask(action(*device));
        QVERIFY2(sent.ok, qPrintable(sent.problem));
        // Copied before the next poll, so it holds what the device assumed on its own. The poll
        // then replaces the settings with what the fake made of the line, and the listed keys must
        // agree; otherwise a control would jump back after a change.
        const Json local = device->settings;
        QCOMPARE(fake.lines(), QStringList{line});
        QCOMPARE(fake.commands.value(0).path, path);
        QCOMPARE(fake.commands.value(0).cookie, cookie ? fake.sessionCookie() : QByteArray());
        waitTask(device->getAllSettings());
        for (const char *key : {"source_mx", "onoff_in", "onoff_out", "format", "audio_delay_val", "audio_hdmi_onoff",
                                "audio_hdmi_src", "audio_dec_onoff", "audio_dec_src"})
            QCOMPARE(device->settings[key], local[key]);
    }

    // A local change shows at once; a refused one says why.
    void changesShowAtOnce()
    {
        FakeKv722Matrix fake;
        fake.requireSession = false;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // Set after open(), so that the login and the first poll still succeed and the commands
        // are what fails.
        fake.commandStatus = 500;
        const Outcome sent = waitTask(device->setChoice(AvChoice::audioDelay, 2, 51));
        QVERIFY(!sent.ok);
        QVERIFY(sent.problem.startsWith(QStringLiteral("Communication error")));
        // The third input's delay is entry 4 of the raw list but entry 2 of avSettings(), so the
        // raw index is twice the input's.
        QCOMPARE(kv722Setting(*device, "audio_delay_val", 4), 51);
        QCOMPARE(device->avSettings().audioDelay[2], 51);
        // A DEC source of 9 is turned down inside the device: the command count stays at 1, the
        // delay line sent before.
        QVERIFY(!waitTask(device->setChoice(AvChoice::decSource, 0, 9)).ok);
        QCOMPARE(fake.commands.size(), 1);
        // A route is tried twice with the session before it fails.
        QVERIFY(!waitTask(device->routeAllOutputs(device->inputPorts().value(1))).ok);
        QCOMPARE(fake.linesTo(QStringLiteral("video.set")).size(), 2);
        // The input at position 1 shows as feed 2 although both tries failed, so a failed route
        // too stays visible locally until a poll replaces it.
        QCOMPARE(device->outputPorts().value(3).feed, 2);
    }

    // Only names that changed are sent, one by one, 750 ms apart; with none
    // changed nothing is sent and the save succeeds.
    void portNames_data()
    {
        // The lists give the complete names to save, the lines what may be sent for them. Numbers
        // in the lines count from 0, inputs come before outputs, and a space in a name travels as
        // it is.
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QStringList>("lines");
        const QStringList in{"Input1", "Input2", "Input3", "Input4"};
        const QStringList out{"Output1", "Output2", "Output3", "Output4"};
        QTest::newRow("none changed") << in << out << QStringList();
        QTest::newRow("input 1") << QStringList{"Cam", "Input2", "Input3", "Input4"} << out
                                 << QStringList{"#name input0 str=Cam"};
        QTest::newRow("an input and an output")
            << QStringList{"Input1", "Input2", "Input3", "Stage"} << QStringList{"Output1", "Big Wall", "Output3", "Output4"}
            << QStringList{"#name input3 str=Stage", "#name output1 str=Big Wall"};
    }
    void portNames()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, outputs);
        QFETCH(QStringList, lines);
        FakeKv722Matrix fake;
        fake.requireSession = false;
        // The fake starts with the same names as the "none changed" row, because what counts as
        // changed is measured against the names the device has polled.
        for (int n = 1; n <= 4; ++n) {
            fake.names[QStringLiteral("inputs")] << QStringLiteral("Input%1").arg(n);
            fake.names[QStringLiteral("outputs")] << QStringLiteral("Output%1").arg(n);
        }
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        QCOMPARE(fake.lines(), lines);
        // The fake notes arrival times, which can drift from the sending times, so 700 ms is asked
        // for and not the full 750. With one line or none there is no gap to measure and the loop
        // does not run.
        for (qsizetype i = 1; i < fake.commands.size(); ++i)
            QVERIFY(fake.commands[i].arrived_ms - fake.commands[i - 1].arrived_ms >= 700);
        // The path follows the side being named: input names go to "input.set", output names to
        // "output.set".
        for (const auto &c : std::as_const(fake.commands))
            QCOMPARE(c.path, c.line.startsWith(QLatin1String("#name input")) ? QStringLiteral("input.set") : QStringLiteral("output.set"));
        // The new names show before a poll and are also in the record's stored list; the poll
        // after that proves that the matrix holds them too.
        QCOMPARE(device->inputPorts().value(0).name, inputs[0]);
        QVERIFY(device->item.portnamelist.get().contains(outputs[1]));
        waitTask(device->getAllSettings());
        QCOMPARE(device->outputPorts().value(1).name, outputs[1]);
    }

    void namesThatCannotTravel()
    {
        FakeKv722Matrix fake;
        fake.requireSession = false;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        const QStringList out{"Output1", "Output2", "Output3", "Output4"};
        // Names go into the command line unescaped, so "#" could begin a second command, here one
        // that changes a route, and a line break could end the first. Such a name refuses the
        // whole save.
        QVERIFY(!waitTask(device->setPortNames({"A #video_d out0 source=1", "B", "C", "D"}, out)).ok);
        QVERIFY(!waitTask(device->setPortNames({"A\r\nB", "B", "C", "D"}, out)).ok);
        QStringList presets;
        // Starts from the names in use, so that the first preset is the one change and its ";" the
        // one reason for a refusal.
        for (const MatrixPreset &p : device->presetList().presets)
            presets << p.name;
        presets[0] = QStringLiteral("x;y");
        QVERIFY(!waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(presets))).ok);
        // Still empty after three saves: the names are checked before the first line goes out, so
        // no save is left half done.
        QVERIFY(fake.commands.isEmpty());
    }

    // Preset names go to "input.set" as "scene" lines, 500 ms apart.
    void presetNames()
    {
        FakeKv722Matrix fake;
        fake.requireSession = false;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QStringList names;
        for (const PresetAliases::Alias &alias : device->presetAliases())
            names << alias.alias;
        QCOMPARE(names.size(), 8);
        // The last name is changed before the first, yet the lines must come in preset order,
        // scene0 and then scene7. The six unchanged names send nothing.
        names[7] = QStringLiteral("Late show");
        names[0] = QStringLiteral("Opening");
        QVERIFY(waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(names))).ok);
        QCOMPARE(fake.lines(), (QStringList{"#name scene0 str=Opening", "#name scene7 str=Late show"}));
        QCOMPARE(fake.commands.value(1).path, QStringLiteral("input.set"));
        // Asks for 450 ms of the 500, leaving room for uneven arrival.
        QVERIFY(fake.commands[1].arrived_ms - fake.commands[0].arrived_ms >= 450);
        QCOMPARE(device->presetList().presets.value(7).name, QStringLiteral("Late show"));
        waitTask(device->getAllSettings());
        QCOMPARE(device->presetList().presets.value(0).name, QStringLiteral("Opening"));
    }

    // A new device: the defaults; the presets' categories filled from 0 to 25.
    // A name save the matrix refused leaves the names it holds shown, and
    // the same save again reaches it.
    void namesSentAgain_data() { test::addNamesSentAgainRows(false); }
    void namesSentAgain()
    {
        // The row says which kind of names is saved, and the shared helper runs the refused and
        // the repeated save. This slot adds the fake and an opened device, whose pointer must be
        // tested before it is handed over by reference.
        QFETCH(test::NamesSaved, saved);
        FakeKv722Matrix fake;
        fake.requireSession = false;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        test::runNamesSentAgain(fake, *device, saved);
    }

    void defaults()
    {
        // No record, init() or login here: the values come from the constructor alone. They number
        // 57, while a status that has been read gives 59.
        Device device(m_sandbox.context());
        QCOMPARE(device.ports["outputs"]["2"]["in"], Json("1"));
        QCOMPARE(device.settings.size(), std::size_t(57));
        Json bare = Json::object();
        const Json modes = device.parsePresets(bare);
        // An empty map must still yield the full set, 26 entries in each of the three categories
        // and the eight user presets, since other code looks them up by key.
        for (const char *category : {"Matrix", "Video Wall", "MultiView"})
            QCOMPARE(modes["factoryPresets"][category].size(), std::size_t(26));
        QCOMPARE(modes["factoryPresets"]["Video Wall"]["7"]["title"], Json("W-1x2 1x2"));
        QCOMPARE(modes["8"]["name"], Json("Preset8"));
        Json demo = demoSettings();
        // parsePorts() writes the routes into device.ports, where inputs are text counted from 1.
        // Output 3 on input 1 is the same route that demo() sees after its first poll.
        device.parsePorts(demo);
        QStringList routed;
        for (int n = 1; n <= 4; ++n)
            routed << QString::fromStdString(device.ports["outputs"][std::to_string(n)]["in"].get<std::string>());
        QCOMPARE(routed, (QStringList{"1", "2", "1", "4"}));
        QCOMPARE(demo.size(), std::size_t(59));
    }

    // A stored map of the wrong shape is read as far as it goes: the ports,
    // names and presets it cannot give are the defaults, and opening never throws.
    void storedStateOfTheWrongShape_data()
    {
        // Each row spoils one of the three stored maps, with a list or a number where a map is
        // expected, or numbers where names are expected. Plain Json access throws on such a type
        // mismatch, so each level has to be tested before it is entered.
        QTest::addColumn<QString>("savemodelist");
        QTest::addColumn<QString>("portnamelist");
        QTest::addColumn<QString>("modenamelist");
        QTest::newRow("names a list") << R"({"source_mx": [0, 1, 2, 3], "name": [1]})" << "" << "";
        QTest::newRow("name lists of numbers") << R"({"source_mx": [0], "name": {"inputs": [1, 2], "presets": 7}})" << "" << "";
        QTest::newRow("port sides not maps") << "" << R"({"inputs": 5, "outputs": {"1": 7, "2": [1]}})" << "";
        QTest::newRow("presets not maps") << "" << "" << R"({"1": 3, "2": [], "factoryPresets": {"Matrix": [1], "x": 2}})";
        QTest::newRow("factory presets a list") << "" << "" << R"({"factoryPresets": [1], "3": {"data": 1}})";
    }

    void storedStateOfTheWrongShape()
    {
        QFETCH(QString, savemodelist);
        QFETCH(QString, portnamelist);
        QFETCH(QString, modenamelist);
        Device device(m_sandbox.context());
        device.item = test::sxRecord(QStringLiteral("10.0.0.2"), QStringLiteral("722"));
        device.item.savemodelist = savemodelist;
        device.item.portnamelist = portnamelist;
        device.item.modenamelist = modenamelist;
        // init() is where the stored maps are read. No login follows, so nothing polled can cover
        // up what was made of them; the checks then ask for complete lists under default names.
        device.init();
        QCOMPARE(device.inputPorts().size(), qsizetype(kPorts));
        QCOMPARE(device.outputPorts().size(), qsizetype(kPorts));
        QCOMPARE(device.outputPorts().value(1).name, QStringLiteral("Output2"));
        QCOMPARE(device.inputPorts().value(0).name, QStringLiteral("Input1"));
        QCOMPARE(device.presetList().presets.size(), qsizetype(kPresets));
        for (const char *category : {"Matrix", "Video Wall", "MultiView"})
            QCOMPARE(device.modes["factoryPresets"][category].size(), std::size_t(kFactoryPresets));
    }

    // The demo's unit: any login, its status read as a unit's, changes kept.
    void demo()
    {
        Device device(m_sandbox.context());
        // The demo address takes the place of a fake: no peer is started, and login, polls and
        // changes must work without one.
        device.item = test::sxRecord(kDemoAddress, QStringLiteral("722"));
        device.init();
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::success);
        waitTask(device.getAllSettings());
        QCOMPARE(device.reach(), DeviceReach::reachable);
        QCOMPARE(device.outputPorts().value(2).feed, 1);
        QCOMPARE(kv722Setting(device, "tx_y0", 0), 112);
        // The changes are made between two polls, so the second must return them rather than the
        // demo's initial status: output 3 moves from feed 1 to feed 4, the input at position 3
        // counted from 1. The layout applied last must leave that route alone.
        QVERIFY(waitTask(device.routeOutputs({device.outputPorts().value(2)}, device.inputPorts().value(3))).ok);
        QVERIFY(waitTask(device.setChoice(AvChoice::audioDelay, 1, 51)).ok);
        QVERIFY(waitTask(device.setPortNames({"Cam", "Input2", "Input3", "Input4"}, {"Output1", "Output2", "Output3", "Output4"})).ok);
        QVERIFY(waitTask(device.applyLayout(27)).ok);
        waitTask(device.getAllSettings());
        QCOMPARE(device.outputPorts().value(2).feed, 4);
        QCOMPARE(device.avSettings().audioDelay[1], 51);
        QCOMPARE(device.inputPorts().value(0).name, QStringLiteral("Cam"));
    }
};

// Supplies the main function with a core application, whose event loop the sockets and awaited
// tasks need.
QTEST_GUILESS_MAIN(TestKv722Device)
#include "tst_kv722_device.moc"
