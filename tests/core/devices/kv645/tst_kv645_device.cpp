// The KV-645 against its fake on loopback: the login and the session cookie,
// the status read and what it means, every command line with its path and
// headers, names sent only where they changed, and failures reported as such.
#include "core/common/value_helpers.h"
#include "core/devices/kv645/device.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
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
using namespace kelzo::kv645;
using kelzo::test::FakeSxMatrix;
using kelzo::test::waitTask;

// A command the device sends, and how it shows the change before and after the matrix's report.
struct Kv645Command {
    // Takes the device by reference because the table is built before any device exists: each row
    // picks its ports from the device it is handed when it runs.
    std::function<QCoro::Task<Outcome>(Device &)> send;
    // Asked twice per row, right after the command and again after the next status read, so it has
    // to hold both for the device's own update and for the matrix's answer.
    std::function<bool(const Device &)> shown;
};
// QTest stores table cells by metatype, which is what lets addColumn and QFETCH carry this struct.
Q_DECLARE_METATYPE(Kv645Command)

class TestKv645Device : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Gives a logged-in device that has read the status once, or null when the login fails, so
    // each caller checks the pointer. The fake must already be listening, since its address goes
    // into the record. The fake has then seen two requests, and refusals() counts on that number.
    std::unique_ptr<Device> open(FakeSxMatrix &fake)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(fake.address(), QStringLiteral("645"), fake.user, fake.password);
        device->init();
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    // The login posts base64 credentials; the status read and the commands
    // carry the coded session cookie, the status read as JSON.
    void loginAndStatusRequest()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv645);
        // The semicolon and the space make the encoding matter: in the login body a plain space
        // already parts the id from the psd.
        fake.password = QStringLiteral("p;w d");
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QCOMPARE(fake.loginBodies.value(0), ("#login id=" + base64UrlEncode("admin") + " psd=" + base64UrlEncode("p;w d")).toUtf8());
        // open() ends with the status read, so the last request is that read and not the login.
        const test::HttpPeerRequest status = fake.peer().requests().last();
        QCOMPARE(status.target, QByteArray("/binary12345678,12345678,12345678,12345678,.get/"));
        QCOMPARE(status.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(status.header("Cookie"), fake.sessionCookie());

        FakeSxMatrix other(sxmatrix::SxFamily::kv645);
        QVERIFY(other.listen());
        // Built by hand because open() returns null on a refused login, and the device would be
        // gone together with its loginFailure text.
        Device refused(m_sandbox.context());
        refused.item = test::sxRecord(other.address(), QStringLiteral("645"), QStringLiteral("admin"), QStringLiteral("bad"));
        QCOMPARE(waitTask(refused.login(refused.item)), ConnResult::nameOrPassError);
        QVERIFY(!refused.loginFailure.isEmpty());
    }

    void statusMeaning()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv645);
        // Groups count inputs from zero, one entry per output: {3, 2, 0, 9} puts input 4 on output
        // 1, input 3 on output 2, input 1 on output 3, and index 9, which is no input, on output
        // 4.
        fake.groups[QStringLiteral("out_souece")] = {3, 2, 0, 9};
        // The groups ending in 2 hold outputs 5 to 8. The second entry here switches output 6 off,
        // and the third entry of the next group switches the HDMI audio of output 7 on.
        fake.groups[QStringLiteral("out_onff2")] = {1, 0, 1, 1};
        fake.groups[QStringLiteral("out_audio_hdmi2")] = {0, 0, 1, 0};
        fake.groups[QStringLiteral("in_audio_embed")] = {0, 0, 0, 1};
        fake.groups[QStringLiteral("edid_cfg")] = {5, 6, 7, 8};
        fake.names[QStringLiteral("inputs")] = QStringList{"Cam", "PC", "Player", "Stage"};
        QVERIFY(fake.listen());
        // The matrix sends input 3 of output 2 as 130.
        const test::SxFrame frame = test::buildSxStatus(sxmatrix::dialect(sxmatrix::SxFamily::kv645), fake.groups, fake.names);
        // 130 is the stored index 2 plus 128. The cast is needed where char is signed, as the byte
        // would compare as -126 there.
        QCOMPARE(static_cast<unsigned char>(frame.bytes.at(frame.dataStart + 1)), 130);
        auto device = open(fake);
        QVERIFY(device);
        // Feeds count from one, with -1 for none, while the ports JSON keeps the count from zero:
        // the same route is 3 here and 2 in ports["outputs"]["2"]["in"].
        QCOMPARE(device->outputPorts().at(1).feed, 3);
        QCOMPARE(device->outputPorts().at(1).connected, QStringList{"Player"});
        // An input the matrix does not have shows as none.
        QCOMPARE(device->outputPorts().at(3).feed, -1);
        // Every output is listed although the route group has only four entries. Output 6 has no
        // entry, so its feed is -1 and its JSON has no "in" key at all.
        QCOMPARE(device->outputPorts().size(), kOutputs);
        QCOMPARE(device->outputPorts().at(5).feed, -1);
        QCOMPARE(device->ports["outputs"]["2"]["in"], Json(2));
        QVERIFY(!device->ports["outputs"]["6"].contains("in"));
        // Both halves end up under one key: entry 2 of out_onff2 is out_onff of output 4 + 2 = 6.
        QCOMPARE(device->ports["outputs"]["6"]["out_onff"], Json(0));
        QCOMPARE(device->ports["outputs"]["7"]["out_audio_hdmi"], Json(1));
        QCOMPARE(device->ports["inputs"]["4"]["in_audio_embed"], Json(1));
        // Holds only while Json keeps the order of insertion; sorted keys would put "inputs"
        // first.
        QCOMPARE(device->ports.begin().key(), std::string("outputs"));
        QVERIFY(!device->switches().video[5]);
        QVERIFY(device->switches().audioEmbed[3]);
        QCOMPARE(device->settings["binary"]["edid_cfg"], Json::parse("[5,6,7,8]"));
        QCOMPARE(device->settings["binary"]["name"]["inputs"][0], Json("Cam"));
        QCOMPARE(device->modes["3"]["val"], Json(3));

        // Replies that cannot be read keep the last state: no marker, cut
        // before the names, an error status.
        const QList<test::HttpPeerReply> unreadable{
            test::HttpPeerReply::text(200, "no marker here", "application/octet-stream"),
            test::HttpPeerReply::text(200, frame.bytes.left(60), "application/octet-stream"),
            test::HttpPeerReply::text(500, "busy"), test::HttpPeerReply::text(404, "gone")};
        for (const test::HttpPeerReply &reply : unreadable) {
            // The queued reply answers the next request in place of the fake's own status, so each
            // round is one unreadable read, and the feed and the name must still come from the
            // good one.
            fake.peer().enqueue(reply);
            waitTask(device->getAllSettings());
            QCOMPARE(device->outputPorts().at(1).feed, 3);
            QCOMPARE(device->inputPorts().at(0).name, QStringLiteral("Cam"));
        }
        device->writeStateIntoRecord();
        const Json stored = Json::parse(device->item.savemodelist.get().toStdString());
        QCOMPARE(stored["binary"]["out_souece"], Json::parse("[3,2,0,9]"));
        // The quotes belong to the search, so only a complete JSON string matches and not a longer
        // name that contains it.
        QVERIFY(device->item.portnamelist.get().contains(QStringLiteral("\"Stage\"")));

        // The record's state is read back by a new object before it polls.
        Device again(m_sandbox.context());
        again.item = device->item;
        // init() has to restore the state from the copied record by itself: this object neither
        // logs in nor reads the status.
        again.init();
        QCOMPARE(again.outputPorts().at(1).feed, 3);
        QCOMPARE(again.inputPorts().at(3).name, QStringLiteral("Stage"));
    }

    void commands_data()
    {
        QTest::addColumn<Kv645Command>("command");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("path");
        // For commands whose effect is not looked for in the device's state; these rows check only
        // what was sent.
        const auto any = [](const Device &) { return true; };
        // Index 1 is input 2: it goes out as matrix=2, shows as feed 2 and is kept as 1 in the
        // ports JSON.
        QTest::newRow("second input for output 3")
            << Kv645Command{[](Device &d) { return d.routeOutputs({d.outputPorts().at(2)}, d.inputPorts().at(1)); },
                            [](const Device &d) { return d.outputPorts().at(2).feed == 2 && d.ports["outputs"]["3"]["in"] == 1; }}
            << "#video_d out3 matrix=2" << "output.set";
        QTest::newRow("power over cable on for output 4")
            << Kv645Command{[](Device &d) { return d.setPowerOverCable(4, true); }, any} << "#power poc4=1" << "output.set";
        QTest::newRow("power over cable off for output 1")
            << Kv645Command{[](Device &d) { return d.setPowerOverCable(1, false); }, any} << "#power poc1=0" << "output.set";
        // One switch is kept in three places that must change together: the switch list at 6 - 1 =
        // 5, the group out_onff2 at 6 - 5 = 1, and the JSON of port "6".
        QTest::newRow("video of HDBT output 6 off")
            << Kv645Command{[](Device &d) { return d.setVideo(6, false); },
                            [](const Device &d) {
                                return !d.switches().video[5] && d.settings["binary"]["out_onff2"][1] == 0
                                       && d.ports["outputs"]["6"]["out_onff"] == 0;
                            }}
            << "#video_d out6 onoff=0" << "output.set";
        // Output 8 is the last of the second HDMI audio group, at 8 - 5 = 3.
        QTest::newRow("HDMI audio of output 8 off")
            << Kv645Command{[](Device &d) { return d.setHdmiAudio(8, false); },
                            [](const Device &d) { return !d.switches().hdmiAudio[7] && d.settings["binary"]["out_audio_hdmi2"][3] == 0; }}
            << "#audio_d out8 hdmi=0" << "output.set";
        QTest::newRow("de-embedded audio of output 2 off")
            << Kv645Command{[](Device &d) { return d.setDeEmbed(2, false); }, [](const Device &d) { return !d.switches().deEmbed[1]; }}
            << "#audio_d out2 dec=0" << "output.set";
        // Embedding belongs to an input, so it goes to input.set, while the de-embedding above
        // goes to output.set.
        QTest::newRow("audio embedding on input 4")
            << Kv645Command{[](Device &d) { return d.setAudioEmbed(4, true); },
                            [](const Device &d) { return d.switches().audioEmbed[3] && d.ports["inputs"]["4"]["in_audio_embed"] == 1; }}
            << "#audio_d in4 enc=1" << "input.set";
        // Loading and saving share path and line and differ in exe alone, 0 to load and 1 to save;
        // swapped, a recall would overwrite the preset.
        QTest::newRow("preset 3 loaded") << Kv645Command{[](Device &d) { return d.recallPreset(3); }, any} << "#preset:3 exe=0"
                                         << "preset.set";
        QTest::newRow("preset 8 saved") << Kv645Command{[](Device &d) { return d.savePreset(8); }, any} << "#preset:8 exe=1"
                                        << "preset.set";
    }
    // Each command is one line posted to its path with the time appended,
    // with the browser's headers and the session cookie; the state changes
    // at once and the matrix's next report confirms it.
    void commands()
    {
        QFETCH(Kv645Command, command);
        QFETCH(QString, line);
        QFETCH(QString, path);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv645);
        // Output 3 starts on input 3, so the routing row, which moves it to input 2, has a real
        // change to show.
        fake.groups[QStringLiteral("out_souece")] = {0, 1, 2, 3};
        // All of these start on, as a row that switches one off would otherwise pass without the
        // command doing anything.
        for (const char *group : {"out_onff", "out_onff2", "out_audio_hdmi", "out_audio_hdmi2", "out_audio_dec"})
            fake.groups[QLatin1String(group)] = {1, 1, 1, 1};
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QVERIFY(waitTask(command.send(*device)).ok);
        QCOMPARE(fake.lines(), QStringList{line});
        // escape() keeps the dot in "output.set" from matching any character. Thirteen digits is
        // the length of a time in milliseconds since 1970.
        QVERIFY2(QRegularExpression(QStringLiteral("^%1\\d{13}$").arg(QRegularExpression::escape(path)))
                     .match(fake.commands.value(0).path)
                     .hasMatch(),
                 qPrintable(fake.commands.value(0).path));
        const test::HttpPeerRequest &sent = fake.peer().requests().last();
        QCOMPARE(sent.header("Cookie"), fake.sessionCookie());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(sent.header("isajax"), QByteArray("yes"));
        QCOMPARE(sent.header("accept"), QByteArray("*/*"));
        QCOMPARE(sent.header("cache-control"), QByteArray("no-cache"));
        // Here the device's own update is checked, and after the read whether the fake took the
        // line to mean the same. A line with the wrong meaning would pass here and fail there.
        QVERIFY(command.shown(*device));
        waitTask(device->getAllSettings());
        QVERIFY(command.shown(*device));
    }

    void names_data()
    {
        QTest::addColumn<int>("index");  // inputs 0-3, outputs 4-11, presets 12-19
        QTest::addColumn<QString>("line");
        QTest::newRow("input 1") << 0 << "#name0 str=DVD";
        // The count starts at zero and runs on through the lists: output 6 comes after four inputs
        // and five outputs, 4 + 5 = 9, and preset 1 after 4 + 8 = 12.
        QTest::newRow("output 6") << 9 << "#name9 str=DVD";
        QTest::newRow("preset 1") << 12 << "#name12 str=DVD";
    }
    // Only a changed name is sent, with its number in the one range of names.
    void names()
    {
        QFETCH(int, index);
        QFETCH(QString, line);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv645);
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // The names the device holds now are the base, so that exactly one entry of the save
        // differs from them.
        QStringList inputs;
        QStringList outputs;
        for (const MatrixPort &port : device->inputPorts())
            inputs << port.name;
        for (const MatrixPort &port : device->outputPorts())
            outputs << port.name;
        QStringList presets;
        for (const PresetAliases::Alias &alias : device->presetAliases())
            presets << alias.alias;
        QStringList all = inputs + outputs + presets;
        all[index] = QStringLiteral("DVD");
        // Port names are saved as two full lists, cut here as the first four and the next eight;
        // presets have a call of their own and start at 12.
        const Outcome sent = index < 12 ? waitTask(device->setPortNames(all.mid(0, 4), all.mid(4, 8)))
                                        : waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(all.mid(12))));
        QVERIFY(sent.ok);
        QCOMPARE(fake.lines(), QStringList{line});
        // Output and preset names go to the input path too. Only its nine characters are compared,
        // as the time follows them.
        QCOMPARE(fake.commands.value(0).path.left(9), QStringLiteral("input.set"));
        waitTask(device->getAllSettings());
        // Turns the flat index back into one within its own list: 9 becomes output index 5, and 12
        // becomes preset index 0.
        const QString shown = index < 4 ? device->inputPorts().at(index).name
                              : index < 12 ? device->outputPorts().at(index - 4).name
                                           : device->presetList().presets.at(index - 12).name;
        QCOMPARE(shown, QStringLiteral("DVD"));

        // The same names again: nothing to send.
        const Outcome again = index < 12 ? waitTask(device->setPortNames(all.mid(0, 4), all.mid(4, 8)))
                                         : waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(all.mid(12))));
        QVERIFY(again.ok);
        // The one line is still that of the first save: the second reported success without
        // sending.
        QCOMPARE(fake.lines().size(), 1);
    }

    // A name save the matrix refused leaves the names it holds shown, and
    // the same save again reaches it.
    void namesSentAgain_data() { test::addNamesSentAgainRows(true); }
    void namesSentAgain()
    {
        QFETCH(test::NamesSaved, saved);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv645);
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        test::runNamesSentAgain(fake, *device, saved);
    }

    // Names that would end the command early, or that the matrix drops, are
    // refused before anything is sent; a refused post is a failure.
    void refusals()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv645);
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        const QStringList outputs{"1", "2", "3", "4", "5", "6", "7", "8"};
        // A "#" starts a new command, so the second name would also switch output 1 to input 4.
        // The third holds nothing but spaces.
        for (const QString &bad : {QStringLiteral("B;x"), QStringLiteral("B#video_d out1 matrix=4"), QStringLiteral("  ")}) {
            // One bad name refuses the whole save, the good names beside it included.
            const Outcome refused = waitTask(device->setPortNames({"A", bad, "C", "D"}, outputs));
            QVERIFY2(!refused.ok && !refused.problem.isEmpty(), qPrintable(bad));
        }
        QVERIFY(!waitTask(device->setPresetAliases(kelzo::test::presetNamesOf({"Show;"}))).ok);
        QVERIFY(fake.peer().requests().size() == 2);  // the login and the status read

        for (const int status : {500, 403}) {
            // Queued for the very next request, so each round is one post that the matrix turns
            // down.
            fake.peer().enqueue(test::HttpPeerReply::text(status, "no"));
            const Outcome failed = waitTask(device->setVideo(1, false));
            QVERIFY(!failed.ok);
            QVERIFY2(failed.problem.startsWith(QStringLiteral("Change failed")), qPrintable(failed.problem));
        }
        // Output 4 takes power over cable in commands_data(), and 5 is the first past the end.
        // De-embedding has a single group of four entries as well.
        QVERIFY(!waitTask(device->setPowerOverCable(5, true)).ok);
        QVERIFY(!waitTask(device->setDeEmbed(5, true)).ok);
    }
};

// The guiless main runs a QCoreApplication, so the tests need no display. The moc include below is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestKv645Device)
#include "tst_kv645_device.moc"
