// The KV-661 family against its fake matrix: the form login and its cookie,
// the poll of names and routing (kept whole or not at all), routing commands,
// presets and names written back, with the matrix's key kept out of the log
// and the record.
#include "core/data/device_data.h"
#include "core/devices/kv661/device.h"
#include "core/devices/kv661/parser.h"
#include "peers/kv661/fake_kv661_matrix.h"
#include "support/preset_names.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv661;
using kelzo::test::FakeKv661Matrix;
using kelzo::test::waitTask;

namespace {

// Runs a KV-661 Device through login, polling, routing, presets and naming against a fake matrix,
// comparing the requests the fake saw with the state the device then shows. Most tests go through
// open(), which stores a record, logs in and polls once, so they begin with known names and
// routing. Commands change the device's own routing at once, and a later getAllSettings() replaces
// it with what the fake holds; several tests depend on that difference. Ports are numbered from 1
// in the device's calls and feeds, but from 0 in the fake's routes and in routingList(). This
// helper turns feeds into text, with a dash for an unrouted output.
QStringList kv661PeerFeeds(const Device &device)
{
    QStringList feeds;
    for (const MatrixPort &output : device.outputPorts())
        feeds << (output.feed < 0 ? QStringLiteral("-") : QString::number(output.feed));
    return feeds;
}

} // namespace

