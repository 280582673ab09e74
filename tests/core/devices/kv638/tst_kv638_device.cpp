// The KV-638 against its fake: the login and its refusal, the two state
// reads and what a reply that does not cut or read leaves, the routing
// bodies, the audio decoder, the presets, the demo's unit in the process,
// and a log without the account or its cookie.
#include "core/devices/framework/login_problem.h"
#include "core/devices/kv638/device.h"
#include "core/devices/kv638/parser.h"
#include "peers/kv638/fake_kv638_matrix.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv638;
using kelzo::test::FakeKv638Matrix;
using kelzo::test::waitTask;

namespace {

// Gives the feed of each output in port order: index 0 is output 1, and a feed is the one-based
// input number, or -1 when the output has no input. {1, 5, 3, ...} therefore reads as output 2
// showing input 5.
QList<int> kv638Feeds(const Device &device)
{
    QList<int> feeds;
    for (const MatrixPort &o : device.outputPorts())
        feeds << o.feed;
    return feeds;
}

// Takes output numbers counted from 1 and keeps the order given, which the route tests rely on
// because the commands follow it: {5, 3} must stay 5 before 3. A number out of range yields a
// default-constructed port instead of a crash.
PortList kv638Outputs(const Device &device, const QList<int> &numbers)
{
    PortList list;
    for (const int n : numbers)
        list << device.outputPorts().value(n - 1);
    return list;
}

} // namespace

