/*
 * Runs the KV-633 device object against a fake matrix and checks both sides: the command lines the
 * fake received and the state the device shows afterwards. Most tests prepare the fake, let it
 * listen, and call open, which logs in and polls once; what the fake should report in that first
 * poll must be set before. The tests then send changes through the device and compare them with
 * the lines the fake recorded. Stored routes are checked on the parser functions alone, without a
 * fake.
 */
#include "core/common/value_helpers.h"
#include "core/devices/kv633/device.h"
#include "core/devices/kv633/parser.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "peers/sxmatrix/names_sent_again.h"
#include "peers/sxmatrix/sx_records.h"
#include "peers/sxmatrix/sx_status_frame.h"
#include "support/preset_names.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv633;
using kelzo::test::FakeSxMatrix;
using kelzo::test::waitTask;

namespace {

// The numbers count from one and the ports keep the order given, which the routing test relies on.
// A number outside the device's output list breaks the precondition of at().
PortList kv633Outputs(const Device &device, const QList<int> &numbers)
{
    PortList list;
    for (const int n : numbers)
        list << device.outputPorts().at(n - 1);
    return list;
}

} // namespace

class TestKv633Device : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // The fake must be listening already, as its address goes into the record. A failed login
    // gives null, so callers verify the pointer first; on success the first poll is done and the
    // ports can be read.
    std::unique_ptr<Device> open(FakeSxMatrix &fake, const QString &password = QStringLiteral("admin"))
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(fake.address(), QStringLiteral("633"), QStringLiteral("admin"), password);
        device->init();
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    // A stored route that no status reply can hold opens as input 1, never as
    // a number past the int range.
    void storedRoutesPastAByte()
    {
        // The stored routes count inputs from zero, the settings from one, so 2 becomes "3".
        // Adding one to 2147483647 would overflow an int, 256 is past a byte and -1 is below the
        // range; all three fall back to "1".
        const Json saved = parseJson(R"({"video_mx": [2147483647, 256, -1, 2], "name": {}})");
        const std::optional<sxmatrix::SxStatusRecord> status = statusFromJson(saved);
        QVERIFY(status);
        const Json settings = settingsOf(*status);
        QCOMPARE(settings["o1"], Json("1"));
        QCOMPARE(settings["o2"], Json("1"));
        QCOMPARE(settings["o3"], Json("1"));
        QCOMPARE(settings["o4"], Json("3"));
        QCOMPARE(portsOf(*status, defaultEdidSlots())["outputs"]["1"]["in"], Json("1"));
    }

    // The login posts base64 credentials to "/login.set<ms>"; the commands then
    // carry the percent-encoded session cookie.
    void loginAndCookie()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        // The semicolon and the space show that the cookie is encoded: a bare semicolon would end
        // the cookie's value, so "p;w d" has to travel as "p%3Bw%20d".
        fake.password = QStringLiteral("p;w d");
        QVERIFY(fake.listen());
        auto device = open(fake, fake.password);
        QVERIFY(device);
        QCOMPARE(fake.loginBodies.value(0), ("#login id=" + base64UrlEncode("admin") + " psd=" + base64UrlEncode("p;w d")).toUtf8());
        QVERIFY(QRegularExpression(QStringLiteral("^/login\\.set\\d{13}$")).match(QString::fromLatin1(fake.loginTargets.value(0))).hasMatch());
        QVERIFY(waitTask(device->setDisplay(2, false)).ok);
        QCOMPARE(fake.commands.value(0).cookie, QByteArray("sx_login_name=admin; sx_login_pwd=p%3Bw%20d"));

        FakeSxMatrix other(sxmatrix::SxFamily::kv633);
        QVERIFY(other.listen());
        Device refused(m_sandbox.context());
        refused.item = test::sxRecord(other.address(), QStringLiteral("633"), QStringLiteral("admin"), QStringLiteral("bad"));
        QCOMPARE(waitTask(refused.login(refused.item)), ConnResult::nameOrPassError);
        QVERIFY(!refused.loginFailure.isEmpty());
        Device broken(m_sandbox.context());
        broken.item = test::sxRecord(other.address(), QStringLiteral("633"), QStringLiteral("admin"), QStringLiteral("a\r\nX: 1"));
        // A password with a line break gets the same result as a wrong one but is never posted.
        // The single login body the fake holds is the one from the password "bad".
        QCOMPARE(waitTask(broken.login(broken.item)), ConnResult::nameOrPassError);
        QCOMPARE(other.loginBodies.size(), 1);
    }

    // An address typed with its scheme reaches the matrix as one without.
    void addressWithScheme()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        fake.names[QStringLiteral("inputs")] = QStringList{"Cam", "PC", "Player", "Stage"};
        QVERIFY(fake.listen());
        Device device(m_sandbox.context());
        device.item = test::sxRecord(QStringLiteral("http://") + fake.address(), QStringLiteral("633"), QStringLiteral("admin"),
                                     QStringLiteral("admin"));
        device.init();
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::success);
        waitTask(device.getAllSettings());
        QCOMPARE(device.inputPorts().at(0).name, QStringLiteral("Cam"));
    }

    void poll()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        // Inputs count from zero in this group, so {0, 2, 2, 3} puts outputs 2 and 3 both on input
        // 3. That is why output 2 shows feed 3 and input 3 lists the two outputs "2" and "3".
        fake.groups[QStringLiteral("video_mx")] = {0, 2, 2, 3};
        fake.groups[QStringLiteral("video_nf")] = {1, 0, 1, 1};
        fake.names[QStringLiteral("inputs")] = QStringList{"Cam", "PC", "Player", "Stage"};
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QCOMPARE(device->outputPorts().at(1).feed, 3);
        QCOMPARE(device->inputPorts().at(2).connected.size(), 2);
        QCOMPARE(device->inputPorts().at(0).name, QStringLiteral("Cam"));
        QCOMPARE(device->switches().display, (std::array<bool, 4>{true, false, true, true}));
        QCOMPARE(device->ports["inputs"]["3"]["out"], Json::parse(R"(["2","3"])"));
        QCOMPARE(device->settings["o2"], Json("3"));

        // Replies the parser cannot read keep the last state: no marker, or
        // cut before the names and trailer groups end.
        const QByteArray whole = test::buildSxStatus(sxmatrix::dialect(sxmatrix::SxFamily::kv633), {}, {}).bytes;
        // Each queued reply answers one poll in place of the fake's own status. Feed 3 and the
        // name "Cam" come from the poll in open and must survive both rounds.
        for (const QByteArray &unreadable : {QByteArray("no marker here"), whole.left(60)}) {
            fake.peer().enqueue(test::HttpPeerReply::text(200, unreadable, "application/octet-stream"));
            waitTask(device->getAllSettings());
            QCOMPARE(device->outputPorts().at(1).feed, 3);
            QCOMPARE(device->inputPorts().at(0).name, QStringLiteral("Cam"));
        }
        device->writeStateIntoRecord();
        QVERIFY(device->item.savemodelist.get().contains(QStringLiteral("\"binary\"")));
    }

    void routing_data()
    {
        QTest::addColumn<QList<int>>("outputs");
        QTest::addColumn<QStringList>("lines");
        // Once all four outputs are picked, their order no longer matters and a single line for
        // out0 covers them. With three, each output gets its own line in the order picked, here 3,
        // 1, 4, not sorted.
        QTest::newRow("all four in one line") << QList<int>{3, 1, 4, 2} << QStringList{"#video_d out0 matrix=2 onoff=1"};
        QTest::newRow("three in the order chosen")
            << QList<int>{3, 1, 4}
            << QStringList{"#video_d out3 matrix=2 onoff=1", "#video_d out1 matrix=2 onoff=1", "#video_d out4 matrix=2 onoff=1"};
    }
    void routing()
    {
        QFETCH(QList<int>, outputs);
        QFETCH(QStringList, lines);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // at(1) is input 2, the number seen as matrix=2 in the lines and as feed 2 on the outputs
        // afterwards. No poll is asked for in between.
        QVERIFY(waitTask(device->routeOutputs(kv633Outputs(*device, outputs), device->inputPorts().at(1))).ok);
        QCOMPARE(fake.lines(), lines);
        QCOMPARE(fake.commands.value(0).path, QStringLiteral("video_set"));
        for (const int o : outputs)
            QCOMPARE(device->outputPorts().at(o - 1).feed, 2);
    }

    void switchesAndNames()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        fake.groups[QStringLiteral("video_nf")] = {1, 1, 1, 1};
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // Each of the two calls sends the opposite of the state shown. All displays start on, so
        // the lines must be onoff=0 and then onoff=1; the second would be 0 again if the device
        // had not taken over the first change.
        QVERIFY(waitTask(device->setDisplay(1, !device->switches().display[0])).ok);
        QVERIFY(waitTask(device->setDisplay(1, !device->switches().display[0])).ok);
        QVERIFY(waitTask(device->setHdmiAudio(2, true)).ok);
        QVERIFY(waitTask(device->setInputEdid(3, 2)).ok);
        QCOMPARE(fake.lines(), (QStringList{"#video_d out1 onoff=0", "#video_d out1 onoff=1", "#audio_d out2 hdmi=1",
                                            "#edid in3 cfg=0/3"}));
        QCOMPARE(device->inputEdids()[2], 2);

        // A name that would end the command early is refused before anything is sent.
        fake.commands.clear();
        // One bad name refuses the whole list, the good names included. The recorded commands were
        // cleared just before, so an empty list proves that this call sent nothing.
        const Outcome refused = waitTask(device->setPortNames({"A", "B;#video_d out0 matrix=1", "C", "D"}, {"1", "2", "3", "4"}));
        QVERIFY(!refused.ok);
        QVERIFY(refused.problem.contains(QStringLiteral("\";\"")));
        QVERIFY(fake.commands.isEmpty());
        QVERIFY(waitTask(device->setPortNames({"A", "B", "C", "D"}, {"W", "X", "Y", "Z"})).ok);
        // Four inputs and four outputs make eight lines, numbered from zero with the inputs first.
        // Output 2 is therefore number 4 + 1 = 5, with the name "X".
        QCOMPARE(fake.lines().size(), 8);
        QCOMPARE(fake.lines().at(5), QStringLiteral("#name5 str=X"));
        // Eight semicolons in the last request show that the eight lines travel together in one
        // body.
        QCOMPARE(QString::fromUtf8(fake.peer().requests().last().body).count(QLatin1Char(';')), 8);
        waitTask(device->getAllSettings());
        QCOMPARE(device->outputPorts().at(1).name, QStringLiteral("X"));
    }

    // A name save the matrix refused leaves the names it holds shown, and
    // the same save again reaches it.
    void namesSentAgain_data() { test::addNamesSentAgainRows(true); }
    void namesSentAgain()
    {
        QFETCH(test::NamesSaved, saved);
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        test::runNamesSentAgain(fake, *device, saved);
    }

    // Saving and loading presets answer what the device said.
    void presets()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QVERIFY(waitTask(device->savePreset(3)).ok);
        // Preset commands go out without the session cookie, unlike the display command in
        // loginAndCookie.
        QVERIFY(fake.commands.last().cookie.isEmpty());
        // The status stays at 500 for the rest of the test, so the recall fails as well. Both
        // failed commands still reached the fake: exe=1 is a save and exe=0 a recall.
        fake.presetStatus = 500;
        const Outcome refused = waitTask(device->savePreset(4));
        QVERIFY(!refused.ok);
        QVERIFY(!refused.problem.isEmpty());
        QVERIFY(!waitTask(device->recallPreset(2)).ok);
        QCOMPARE(fake.lines(), (QStringList{"#preset:3 exe=1", "#preset:4 exe=1", "#preset:2 exe=0"}));
        QVERIFY(waitTask(device->setPresetAliases(kelzo::test::presetNamesOf({"Show", "Talk", "3", "4", "5", "6", "7", "8"}))).ok);
        // Preset names follow the eight port names in the numbering, so preset 1 is name8 and
        // preset 2 is name9. The first 29 characters are the whole first line, 15 long, and 14 of
        // the second, which shows that nothing stands between them.
        QCOMPARE(QString::fromUtf8(fake.peer().requests().last().body).left(29), QStringLiteral("#name8 str=Show#name9 str=Tal"));
        QVERIFY(!waitTask(device->setPresetAliases(kelzo::test::presetNamesOf({"#x"}))).ok);
    }
};

QTEST_GUILESS_MAIN(TestKv633Device)
#include "tst_kv633_device.moc"
