/*
 * Runs the KV-649 device class against a fake matrix over HTTP and checks both ends: what the fake
 * received and what the device shows. Most tests go through open(), which logs in and, unless told
 * otherwise, reads the status once, so that there is a known state to compare with. Changes are
 * checked as sent and as shown at once, and in several tests again after a further
 * getAllSettings(), which replaces the device's own guess with the fake's answer. The last test
 * uses the demo address and needs no fake. All devices here take their context from one sandbox.
 */
#include "core/devices/kv649/device.h"
#include "peers/kv649/kv649_records.h"
#include "peers/kv649/fake_kv649_matrix.h"
#include "support/preset_names.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <functional>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv649;
using kelzo::test::FakeKv649Matrix;
using kelzo::test::waitTask;

using Kv649Action = std::function<QCoro::Task<Outcome>(Device &)>;
// The cell holds a callable, so a row can use any device method with its own arguments; the
// metatype lets QTest store it.
Q_DECLARE_METATYPE(Kv649Action)

class TestKv649Device : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::unique_ptr<Device> open(FakeKv649Matrix &fake, bool read = true)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::kv649Record(fake.address(), QStringLiteral("admin"), QStringLiteral("s3cret-admin"));
        device->init();
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        // Passing false leaves a device that is logged in but has read no status, the state in
        // which presetNames() expects a save to be refused.
        if (read)
            waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    void login_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("listed");
        // Kept as int, which QTest can store and print without knowing the enum.
        QTest::addColumn<int>("result");
        QTest::newRow("second account") << "guest" << "guest-pw" << 200 << true << int(ConnResult::success);
        // Name and password both exist, but in different accounts: they have to match as a pair.
        QTest::newRow("wrong password") << "admin" << "guest-pw" << 200 << true << int(ConnResult::nameOrPassError);
        QTest::newRow("case counts") << "Admin" << "s3cret-admin" << 200 << true << int(ConnResult::nameOrPassError);
        // The credentials are right here, but there is no list to find them in. That counts as a
        // failed connection and not as a wrong password, and so does the server error below.
        QTest::newRow("no account list") << "admin" << "s3cret-admin" << 200 << false << int(ConnResult::failed);
        QTest::newRow("server error") << "admin" << "s3cret-admin" << 500 << true << int(ConnResult::failed);
    }
    // The account list is compared here and never logged, kept or sent back.
    void login()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(bool, listed);
        QFETCH(int, result);
        // Created before the device, so that whatever is logged from its construction on is
        // captured.
        test::LogCapture log;
        FakeKv649Matrix fake;
        fake.accountStatus = status;
        fake.accountListHasStart = listed;
        QVERIFY(fake.listen());
        // open() cannot be used, as it logs in with one fixed account and returns null when the
        // login fails.
        Device device(m_sandbox.context());
        device.item = test::kv649Record(fake.address(), user, password);
        QCOMPARE(int(waitTask(device.login(device.item))), result);
        QCOMPARE(device.loginFailure.isEmpty(), result == int(ConnResult::success));
        // One request with an empty body is the whole login: the typed password stays on this
        // side, and the device does the comparing.
        QCOMPARE(fake.peer().requests().size(), 1);
        QCOMPARE(fake.peer().requests().at(0).target, QByteArray("/all_dat.get"));
        QVERIFY(fake.peer().requests().at(0).body.isEmpty());
        // Written after failed logins too, so that the search below covers what the record would
        // keep in each case.
        device.writeStateIntoRecord();
        for (const QString &secret : {QStringLiteral("s3cret-admin"), QStringLiteral("guest-pw"), QStringLiteral("lod1")}) {
            for (const QString &line : log.lines())
                QVERIFY2(!line.contains(secret), qPrintable(line));
            QVERIFY(!device.item.savemodelist.get().contains(secret));
        }
    }

    void status_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("route1");
        QTest::addColumn<QString>("input1");
        QTest::addColumn<QString>("preset1");
        QTest::addColumn<QString>("preset5");
        // This fake never listens. It only writes a well-formed reply for the rows to alter, and
        // its values differ from those of the fake in status(), so the result tells which reply
        // the device went by.
        FakeKv649Matrix other;
        // Routes count inputs from one here: 4 is input 4, and it shows as feed 4.
        other.routes[0] = 4;
        other.inputNames[0] = QStringLiteral("Cam");
        other.presetNames[0] = QStringLiteral("Show");
        other.presetNames[4] = QStringLiteral("Talk");
        const QStringList fields = QString::fromUtf8(other.statusReply()).split(QLatin1Char(';'));
        const auto joined = [](const QStringList &list) { return list.join(QLatin1Char(';')).toUtf8(); };
        QStringList noGrp5 = fields;
        noGrp5.removeAll(QStringLiteral("grp5:Talk"));
        QStringList twoDigits = fields;
        twoDigits[0] = QStringLiteral("VO:1 IN:35");
        QStringList noTail = fields;
        // Only renames the field, so the number of fields stays the same and the missing ded is
        // the one thing wrong.
        noTail.replaceInStrings(QStringLiteral("ded:1"), QStringLiteral("xed:1"));
        QStringList fewMatches = fields;
        // The field itself stays, so the count of fields is still right and only the values in it
        // fall short.
        fewMatches[3] = QStringLiteral("AO:1 HDMI:1");
        QStringList outputNamedField = fields;
        outputNamedField.insert(fields.indexOf(QStringLiteral("ded:1")) + 1, QStringLiteral("1:x"));
        QTest::newRow("whole reply") << joined(fields) << 4 << "Cam" << "Show" << "Talk";
        // 1, In1, P1 and P5 are what open() read before, so a row expecting them says that nothing
        // was taken from the reply. 49 fields is one too few, as the next row shows.
        QTest::newRow("49 fields keep the old status") << joined(fields.mid(0, 49)) << 1 << "In1" << "P1" << "P5";
        // 48 + 2 = 50 fields are just enough. The route is taken, the input name falls back to
        // Input1 rather than staying In1, and the preset names stay as they were.
        QTest::newRow("50 fields parse, without names")
            << joined(fields.mid(0, 48) + QStringList{"ded:1", "end"}) << 4 << "Input1" << "P1" << "P5";
        QTest::newRow("no ded field keeps everything") << joined(noTail) << 1 << "In1" << "P1" << "P5";
        QTest::newRow("fewer than 104 values keep everything") << joined(fewMatches) << 1 << "In1" << "P1" << "P5";
        // "IN:35" gives input 3, as one digit is read and the 5 is passed over.
        QTest::newRow("two digits read the first") << joined(twoDigits) << 3 << "Cam" << "Show" << "Talk";
        // The preset names that did arrive are shown, and only preset 5 stays P5.
        QTest::newRow("missing grp5 keeps the old names") << joined(noGrp5) << 4 << "Cam" << "Show" << "P5";
        QTest::newRow("a field named as an output keeps its status") << joined(outputNamedField) << 4 << "Cam" << "Show" << "Talk";
    }
    void status()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, route1);
        QFETCH(QString, input1);
        QFETCH(QString, preset1);
        QFETCH(QString, preset5);
        FakeKv649Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QCOMPARE(device->presetList().presets.at(0).name, QStringLiteral("P1"));
        // Queued after open(), so the first read got the fake's own status and this second one
        // gets the row's reply.
        fake.peer().enqueue(test::HttpPeerReply::text(200, reply));
        waitTask(device->getAllSettings());
        QCOMPARE(device->outputPorts().at(0).feed, route1 <= 8 ? route1 : -1);
        QCOMPARE(device->inputPorts().at(0).name, input1);
        QCOMPARE(device->presetList().presets.at(0).name, preset1);
        QCOMPARE(device->presetList().presets.at(4).name, preset5);
        // The device's own names change only with a reply that holds all of them.
        QCOMPARE(device->presetAliases().at(4).deviceName, preset5 == QLatin1String("Talk") ? preset5 : QStringLiteral("P5"));
        // The status is read from /video.get, while the login uses /all_dat.get. Only these ten
        // characters are compared, whatever follows them.
        QCOMPARE(fake.peer().requests().last().target.left(10), QByteArray("/video.get"));
    }

    void commands_data()
    {
        QTest::addColumn<Kv649Action>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // Takes a port number and not an index: 5 gives inputPorts().at(4). The row captures it by
        // value, since it runs after this function has returned.
        const auto port = [](Device &d, int n) { return d.inputPorts().at(n - 1); };
        QTest::newRow("input 5 to output 3") << Kv649Action([port](Device &d) {
            return d.routeOutputs({d.outputPorts().at(2)}, port(d, 5));
        }) << "video.set" << "#video_d out3 matrix=5";
        // The audio source is a number in the line: analog goes out as enc=2, off as enc=0.
        QTest::newRow("analog audio on input 2")
            << Kv649Action([](Device &d) { return d.setInputAudio(2, InputAudio::analog); }) << "audio.set" << "#audio_d in2 enc=2";
        QTest::newRow("input 2 audio off")
            << Kv649Action([](Device &d) { return d.setInputAudio(2, InputAudio::off); }) << "audio.set" << "#audio_d in2 enc=0";
        QTest::newRow("output 4 analog off")
            << Kv649Action([](Device &d) { return d.setAnalogOut(4, false); }) << "audio.set" << "#audio_d out4 iis=0";
        QTest::newRow("output 1 spdif off")
            << Kv649Action([](Device &d) { return d.setSpdifOut(1, false); }) << "audio.set" << "#audio_d out1 spdif=0";
        // Display power counts outputs from zero, unlike the audio calls above: 1 means output 2
        // and goes out as tv1.
        QTest::newRow("display on output 2 on")
            << Kv649Action([](Device &d) { return d.setDisplayPower(1, true); }) << "cec.set" << "#cec tv1 onoff=1";
        // Recall and save differ in exe alone, 2 to recall and 1 to save, and the group number is
        // the preset number as given.
        QTest::newRow("recall preset 3") << Kv649Action([](Device &d) { return d.recallPreset(3); }) << "video.set" << "#group3 exe=2";
        QTest::newRow("save preset 3") << Kv649Action([](Device &d) { return d.savePreset(3); }) << "video.set" << "#group3 exe=1";
    }
    // Each change shows at once and reaches the matrix; its next read agrees.
    void commands()
    {
        QFETCH(Kv649Action, action);
        QFETCH(QString, path);
        QFETCH(QString, body);
        FakeKv649Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        const AudioState before = device->audio();
        QVERIFY(waitTask(action(*device)).ok);
        QCOMPARE(fake.commands.size(), 1);
        QCOMPARE(fake.commands.at(0).path, path);
        QCOMPARE(fake.commands.at(0).body, body);
        // Copies, so that the read below cannot change what it is compared with.
        const MatrixState shown = device->state();
        const AudioState audio = device->audio();
        // Works both ways: an audio command must change the audio state, and any other must leave
        // it alone. A new audio row therefore needs a value that the fake does not start with.
        QCOMPARE(audio == before, path != QLatin1String("audio.set"));
        waitTask(device->getAllSettings());
        // The fake has applied the line by now, so equal states mean that the device foresaw the
        // matrix's answer correctly, in the fields the command did not touch as well.
        QCOMPARE(device->state(), shown);
        QCOMPARE(device->audio(), audio);
    }

    void presetNames()
    {
        FakeKv649Matrix fake;
        QVERIFY(fake.listen());
        test::LogCapture log;
        auto unread = open(fake, false);
        QVERIFY(unread);
        // With no status read there are no names to compare with, so the save is refused and
        // logged instead of sending all eight.
        QVERIFY(!waitTask(unread->setPresetAliases(kelzo::test::presetNamesOf({"A", "B", "C", "D", "E", "F", "G", "H"}))).ok);
        QVERIFY(log.contains(QStringLiteral("has not been read")));
        QVERIFY(fake.commands.isEmpty());

        auto device = open(fake);
        QVERIFY(device);
        const QStringList same = fake.presetNames;
        // Nothing differs from what the matrix holds, which is a success and not an error, and no
        // line goes out.
        QVERIFY(waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(same))).ok);
        QVERIFY(fake.commands.isEmpty());
        QStringList hashed = same;
        // The "#" would start a second command, and "#group1 exe=1" is the line that saves preset
        // 1, so this name would overwrite a preset.
        hashed[1] = QStringLiteral("x#group1 exe=1");
        const Outcome refused = waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(hashed)));
        QVERIFY(!refused.ok);
        QVERIFY(refused.problem.contains(QStringLiteral("\"#\"")));
        QVERIFY(fake.commands.isEmpty());

        QStringList renamed = same;
        renamed[0] = QStringLiteral("Show");
        renamed[3] = QStringLiteral("Talk");
        renamed[7] = QStringLiteral("Film");
        QVERIFY(waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(renamed))).ok);
        // Three of eight names changed, so three lines go out, in preset order and numbered from
        // one: index 3 is group4.
        QCOMPARE(fake.lines(), (QStringList{"#group1 name=Show", "#group4 name=Talk", "#group8 name=Film"}));
        // The names go out as separate posts with a pause between them, measured by when the fake
        // got each. Three posts make two gaps, so this test takes at least 0.9 seconds.
        for (int i = 1; i < fake.commands.size(); ++i)
            QVERIFY(fake.commands.at(i).at_ms - fake.commands.at(i - 1).at_ms >= 450);
        // No read has happened since the save, so this name comes from the device's own update.
        QCOMPARE(device->presetList().presets.at(3).name, QStringLiteral("Talk"));
    }

    void presetNamesBeforeTheNextRead_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QList<PresetNames>>("saves");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("lines");
        // The matrix refuses a line holding this in the first save only.
        QTest::addColumn<QString>("refused");
        // The first six are the names a reset gives and the last two are not, so the reset row has
        // just two lines to send.
        const QStringList held{"Preset1", "Preset2", "Preset3", "Preset4", "Preset5", "Preset6", "P7", "P8"};
        QStringList stage = held;
        stage[1] = QStringLiteral("Stage");
        // The second save asks for the name that the last read reported. Compared with that read
        // it would look unchanged and never be sent, leaving Stage on the matrix.
        QTest::newRow("a name saved back") << held << QList<PresetNames>{{{2, "Stage"}}, {{2, "Preset2"}}} << held
                                           << QStringList{"#group2 name=Stage", "#group2 name=Preset2"} << QString();
        // A save names only the presets it changes, by number from one. The second must neither
        // send preset 2 again nor put its old name back.
        QTest::newRow("another preset renamed next") << held << QList<PresetNames>{{{2, "Stage"}}, {{7, "Film"}}}
                                                     << QStringList{"Preset1", "Stage", "Preset3", "Preset4", "Preset5", "Preset6", "Film", "P8"}
                                                     << QStringList{"#group2 name=Stage", "#group7 name=Film"} << QString();
        // The refused line is not among the expected ones, and preset 7 is still sent after preset
        // 2 failed. That is why Film comes first and Stage follows with the second save.
        QTest::newRow("a name refused, saved again")
            << held << QList<PresetNames>{{{2, "Stage"}, {7, "Film"}}, {{2, "Stage"}}}
            << QStringList{"Preset1", "Stage", "Preset3", "Preset4", "Preset5", "Preset6", "Film", "P8"}
            << QStringList{"#group7 name=Film", "#group2 name=Stage"} << QStringLiteral("name=Stage");
        // An empty list stands for a reset of every name.
        QTest::newRow("a reset") << held << QList<PresetNames>{PresetNames()}
                                 << QStringList{"Preset1", "Preset2", "Preset3", "Preset4", "Preset5", "Preset6", "Preset7", "Preset8"}
                                 << QStringList{"#group7 name=Preset7", "#group8 name=Preset8"} << QString();
    }
    // Names saved one after another, the matrix not read between: each save
    // is told apart from what the matrix took last (a name it refused is
    // sent again), and the names show at once as the next read finds them.
    void presetNamesBeforeTheNextRead()
    {
        QFETCH(QStringList, held);
        QFETCH(QList<PresetNames>, saves);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, lines);
        QFETCH(QString, refused);
        FakeKv649Matrix fake;
        // Set before open(), whose status read makes these the names the device starts from.
        fake.presetNames = held;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        const auto names = [&device] {
            QStringList list;
            for (const MatrixPreset &preset : device->presetList().presets)
                list << preset.name;
            return list;
        };
        QCOMPARE(names(), held);
        fake.refused = refused;
        for (const PresetNames &given : std::as_const(saves)) {
            // The empty list only picks the reset call and is never passed on as a save.
            const Outcome saved = waitTask(given.isEmpty() ? device->resetPresetAliases() : device->setPresetAliases(given));
            // While a refusal is set the save must report failure, even though its other name was
            // taken; with none set it must succeed.
            QVERIFY2(saved.ok == fake.refused.isEmpty(), qPrintable(saved.problem));
            // Cleared after the first save, so that the same name goes through when it is sent
            // again.
            fake.refused.clear();
        }
        // Compared before the read and again after it, so the names the device shows by itself
        // must be those the matrix really holds.
        QCOMPARE(names(), shown);
        QCOMPARE(fake.lines(), lines);
        waitTask(device->getAllSettings());
        QCOMPARE(names(), shown);
    }

    void portNames()
    {
        FakeKv649Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QStringList inputs{"Cam", "PC", "3", "4", "5", "6", "7", "8"};
        const QStringList outputs{"Wall", "B", "C", "D", "E", "F", "G", "H"};
        QStringList bad = inputs;
        bad[2] = QStringLiteral("x#video_d out1 matrix=3");
        // The check can be asked on its own, before a save; the save below refuses the same name
        // and sends nothing.
        QVERIFY(device->portNameProblem(bad[2]));
        QVERIFY(!waitTask(device->setPortNames(bad, outputs)).ok);
        QVERIFY(fake.commands.isEmpty());
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        // Unlike the preset names, the port names travel together in one post: 8 inputs and 8
        // outputs make the 16 lines counted below.
        QCOMPARE(fake.commands.size(), 1);
        QVERIFY(fake.commands.at(0).body.startsWith(QStringLiteral("#port in1 name=Cam#port in2 name=PC")));
        // Each name ends where the next "#" begins, the last one at a closing "#". A "#" inside a
        // name would cut it short and start another command.
        QVERIFY(fake.commands.at(0).body.endsWith(QStringLiteral("#port hdmi8 name=H#")));
        QCOMPARE(fake.lines().size(), 16);
        waitTask(device->getAllSettings());
        QCOMPARE(device->outputPorts().at(0).name, QStringLiteral("Wall"));
        QCOMPARE(device->inputPorts().at(1).name, QStringLiteral("PC"));
    }

    // A demo record is served by the demo matrix: output n on input n, and what it is sent.
    void demo()
    {
        Device device(m_sandbox.context());
        device.item = test::kv649Record(kDemoAddress, QStringLiteral("admin"), QStringLiteral("admin"));
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::success);
        waitTask(device.getAllSettings());
        // Index 6 is output 7, which starts on input 7.
        QCOMPARE(device.outputPorts().at(6).feed, 7);
        QCOMPARE(device.inputPorts().at(0).name, QStringLiteral("Input1"));
        QVERIFY(device.audio().analogOut[3]);
        // The call counts outputs from one and the state from zero, so output 4 is analogOut[3].
        // It is looked at once before the next read and once after it.
        QVERIFY(waitTask(device.setAnalogOut(4, false)).ok);
        QVERIFY(!device.audio().analogOut[3]);
        QVERIFY(waitTask(device.recallPreset(2)).ok);
        // The demo matrix keeps what it was sent: the next read shows it.
        QVERIFY(waitTask(device.routeOutputs({device.outputPorts().at(2)}, device.inputPorts().at(4))).ok);
        QVERIFY(waitTask(device.setPortNames({"Cam", "B", "C", "D", "E", "F", "G", "H"},
                                             {"Wall", "2", "3", "4", "5", "6", "7", "8"})).ok);
        waitTask(device.getAllSettings());
        // Routed from inputPorts().at(4), which is input 5. The preset was recalled before this,
        // so it cannot have undone the route.
        QCOMPARE(device.outputPorts().at(2).feed, 5);
        QVERIFY(!device.audio().analogOut[3]);
        QCOMPARE(device.inputPorts().at(0).name, QStringLiteral("Cam"));
        QCOMPARE(device.outputPorts().at(0).name, QStringLiteral("Wall"));

        // Another account than the record's is refused, as by the matrix.
        Device other(m_sandbox.context());
        other.item = test::kv649Record(kDemoAddress, QStringLiteral("admin"), QStringLiteral("admin"));
        // A copy with another password, while the device keeps its own record: login() has to
        // judge the record it is given, even after a login that succeeded.
        DeviceItem wrong = other.item;
        QCOMPARE(waitTask(other.login(other.item)), ConnResult::success);
        wrong.password = QStringLiteral("nope");
        QCOMPARE(waitTask(other.login(wrong)), ConnResult::nameOrPassError);
    }
};

// Needs no display, as only a QCoreApplication is created. The class is defined in this source
// file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestKv649Device)
#include "tst_kv649_device.moc"