// The sandbox is shared by the tests, while each test makes its own fake and device, so unit state
// set in one test does not reach the next.
class TestKv638Device : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Logs in and runs one poll, so a test starts from a device that has already read its unit.
    // The fake has to be listening by then, and state put in it earlier is what this first poll
    // reads. A failed login gives null, hence the QVERIFY after each call. A non-empty address
    // replaces the fake's own.
    std::unique_ptr<Device> open(FakeKv638Matrix &fake, const QString &address = QString())
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(address.isEmpty() ? fake.address() : address, QStringLiteral("638"));
        device->init();
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    // The state is changed before the login so that the first poll already sees it; outputs not
    // set here stay on the input of their own number.
    void pollsBothPaths()
    {
        FakeKv638Matrix fake;
        fake.state["video.get"]["o2"] = "5";
        fake.state["audio.get"]["dec"] = "3";
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QCOMPARE(fake.readPaths(), QStringList({"/video.get", "/audio.get"}));
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(kv638Feeds(*device), QList<int>({1, 5, 3, 4, 5, 6, 7, 8}));
        // Output 5 shows input 5 by default and output 2 was moved there, so the input's back list
        // has to name both. The ports map keeps them as text, and the port list spells them as
        // output names.
        QCOMPARE(device->ports["inputs"]["5"]["out"], Json::array({"2", "5"}));
        QCOMPARE(device->inputPorts().value(4).connected, QStringList({"Output2", "Output5"}));
        QCOMPARE(device->audioSource(), 3);
    }

    // Builds the device by hand because open() would turn the refusal into a null pointer and lose
    // the result and the message. The fake wants "other" while the record still carries admin, as
    // the posted body shows.
    void wrongCredentials()
    {
        FakeKv638Matrix fake;
        fake.password = QStringLiteral("other");
        QVERIFY(fake.listen());
        Device device(m_sandbox.context());
        device.item = test::sxRecord(fake.address(), QStringLiteral("638"));
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::nameOrPassError);
        QCOMPARE(device.loginFailure, loginProblemMessage(LoginProblem::wrongPassword, fake.address()));
        QCOMPARE(fake.log.value(0).body, QStringLiteral("#login id=admin psd=admin"));
    }

    // Each path that fails keeps its last map; the other is read as usual.
    void aFailedPathKeepsItsLastState_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("feeds");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("logged");
        // The video reply cannot be cut, so the route change to input 4 is missed and output 1
        // stays on 1, while the audio read goes through and brings 6.
        QTest::newRow("video.get without \",}\"") << "comma" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 6
                                                 << "Error during getSettings: video.get";
        // Both replies are a page here, so neither the new route nor the new decoder arrives:
        // output 1 stays on 1 and the source on 0.
        QTest::newRow("a web page") << "html" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 0
                                    << "Error during getSettings: video.get";
        // The reverse of the first row: video brings output 1 on input 4, and the 503 leaves the
        // audio source at 0.
        QTest::newRow("audio.get busy") << "audio" << QList<int>{4, 2, 3, 4, 5, 6, 7, 8} << 0
                                        << "Failed to get settings with status: 503";
    }
    void aFailedPathKeepsItsLastState()
    {
        QFETCH(QString, fault);
        QFETCH(QList<int>, feeds);
        QFETCH(int, source);
        QFETCH(QString, logged);
        FakeKv638Matrix fake;
        QVERIFY(fake.listen());
        // This first poll succeeds and supplies the maps that the failing one has to keep.
        auto device = open(fake);
        QVERIFY(device);
        // Both values now differ from what the device holds, so a kept map and a newly read one
        // cannot be mistaken for each other.
        fake.state["video.get"]["o1"] = "4";
        fake.state["audio.get"]["dec"] = "6";
        fake.dropComma = fault == QLatin1String("comma");
        fake.answerHtml = fault == QLatin1String("html");
        fake.audioStatus = fault == QLatin1String("audio") ? 503 : 200;
        test::LogCapture log;
        waitTask(device->getAllSettings());
        QCOMPARE(kv638Feeds(*device), feeds);
        QCOMPARE(device->audioSource(), source);
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
        // A failed read must leave the old entry in place, not remove it, since other code looks
        // both paths up by key.
        QVERIFY(device->settings.contains("video.get") && device->settings.contains("audio.get"));
    }

    void replyCuts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected"); // JSON, or empty: nothing
        // Shows three steps at once: the call around the object goes, the comma before the closing
        // brace goes, and blanks go even inside a value, so "a b" becomes "ab".
        QTest::newRow("wrapped video") << "video.get" << "cb({\"o1\": \"2\", \"account\": \"a b\",})" << R"({"o1":"2","account":"ab"})";
        QTest::newRow("video without a call") << "video.get" << "{\"o1\":\"3\",}" << R"({"o1":"3"})";
        // A video reply is cut at its ",}", so one that ends in a plain brace gives nothing
        // although the object inside is valid JSON.
        QTest::newRow("video without the comma") << "video.get" << "cb({\"o1\":\"3\"})" << "";
        QTest::newRow("wrapped audio") << "audio.get" << "cb(\t{\"dec\":\"8\"})" << R"({"dec":"8"})";
        // An audio reply has no trailing comma to cut at; here the closing parenthesis is missing,
        // and the result is nothing even though the object is complete.
        QTest::newRow("audio without the call's end") << "audio.get" << "cb({\"dec\":\"8\"}" << "";
        QTest::newRow("a list") << "audio.get" << "cb([1,2])" << "";
        // Has the ",}" a video reply needs, but what it encloses is not JSON, so this must come
        // back as nothing and not as an exception.
        QTest::newRow("garbage") << "video.get" << "cb(x,})" << "";
    }
    // Compares parsed JSON, not text, so spacing in the expected column does not matter. When
    // nothing is parsed, a reason must be given, and it may not quote the reply: "dec" and "o1"
    // are keys taken from the bodies above.
    void replyCuts()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QString why;
        const std::optional<Json> parsed = parseStateReply(path, body, &why);
        QCOMPARE(parsed.has_value(), !expected.isEmpty());
        if (parsed)
            QCOMPARE(*parsed, Json::parse(expected.toStdString()));
        else
            QVERIFY(!why.isEmpty() && !why.contains(QStringLiteral("dec")) && !why.contains(QStringLiteral("o1")));
    }

    // A reply without "o<n>" leaves output n with no input, listed by none.
    void anOutputTheUnitDidNotName()
    {
        FakeKv638Matrix fake;
        fake.state["video.get"].erase("o3");
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QCOMPARE(kv638Feeds(*device), QList<int>({1, 2, -1, 4, 5, 6, 7, 8}));
        // The input keeps its entry with an empty list, so a reader of the map finds an array
        // there and not a missing key.
        QCOMPARE(device->ports["inputs"]["3"]["out"], Json::array());
    }

    void routes_data()
    {
        QTest::addColumn<QList<int>>("outputs");
        QTest::addColumn<int>("input");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<int>>("after");
        // A route that covers all eight outputs shrinks to one command for out0, whatever order
        // they were picked in.
        QTest::newRow("all eight") << QList<int>{4, 1, 2, 3, 5, 6, 7, 8} << 3 << "#video_d out0 matrix=3"
                                   << QList<int>{3, 3, 3, 3, 3, 3, 3, 3};
        // Fewer than eight outputs get one command each, in the order picked and joined in a
        // single body. The feeds read in port order, so the 2s stand at places 3 and 5.
        QTest::newRow("5 then 3") << QList<int>{5, 3} << 2 << "#video_d out5 matrix=2#video_d out3 matrix=2"
                                  << QList<int>{1, 2, 2, 4, 2, 6, 7, 8};
        QTest::newRow("one already shown is still sent") << QList<int>{2, 6} << 2
                                                          << "#video_d out2 matrix=2#video_d out6 matrix=2"
                                                          << QList<int>{1, 2, 3, 4, 5, 2, 7, 8};
    }
    void routes()
    {
        QFETCH(QList<int>, outputs);
        QFETCH(int, input);
        QFETCH(QString, body);
        QFETCH(QList<int>, after);
        FakeKv638Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // The task is kept, not awaited, so the next two checks see the device while the write is
        // still open: the new routing already shows and polling is held, so a poll cannot bring
        // the old routing back meanwhile.
        auto sending = device->routeOutputs(kv638Outputs(*device, outputs), device->inputPorts().value(input - 1));
        QCOMPARE(kv638Feeds(*device), after);
        QVERIFY(device->pollingHeld());
        QVERIFY(waitTask(std::move(sending)));
        QVERIFY(!device->pollingHeld());
        QCOMPARE(fake.bodies(), QStringList{body});
        QCOMPARE(fake.log.last().cookie, QByteArray("sx_login_name=admin; sx_login_pwd=admin"));
        // The raw settings map has to follow the port list, under the unit's own key and as text:
        // routing output 5 to input 2 leaves "o5" as "2".
        QCOMPARE(device->settings["video.get"]["o" + std::to_string(outputs.first())], Json(std::to_string(input)));
        // Until here the feeds came from the device's own update. This poll reads them back from
        // the fake, which shows that the unit understood the commands.
        waitTask(device->getAllSettings());
        QCOMPARE(kv638Feeds(*device), after);
    }

    // A route the unit refused is not shown as its routing.
    void aRefusedRouteGoesBack()
    {
        FakeKv638Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // Set after open(), so the first poll has stored a routing to go back to.
        fake.writeStatus = 500;
        const Outcome sent = waitTask(device->routeOutputs(kv638Outputs(*device, {1}), device->inputPorts().value(7)));
        QVERIFY(!sent);
        QCOMPARE(sent.problem, QStringLiteral("Communication error"));
        // Output 1 had been sent to input 8. After the refusal both the port list and the raw map
        // have to be back on 1; restoring only one would leave them contradicting each other.
        QCOMPARE(kv638Feeds(*device), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(device->settings["video.get"]["o1"], Json("1"));
    }

    // Sources count from 0, so DEC 1 is 0, and 8 stands for mute. The same number goes to both the
    // iis and the spdif part of the command.
    void audioSource_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("body");
        QTest::newRow("DEC 1") << 0 << "#audio_d iis=0 spdif=0";
        QTest::newRow("Mute") << 8 << "#audio_d iis=8 spdif=8";
    }
    void audioSource()
    {
        QFETCH(int, source);
        QFETCH(QString, body);
        FakeKv638Matrix fake;
        // Starts on a source that neither row asks for, so the checks cannot pass on a value that
        // was there already.
        fake.state["audio.get"]["dec"] = "4";
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        auto sending = device->setAudioSource(source);
        // Checked before the wait: the choice shows at once, without the unit's answer.
        QCOMPARE(device->audioSource(), source);
        QVERIFY(waitTask(std::move(sending)));
        QCOMPARE(fake.bodies(QStringLiteral("/audio_set")), QStringList{body});
        QCOMPARE(fake.state["audio.get"]["dec"], Json(std::to_string(source)));
    }

    // Saving and recalling share one path and one command; only the exe value tells them apart, 1
    // to save and 2 to recall.
    void presets_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("body");
        QTest::newRow("save 1") << true << 1 << "#group1 exe=1";
        QTest::newRow("recall 8") << false << 8 << "#group8 exe=2";
    }
    void presets()
    {
        QFETCH(bool, save);
        QFETCH(int, number);
        QFETCH(QString, body);
        FakeKv638Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QVERIFY(waitTask(save ? device->savePreset(number) : device->recallPreset(number)));
        QCOMPARE(fake.bodies(QStringLiteral("/video.set")), QStringList{body});
    }

    // The demo's unit: the demo state, routes and audio kept for the next
    // poll, read-only presets.
    void demo()
    {
        FakeKv638Matrix fake;
        // This is no valid IPv4 address, so no host can answer at it. The fake is not even
        // listening and is here only to show, by its empty log at the end, that no request reached
        // it.
        auto device = open(fake, QStringLiteral("999.999.999.999"));
        QVERIFY(device);
        QCOMPARE(kv638Feeds(*device), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(device->audioSource(), 0);
        QVERIFY(waitTask(device->routeOutputs(kv638Outputs(*device, {2}), device->inputPorts().value(6))));
        QVERIFY(waitTask(device->setAudioSource(8)));
        // Reads the state again from the demo's unit, so the route of input 7 to output 2 and the
        // mute must have been stored there and not just shown by the device.
        waitTask(device->getAllSettings());
        QCOMPARE(kv638Feeds(*device), QList<int>({1, 7, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(device->audioSource(), 8);
        const Outcome preset = waitTask(device->recallPreset(1));
        // The refused flag is checked besides the failure itself, as it sets a change that was
        // turned down apart from one that failed in sending.
        QVERIFY(!preset && preset.refused);
        QCOMPARE(preset.problem, QStringLiteral("Demo mode is read only"));
        QVERIFY(fake.log.isEmpty());
    }

    // Neither the account name nor its cookie reaches the log.
    void theLogKeepsTheAccountOut()
    {
        FakeKv638Matrix fake;
        fake.user = QStringLiteral("operator7");
        fake.password = QStringLiteral("s3cret-pw");
        // The unit's own state reply names the account too, so logging a reply as it came would
        // fail this test just as logging the login would.
        fake.state["video.get"]["account"] = "operator7";
        QVERIFY(fake.listen());
        // Created before the device so that the login, the poll and both writes all fall within
        // the capture.
        test::LogCapture log;
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(fake.address(), QStringLiteral("638"), fake.user, fake.password);
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        QVERIFY(waitTask(device->routeOutputs(kv638Outputs(*device, {1}), device->inputPorts().value(1))));
        QVERIFY(waitTask(device->setAudioSource(2)));
        // Confirms that the special account really was in use; otherwise its absence from the log
        // would prove nothing.
        QCOMPARE(fake.log.last().cookie, QByteArray("sx_login_name=operator7; sx_login_pwd=s3cret-pw"));
        const QString all = log.lines().join('\n');
        // An empty log would pass the next two checks without testing anything.
        QVERIFY(!all.isEmpty());
        QVERIFY2(!all.contains(QStringLiteral("operator7")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("s3cret-pw")), qPrintable(all));
    }
};

QTEST_GUILESS_MAIN(TestKv638Device)
#include "tst_kv638_device.moc"