class TestKv661DevicePeer : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;

    // Returns a device that has logged in and polled once, or null if storing the record or the
    // login failed, so callers check it before use. The poll's own outcome is not checked here.
    // The fake must already be listening, because its address goes into the record.
    std::unique_ptr<Device> open(FakeKv661Matrix &fake, const QString &kvId = QStringLiteral("661"))
    {
        auto device = std::make_unique<Device>(m_sandbox->context());
        DeviceItem record = FakeKv661Matrix::record(kvId, fake.address());
        // The record is stored before the login so that the poll has a stored entry to update with
        // names and routing.
        if (!waitTask(m_sandbox->context().devices().insertDevice(record)))
            return nullptr;
        if (waitTask(device->login(record)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    void init()
    {
        // A new sandbox and database for each test and data row, so the device list holds only
        // what that test inserts.
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(m_sandbox->context().devices().initDatabase());
    }
    void cleanup() { m_sandbox.reset(); }

    // Each row gives the cookies the fake sets and the outcome expected. The cookie kept is the
    // name=value part of each header without attributes such as path, joined by a semicolon and a
    // space. It stays empty unless the login succeeds, even though the failing rows are offered
    // one too.
    void login_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QList<QByteArray>>("setCookies");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("cookie");
        const QByteArray normal;
        QTest::newRow("good") << "admin" << QList<QByteArray>{"PHPSESSID=kv661session; path=/"} << normal
                              << int(ConnResult::success) << "PHPSESSID=kv661session";
        QTest::newRow("two cookies joined") << "admin" << QList<QByteArray>{"PHPSESSID=s1; path=/", "lang=en"} << normal
                                            << int(ConnResult::success) << "PHPSESSID=s1; lang=en";
        QTest::newRow("wrong password") << "nope" << QList<QByteArray>{"PHPSESSID=s1"} << normal
                                        << int(ConnResult::nameOrPassError) << "";
        // The count has a letter in front, so the page variables cannot be read. That makes the
        // whole login fail, which is a different result from a refused password.
        QTest::newRow("scene count not a number") << "admin" << QList<QByteArray>{"PHPSESSID=s1"}
                                                  << QByteArray("var mx_port=18;\nvar mx_scene=x40;")
                                                  << int(ConnResult::failed) << "";
    }
    void login()
    {
        QFETCH(QString, password);
        QFETCH(QList<QByteArray>, setCookies);
        QFETCH(QByteArray, script);
        QFETCH(int, result);
        QFETCH(QString, cookie);
        FakeKv661Matrix fake;
        fake.setCookies = setCookies;
        // Rows without a script of their own keep the fake's normal page.
        if (!script.isEmpty())
            fake.loginScript = script;
        QVERIFY(fake.listen());
        // Capturing starts before the login so that the checks at the end cover everything logged
        // during it.
        test::LogCapture log;
        Device device(m_sandbox->context());
        const DeviceItem record = FakeKv661Matrix::record(QStringLiteral("661"), fake.address(), QStringLiteral("admin"), password);
        QCOMPARE(int(waitTask(device.login(record))), result);
        QCOMPARE(device.cookie(), cookie);
        // The redirect of a good login is not followed.
        QCOMPARE(fake.targets, QStringList{QStringLiteral("/login.php")});
        if (result != int(ConnResult::failed)) {
            // The page variables are kept whether or not the login was taken.
            QCOMPARE(device.settings[kLoginKey]["mx_port"], 18);
            QCOMPARE(device.settings[kLoginKey]["mx_login"], 1);
            QVERIFY(device.settings[kLoginKey].contains("mx_key"));
        } else {
            QVERIFY(log.contains(QStringLiteral("login exception: ")));
            // A failed login must leave a reason to show, not just a log line.
            QVERIFY(!device.loginFailure.isEmpty());
        }
        // Neither the matrix's key nor the password may reach the log, whether the login succeeds,
        // is refused or breaks on the page.
        QVERIFY(!log.contains(QStringLiteral("0123456789abcdef")));
        QVERIFY(!log.contains(password));
    }

    // These characters would change the form if sent raw: & would start a new field, = would split
    // one, and + would be read as a space. So p&ss=1+2% must travel as p%26ss%3D1%2B2%25, and the
    // space in the user name as a plus sign.
    void credentialsAreFormEncoded()
    {
        FakeKv661Matrix fake;
        fake.user = QStringLiteral("front desk");
        fake.password = QStringLiteral("p&ss=1+2%");
        QVERIFY(fake.listen());
        Device device(m_sandbox->context());
        const DeviceItem record = FakeKv661Matrix::record(QStringLiteral("661"), fake.address(), fake.user, fake.password);
        QCOMPARE(waitTask(device.login(record)), ConnResult::success);
        QCOMPARE(fake.peer().requests().first().body, QByteArray("username=front+desk&password=p%26ss%3D1%2B2%25"));
        QCOMPARE(fake.peer().requests().first().header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void unreachableLogin()
    {
        FakeKv661Matrix fake;
        QVERIFY(fake.listen());
        // The address is taken while the fake listens and the peer is closed afterwards, so the
        // login goes to a real port where nobody answers any more.
        const QString address = fake.address();
        fake.peer().close();
        Device device(m_sandbox->context());
        QCOMPARE(waitTask(device.login(FakeKv661Matrix::record(QStringLiteral("661"), address))), ConnResult::failed);
        QVERIFY(device.loginFailure.contains(address));
    }

    void poll()
    {
        FakeKv661Matrix fake;
        fake.routes = QList<int>(18, kUnrouted);
        // Routes are indexed by output and hold an input, both from 0: routes[0] = 2 feeds output
        // 1 from input 3, and routes[2] = 0 feeds output 3 from input 1. All other outputs stay
        // unrouted.
        fake.routes[0] = 2;
        fake.routes[2] = 0;
        fake.inputNames[2] = QStringLiteral("Blu ray");
        fake.sceneNames[0] = QStringLiteral("Morning");
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // Both reads carry the session.
        QCOMPARE(fake.targets.mid(1), (QStringList{"/caption.php", "/get_json_scene.php?id=0"}));
        for (const auto &request : fake.peer().requests().mid(1))
            QCOMPARE(request.header("Cookie"), QByteArray("PHPSESSID=kv661session"));
        const Json &ports = device->ports;
        // The port tables hold numbers from 1 as strings. An unrouted output keeps the marker
        // 65535 here, while its feed in outputPorts() is negative and prints as a dash.
        QCOMPARE(ports["outputs"]["1"]["in"], "3");
        QCOMPARE(ports["outputs"]["2"]["in"], "65535");
        QCOMPARE(ports["outputs"]["3"]["in"], "1");
        // The inputs' side is the same routing reversed, so it must agree with the outputs above.
        QCOMPARE(ports["inputs"]["1"]["out"], Json::array({"3"}));
        QCOMPARE(ports["inputs"]["3"]["out"], Json::array({"1"}));
        QCOMPARE(ports["inputs"]["3"]["name"], "Blu ray");
        QCOMPARE(kv661PeerFeeds(*device).mid(0, 4), (QStringList{"3", "-", "1", "-"}));
        QCOMPARE(device->outputPorts().first().connected, QStringList{"Blu ray"});
        QCOMPARE(device->presetName(1), QStringLiteral("Morning"));
        QCOMPARE(device->reach(), DeviceReach::reachable);

        // The record took the new names and routing, the matrix's key never.
        const DeviceItem stored = m_sandbox->context().devices().allDevices.constLast();
        // Names are in the stored record straight after the poll; the saved state is checked on
        // the device's own item, after writing it explicitly.
        QVERIFY(stored.portnamelist.get().contains(QStringLiteral("Blu ray")));
        device->writeStateIntoRecord();
        // The key is looked for both by its name and by its value. The port count must still be
        // there, which shows that the state was written and only the key left out.
        QVERIFY(!device->item.savemodelist.get().contains(QStringLiteral("\"mx_key\"")));
        QVERIFY(!device->item.savemodelist.get().contains(QStringLiteral("0123456789abcdef")));
        QVERIFY(device->item.savemodelist.get().contains(QStringLiteral("mx_port")));

        // The same answer again writes nothing.
        const int version = m_sandbox->context().devices().deviceListVersion.value();
        waitTask(device->getAllSettings());
        QCOMPARE(m_sandbox->context().devices().deviceListVersion.value(), version);
        fake.outputNames[0] = QStringLiteral("Projector");
        waitTask(device->getAllSettings());
        QVERIFY(m_sandbox->context().devices().deviceListVersion.value() > version);
        QCOMPARE(device->outputPorts().first().name, QStringLiteral("Projector"));
    }

    // Three ways for a poll to fail after a good one: an answer that is not the expected page, an
    // error status, and no connection at all.
    void failedPollKeepsState_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("session expired, login page instead") << "session";
        QTest::newRow("server error") << "500";
        QTest::newRow("matrix gone") << "gone";
    }
    void failedPollKeepsState()
    {
        QFETCH(QString, fault);
        FakeKv661Matrix fake;
        fake.inputNames[0] = QStringLiteral("Camera");
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // Taken after the good poll in open(), so it already holds the name Camera and the
        // routing.
        const Json before = device->settings;
        // The fake now expects another session than the one the device got at login, so the
        // device's cookie no longer counts.
        if (fault == QLatin1String("session"))
            fake.setCookies = {"PHPSESSID=other"};
        else if (fault == QLatin1String("500"))
            fake.peer().enqueue(test::HttpPeerReply::text(500, "busy"));
        else
            fake.peer().close();
        // The fake's data changes too; without this, a poll that wrongly took over new names would
        // look the same as one that kept the old.
        fake.inputNames[0] = QStringLiteral("changed");
        test::LogCapture log;
        waitTask(device->getAllSettings());
        QVERIFY(log.contains(QStringLiteral("getAllSettings exception: ")));
        // The settings are compared whole, so a poll that fails halfway must not leave part of its
        // answer behind. Only the reach and its reason change.
        QCOMPARE(device->settings, before);
        QCOMPARE(device->inputPorts().first().name, QStringLiteral("Camera"));
        QCOMPARE(device->reach(), DeviceReach::unreachable);
        QVERIFY(!device->reachProblem().isEmpty());
    }

    // Unlike a failed request, a routing answer that arrives but is not JSON does not keep the old
    // routing: it is logged and replaced by an empty list, and outputs then show as unrouted.
    void undecodableRouting()
    {
        FakeKv661Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // The names page is still answered properly, so the broken routing is the only fault in
        // this poll.
        fake.peer().setHandler([&fake](const test::HttpPeerRequest &request) {
            if (request.target == "/get_json_scene.php?id=0")
                return test::HttpPeerReply::text(200, "<html>oops</html>");
            return test::HttpPeerReply::text(200, fake.captionPage(), "text/html");
        });
        test::LogCapture log;
        waitTask(device->getAllSettings());
        QVERIFY(log.contains(QStringLiteral("Failed to decode get_json_scene.php?id=0: ")));
        QCOMPARE(device->settings[kRoutingKey], Json::array());
        QCOMPARE(device->outputPorts().first().feed, -1);
    }

    // The fake starts with each output fed by the input of the same number, hence 0, 1, 2, 3, 4 in
    // the untouched places. A route sends both numbers less one, input first: input 3 to output 5
    // is 2,4. Unrouting output 5 sends 5,5 with a trailing comma, not less one.
    void routing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<int>>("firstFive");
        QTest::newRow("input 3 to output 5") << "route 5 3" << "/get_json_cmd.php?cmd=o2ox&prm=2,4"
                                             << QList<int>{0, 1, 2, 3, 2};
        QTest::newRow("output 5 to none") << "unroute 5" << "/get_json_cmd.php?cmd=o2ox&prm=5,5,"
                                          << QList<int>{0, 1, 2, 3, kUnrouted};
        QTest::newRow("all to one") << "allToOne 3" << "/get_json_cmd.php?cmd=o2a&prm=2" << QList<int>{2, 2, 2, 2, 2};
        QTest::newRow("all to none") << "allToNone" << "/get_json_cmd.php?cmd=a2n&prm=0"
                                     << QList<int>(5, kUnrouted);
        QTest::newRow("all to all") << "allToAll" << "/get_json_cmd.php?cmd=a2a&prm=0" << QList<int>{0, 1, 2, 3, 4};
    }
    void routing()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(QList<int>, firstFive);
        FakeKv661Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // The fake already starts in the all-to-all state, so everything is unrouted first;
        // otherwise the command could do nothing and still pass.
        if (action == QLatin1String("allToAll"))
            QVERIFY(waitTask(device->allToNone()));
        // Drops the requests made by open() and the preparation, so that the list below holds just
        // the command under test.
        fake.targets.clear();
        const QStringList words = action.split(QLatin1Char(' '));
        // The action's numbers are the arguments in call order, so "route 5 3" is output 5, input
        // 3. Missing words become 0 and are not used by the actions without arguments.
        const int a = words.value(1).toInt();
        const int b = words.value(2).toInt();
        Outcome outcome;
        if (words[0] == QLatin1String("route"))
            outcome = waitTask(device->route(a, b));
        else if (words[0] == QLatin1String("unroute"))
            outcome = waitTask(device->unroute(a));
        else if (words[0] == QLatin1String("allToOne"))
            outcome = waitTask(device->allToOne(a));
        else if (words[0] == QLatin1String("allToNone"))
            outcome = waitTask(device->allToNone());
        else
            outcome = waitTask(device->allToAll());
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));
        // Exactly one request: the device does not poll after a command, so the routing compared
        // next is its own bookkeeping.
        QCOMPARE(fake.targets, QStringList{target});
        QCOMPARE(device->routingList().mid(0, 5), firstFive);
        // The matrix did the same: the next poll shows no other routing.
        waitTask(device->getAllSettings());
        QCOMPARE(device->routingList().mid(0, 5), firstFive);
        QCOMPARE(fake.routes.mid(0, 5), firstFive);
    }

    // A refused command still changes the routing shown by the device, and the outcome carries the
    // reason. Output 5 therefore shows input 3 until a poll puts back input 5, which the fake
    // never stopped using.
    void refusedCommandKeepsChangeAndSaysWhy()
    {
        FakeKv661Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        fake.takeCommands = false;
        const Outcome routed = waitTask(device->route(5, 3));
        QVERIFY(!routed.ok);
        QVERIFY(routed.problem.contains(fake.address()));
        QCOMPARE(device->outputPorts().at(4).feed, 3);
        const Outcome none = waitTask(device->unroute(2));
        QVERIFY(!none.ok);
        QVERIFY(none.problem.contains(QStringLiteral("try again")));
        // Out of the matrix's range: refused before anything is sent.
        fake.targets.clear();
        // This model has 18 ports, so 19 is one past the end, and 0 is below the first. The empty
        // target list shows that the refusal comes from the device itself.
        QVERIFY(!waitTask(device->route(19, 1)).ok);
        QVERIFY(!waitTask(device->allToOne(0)).ok);
        QVERIFY(fake.targets.isEmpty());
        // The next poll shows what the matrix really does.
        waitTask(device->getAllSettings());
        // The fake still refuses commands here but goes on answering reads, so the poll gets
        // through.
        QCOMPARE(device->outputPorts().at(4).feed, 5);
    }

    void presets()
    {
        FakeKv661Matrix fake;
        fake.sceneNames[2] = QStringLiteral("Lecture");
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // Input 2 everywhere differs from the fake's starting routing, so a recall that really
        // restores it can be told apart.
        QVERIFY(waitTask(device->allToOne(2)));
        fake.targets.clear();
        QVERIFY(waitTask(device->savePreset(3)));
        // Saving takes two requests in this order: the matrix's own save command, then an update
        // of the stored routing for that preset.
        QCOMPARE(fake.targets, (QStringList{"/get_json_cmd.php?cmd=save&prm=3,",
                                            "/update_json_splice.php?action=save&mx_scene_sel=3"}));
        // The device also keeps a copy of the current routing under the preset's key. Recall
        // depends on it, as it sends one command and reads nothing back.
        QCOMPARE(device->settings[presetRoutingKey(3)], device->settings[kRoutingKey]);

        // Clears the routing so that the recalled one cannot just be left over from before.
        QVERIFY(waitTask(device->allToNone()));
        fake.targets.clear();
        QVERIFY(waitTask(device->recallPreset(3)));
        QCOMPARE(fake.targets, QStringList{"/get_json_cmd.php?cmd=load&prm=3,"});
        // All 18 outputs are on index 1, which is input 2, taken from the copy kept when the
        // preset was saved.
        QCOMPARE(device->routingList(), QList<int>(18, 1));

        // A preset never saved from here shows every output unrouted until the next poll.
        QVERIFY(waitTask(device->recallPreset(7)));
        QCOMPARE(device->outputPorts().first().feed, -1);

        fake.takeCommands = false;
        const Outcome failed = waitTask(device->recallPreset(3));
        QVERIFY(!failed.ok);
        // The message names the preset by its alias; index 2 of the fake's scene names is preset
        // 3.
        QVERIFY(failed.problem.startsWith(QStringLiteral("Error loading preset: Lecture")));
        const Outcome unsaved = waitTask(device->savePreset(3));
        QVERIFY(unsaved.problem.startsWith(QStringLiteral("Error saving preset: Lecture")));
        QVERIFY(!waitTask(device->savePreset(41)).ok);
    }


    // A preset name the matrix refused is not shown as the preset's name
    // (the page shows the one it holds), and the same save again reaches it.
    void presetNameRefusedThenSentAgain()
    {
        FakeKv661Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // The preset list is indexed from 0 while the names sent and the modes table use the
        // preset's number, so value(1) and key 2 are the same preset. The check below makes sure
        // the new name really differs from the old.
        const QString before = device->presetList().presets.value(1).name;
        QVERIFY(before != QLatin1String("Stage"));
        fake.takeCommands = false;
        const Outcome refused = waitTask(device->setPresetAliases(PresetNames{{2, QStringLiteral("Stage")}}));
        QVERIFY(!refused.ok);
        QVERIFY(!refused.problem.isEmpty());
        QCOMPARE(device->presetList().presets.value(1).name, before);
        // The modes table must keep the old name as well. If it took the refused one, the page and
        // the stored state would disagree.
        QCOMPARE(device->modes["2"]["name"], Json(before.toStdString()));
        fake.takeCommands = true;
        // The same name is sent a second time. If the refused name had been kept as current, this
        // save could look like no change and never reach the matrix.
        const Outcome again = waitTask(device->setPresetAliases(PresetNames{{2, QStringLiteral("Stage")}}));
        QVERIFY2(again.ok, qPrintable(again.problem));
        QCOMPARE(fake.sceneNames.value(1), QStringLiteral("Stage"));
        QCOMPARE(device->presetList().presets.value(1).name, QStringLiteral("Stage"));
        // The poll replaces the device's copy with the matrix's, so the name is now confirmed from
        // the other side.
        waitTask(device->getAllSettings());
        QCOMPARE(device->presetList().presets.value(1).name, QStringLiteral("Stage"));
    }

    // Port and preset names share one form, which is posted whole: scenes first, then the button
    // field, inputs and outputs. Changing one group therefore means sending the others with their
    // present values.
    void names()
    {
        FakeKv661Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QStringList inputs;
        QStringList outputs;
        for (int n = 1; n <= 18; ++n) {
            inputs << QStringLiteral("In %1").arg(n);
            outputs << QStringLiteral("Screen_%1").arg(n);
        }
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)));
        QCOMPARE(fake.captionPosts().size(), 1);
        const QByteArray body = fake.captionPosts().first().body;
        // Only port names were changed, yet the post starts with the 40 scene names as they stood.
        QVERIFY(body.startsWith("scene1=Scene1&scene2=Scene2&"));
        // Spaces in names are sent as plus signs, so "In 1" becomes In+1; the underscore in the
        // output names stays as it is.
        QVERIFY(body.contains("&scene40=Scene40&btn_save=&input1=In+1&input2=In+2&"));
        QVERIFY(body.endsWith("&output18=Screen_18"));
        QCOMPARE(fake.inputNames.first(), QStringLiteral("In 1"));
        QCOMPARE(fake.outputNames.last(), QStringLiteral("Screen_18"));

        QStringList aliases;
        for (int n = 1; n <= 40; ++n)
            aliases << QStringLiteral("Show %1").arg(n);
        QVERIFY(waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(aliases))));
        QCOMPARE(fake.sceneNames.at(39), QStringLiteral("Show 40"));
        // The post with the preset names must carry the port names saved a moment ago, or it would
        // overwrite them.
        QCOMPARE(fake.inputNames.first(), QStringLiteral("In 1"));

        // The next poll reads back the same names.
        waitTask(device->getAllSettings());
        QCOMPARE(device->inputPorts().first().name, QStringLiteral("In 1"));
        QCOMPARE(device->presetName(40), QStringLiteral("Show 40"));

        // A name the matrix cannot take is refused before anything is sent.
        inputs[0] = QStringLiteral("A&B");
        // An ampersand separates form fields, and this name is refused. The count stays at 2, one
        // post for the ports and one for the presets.
        const Outcome refused = waitTask(device->setPortNames(inputs, outputs));
        QVERIFY(!refused.ok);
        QCOMPARE(fake.captionPosts().size(), 2);
        fake.takeCommands = false;
        inputs[0] = QStringLiteral("Cam");
        // This name is acceptable in itself, so here the failure comes from the matrix refusing
        // the post.
        QVERIFY(!waitTask(device->setPortNames(inputs, outputs)).ok);
    }

    void largestModel()
    {
        // The fake's size has to match the model's port count, here 80 for model 664.
        FakeKv661Matrix fake(80);
        fake.routes[79] = 12;
        QVERIFY(fake.listen());
        auto device = open(fake, QStringLiteral("664"));
        QVERIFY(device);
        QCOMPARE(device->outputPorts().size(), 80);
        // Index 79 is output 80, and its route of 12 means input 13, so the last port is checked
        // for being one off at either end.
        QCOMPARE(device->outputPorts().last().feed, 13);
        QCOMPARE(device->outputPorts().last().name, QStringLiteral("Output80"));
        QVERIFY(waitTask(device->route(80, 80)));
        // The highest port goes out as 79 for both numbers, since a route counts from 0.
        QCOMPARE(fake.targets.last(), QStringLiteral("/get_json_cmd.php?cmd=o2ox&prm=79,79"));
    }

    void demo()
    {
        Device device(m_sandbox->context());
        const DeviceItem record = FakeKv661Matrix::record(QStringLiteral("657"), QStringLiteral("999.999.999.999"));
        QCOMPARE(waitTask(device.login(record)), ConnResult::success);
        // Taken after the login and before a poll: equal settings afterwards show that the demo's
        // login already filled in everything the poll would bring.
        const Json before = device.settings;
        waitTask(device.getAllSettings());
        QCOMPARE(device.settings, before);
        QCOMPARE(device.inputPorts().size(), 36);
        const Outcome saved = waitTask(device.savePreset(2));
        QVERIFY(saved.problem.startsWith(QStringLiteral("Error saving preset: ")));
        // The save is refused, yet the device's own settings hold a routing for preset 2, in the
        // same way as a refused route still shows in the device.
        QVERIFY(device.settings.contains(presetRoutingKey(2)));
    }
};

// Runs the tests with an event loop but no GUI, which the network peers and timers need. The moc
// file is included below because the test class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestKv661DevicePeer)
#include "tst_kv661_device_peer.moc"
