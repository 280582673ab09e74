// The KV-634 device against its fake: the shifted login kept out of the log,
// the status reply and the replies that must change nothing, routing one
// output, several in the order picked or all at once, names the URL would
// otherwise cut, and presets kept in the record and replayed as routes.
#include "core/data/device_data.h"
#include "core/devices/kv634/device.h"
#include "core/devices/kv634/parser.h"
#include "peers/kv634/fake_kv634_matrix.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv634;
using kelzo::test::FakeKv634Matrix;
using kelzo::test::waitTask;

namespace {

// The name, preset and state fields are empty, so a device opened from this record starts without
// stored presets. Tests vary the address and the credentials.
DeviceItem kv634Record(const QString &address, const QString &user = QStringLiteral("admin"),
                       const QString &password = QStringLiteral("admin"))
{
    Json map = {{"id", -1},           {"tag", "Matrix 634"},   {"ipaddr", address}, {"username", user},
                {"password", password}, {"modelid", 634},        {"kvId", "634"},     {"kvIdAlt", ""},
                {"displayName", "KV-634"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{}"},       {"layoutData", ""},       {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

// A status reply of the matrix's form with the given fields replaced.
QString kv634Reply(const QMap<int, QString> &fields, int count = 24)
{
    // Fields count from zero: 0 to 5 are the head, 6 to 13 eight fixed values, 14 to 21 the
    // routing, 22 the input names and 23 the output names. The keys of fields are these positions
    // and must stay below 24.
    QStringList list{"ID=00", "10.0.0.9", "255.255.255.0", "10.0.0.1", "Matrix", "0"};
    for (int n = 0; n < 8; ++n)
        list << QStringLiteral("3010001");
    // Field 14 + n holds the input of output n + 1, counted from zero. The default therefore puts
    // each output on the input with its own number.
    for (int n = 0; n < 8; ++n)
        list << QString::number(n);
    list << QStringLiteral("A.B.C.D.E.F.G.H") << QStringLiteral("O1.O2.O3.O4.O5.O6.O7.O8");
    for (auto it = fields.begin(); it != fields.end(); ++it)
        list[it.key()] = it.value();
    // The cut comes after the replacements, so a count of 23 drops the output names even when
    // field 23 was replaced.
    return list.mid(0, count).join(QLatin1Char('&'));
}

// Feeds count from one. A negative feed is listed as 0, so the result always has one entry per
// output and can be compared as a whole.
QList<int> kv634Feeds(const Device &device)
{
    QList<int> feeds;
    for (const MatrixPort &output : device.outputPorts())
        feeds << (output.feed < 0 ? 0 : output.feed);
    return feeds;
}

// The order of the numbers is kept, as the device sends single routes in the order picked. The
// numbers count from one and must lie within the output list.
PortList kv634Outputs(const Device &device, const QList<int> &numbers)
{
    PortList list;
    for (const int n : numbers)
        list << device.outputPorts().at(n - 1);
    return list;
}

} // namespace

class TestKv634Device : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;

    // A record with its address set is used as given, which lets the preset tests reopen a stored
    // one; otherwise a fresh record for the fake is made. Null means the login failed. On success
    // one poll has already run, so its requests are among the fake's targets until a test clears
    // them.
    std::unique_ptr<Device> open(FakeKv634Matrix &fake, DeviceItem record = {})
    {
        auto device = std::make_unique<Device>(m_sandbox->context());
        device->item = record.ipaddr.isSet() ? record : kv634Record(fake.address());
        // A fixed shift makes the login query the same in each run. It has to be set before login,
        // which is where the query is built.
        device->loginShift = [] { return 4; };
        device->init();
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function. A new sandbox with its own database keeps the
    // records one test stores out of the next, and aPresetSavedTwiceIsTheLaterCopy counts on
    // finding a single record.
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(m_sandbox->context().devices().initDatabase());
    }
    // This runs after the test function has returned, so the devices, which are locals there, are
    // gone before the context they were built with.
    void cleanup() { m_sandbox.reset(); }

    void credentialText_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("expected");
        // The text starts with the shift itself, then each character gives its code plus the shift
        // minus its position. For "ab" and 3 that is 97 + 3 - 0 = 100 and 98 + 3 - 1 = 100, so
        // "3", "100", "100" and the comma before the empty password.
        QTest::newRow("shifted by position") << "ab" << "" << 3 << "3100100,";
        QTest::newRow("unset") << "" << "" << 5 << "5,";
        // The position starts again at zero for the password: "zz" gives 122 and 122 - 1 = 121.
        // The numbers are joined without padding or separators.
        QTest::newRow("both") << "A" << "zz" << 0 << "065,122121";
        // Three characters of code 1 give 1, 0 and -1. The negative number is written with its
        // sign rather than wrapped round.
        QTest::newRow("below zero") << QString(QChar(1)) + QChar(1) + QChar(1) << "" << 0 << "010-1,";
    }
    void credentialText()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, shift);
        QFETCH(QString, expected);
        QCOMPARE(kv634::credentialText(user, password, shift), expected);
    }

    // A reply is taken whole or not at all. Field 14 is set to "2" in the rows with valid routing,
    // so output 1 is expected on input 3 while output 2 keeps its default.
    void statusReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("taken");
        QTest::newRow("24 fields") << kv634Reply({{14, "2"}}) << true;
        QTest::newRow("further fields ignored") << kv634Reply({{14, "2"}}) + "&extra&more" << true;
        QTest::newRow("23 fields") << kv634Reply({{14, "2"}}, 23) << false;
        QTest::newRow("7 output names") << kv634Reply({{14, "2"}, {23, "O1.O2.O3.O4.O5.O6.O7"}}) << false;
        QTest::newRow("7 input names") << kv634Reply({{14, "2"}, {22, "A.B.C.D.E.F.G"}}) << false;
        QTest::newRow("routing not a number") << kv634Reply({{14, "x"}}) << false;
        QTest::newRow("empty") << QString() << false;
    }
    void statusReply()
    {
        QFETCH(QString, reply);
        QFETCH(bool, taken);
        const std::optional<Json> status = parseStatusReply(reply);
        QCOMPARE(status.has_value(), taken);
        // The remaining checks read the parsed object, which a refused reply does not have.
        if (!taken)
            return;
        // The keys i1 to i8 are numbered by output and hold its input, counted from one: field 14
        // "2" becomes "3", and field 15 with its default "1" becomes "2".
        QCOMPARE((*status)["i1"], Json("3"));
        QCOMPARE((*status)["i2"], Json("2"));
        QCOMPARE((*status)["i1name"], Json("A"));
        QCOMPARE((*status)["o8name"], Json("O8"));
        // Both accepted rows must give the same 38 entries, so the two extra fields of the longer
        // reply leave no trace in the result.
        QCOMPARE(status->size(), std::size_t(38));
    }

    // The credentials ride in the query, merely shifted: the matrix takes
    // them, and no log line shows the query, whether the login works or fails.
    void login()
    {
        FakeKv634Matrix fake;
        fake.password = QStringLiteral("s3cret");
        QVERIFY(fake.listen());
        // The capture starts before the first login, so it covers all four attempts: taken, wrong
        // password, 503 and 404.
        test::LogCapture log;
        Device device(m_sandbox->context());
        device.loginShift = [] { return 7; };
        DeviceItem record = kv634Record(fake.address(), QStringLiteral("admin"), QStringLiteral("s3cret"));
        QCOMPARE(waitTask(device.login(record)), ConnResult::success);
        // The fake builds the expected query for the same shift of 7, so the whole target can be
        // compared.
        QCOMPARE(fake.targets.value(0), QStringLiteral("/LGI?") + fake.loginQuery(7));
        record.password = QStringLiteral("wrong");
        QCOMPARE(waitTask(device.login(record)), ConnResult::nameOrPassError);
        QVERIFY(!device.loginFailure.isEmpty());
        // From here the handler answers in place of the fake's own logic. The two failures must
        // stay apart: a 503 ends as exception, a 404 as ipError.
        fake.peer().setHandler([](const test::HttpPeerRequest &) { return test::HttpPeerReply::text(503, "down"); });
        QCOMPARE(waitTask(device.login(record)), ConnResult::exception);
        fake.peer().setHandler([](const test::HttpPeerRequest &) { return test::HttpPeerReply::text(404, "none"); });
        QCOMPARE(waitTask(device.login(record)), ConnResult::ipError);
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(QLatin1String("LGI")), qPrintable(line));
            // Looking for six characters from inside the query also catches a line that shows the
            // credentials without the path.
            QVERIFY2(!line.contains(fake.loginQuery(7).mid(1, 6)), qPrintable(line));
        }
    }

    // Field 14 "2" is input 3 on output 1, and sending it back asks for "/@PORT1=3.0".
    void pollAndRouteOne()
    {
        FakeKv634Matrix fake;
        // The fake counts inputs from one and its reply from zero, so 3 here is the "2" in field
        // 14. Output 3 is on input 3 by default, so that input now lists outputs 1 and 3.
        fake.routes[0] = 3;
        fake.inputNames[2] = QStringLiteral("Laptop");
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QVERIFY(QString::fromLatin1(fake.statusReply()).split('&').at(14) == QLatin1String("2"));
        QCOMPARE(kv634Feeds(*device), (QList<int>{3, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(device->outputPorts().at(0).connected, QStringList{"Laptop"});
        QCOMPARE(device->ports["inputs"]["3"]["out"], Json::parse(R"(["1","3"])"));
        QCOMPARE(device->settings[kStatusKey]["i1"], Json("3"));

        fake.targets.clear();
        QVERIFY(waitTask(device->routeOutputs(kv634Outputs(*device, {2}), device->inputPorts().at(0))).ok);
        // Output 1 is on input 3 already, and the command is still sent. The feeds and the stored
        // status follow both routes without another poll.
        QVERIFY(waitTask(device->routeOutputs(kv634Outputs(*device, {1}), device->inputPorts().at(2))).ok);
        QCOMPARE(fake.commands(), (QStringList{"/@PORT2=1.0", "/@PORT1=3.0"}));
        QCOMPARE(kv634Feeds(*device), (QList<int>{3, 1, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(device->settings[kStatusKey]["i2"], Json("1"));
    }

    void routeMany_data()
    {
        QTest::addColumn<QList<int>>("picked");
        QTest::addColumn<QStringList>("sent");
        // Picking all eight outputs sends one command for the lot, in whatever order they were
        // picked. Seven are sent one by one in the order picked, here without output 6.
        QTest::newRow("all eight") << QList<int>{3, 1, 2, 4, 5, 6, 7, 8} << QStringList{"/@PORTAll=6.0"};
        QTest::newRow("seven in the order picked")
            << QList<int>{7, 2, 5, 1, 3, 8, 4}
            << QStringList{"/@PORT7=6.0", "/@PORT2=6.0", "/@PORT5=6.0", "/@PORT1=6.0", "/@PORT3=6.0", "/@PORT8=6.0", "/@PORT4=6.0"};
    }
    void routeMany()
    {
        QFETCH(QList<int>, picked);
        QFETCH(QStringList, sent);
        FakeKv634Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        fake.targets.clear();
        // at(5) is input 6, the number in the commands and the feed expected on the picked
        // outputs.
        QVERIFY(waitTask(device->routeOutputs(kv634Outputs(*device, picked), device->inputPorts().at(5))).ok);
        QCOMPARE(fake.commands(), sent);
        for (const int o : picked)
            QCOMPARE(kv634Feeds(*device).at(o - 1), 6);
        // Output 6 was on input 6 already: the input lists all eight either way.
        QCOMPARE(device->ports["inputs"]["6"]["out"].size(), std::size_t(8));
    }

    // A matrix that takes no route fails the change and the routing shown stays.
    void refusedRoutes()
    {
        FakeKv634Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        // The fake stops taking commands after open, so the login and the first poll still work.
        // Two commands are recorded, so the second output is tried although the first one failed.
        fake.takeCommands = false;
        const Outcome outcome = waitTask(device->routeOutputs(kv634Outputs(*device, {1, 2}), device->inputPorts().at(4)));
        QVERIFY(!outcome.ok);
        QVERIFY(!outcome.problem.isEmpty());
        QCOMPARE(fake.commands().size(), 2);
        QCOMPARE(kv634Feeds(*device), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(device->settings[kStatusKey]["i1"], Json("1"));
    }

    // Short replies and polls that fail leave the state as it was, with no
    // drift of the input numbers; the next good reply is read as usual.
    void badPollsChangeNothing()
    {
        FakeKv634Matrix fake;
        // No output 1 on input 1 here: the queued replies below carry "0" in field 14, which would
        // move output 1 from input 2 to input 1 if one of them were taken.
        fake.routes = {2, 2, 4, 4, 6, 6, 8, 8};
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        const Json before = device->settings;
        const QList<int> feeds = kv634Feeds(*device);
        // The four queued replies answer the four polls in this order: one field short, one output
        // name short, a closed connection, and a 503.
        fake.peer().enqueue(test::HttpPeerReply::text(200, kv634Reply({{14, "0"}}, 23).toUtf8()));
        fake.peer().enqueue(test::HttpPeerReply::text(200, kv634Reply({{14, "0"}, {23, "a.b.c.d.e.f.g"}}).toUtf8()));
        fake.peer().enqueue(test::HttpPeerReply::close());
        fake.peer().enqueue(test::HttpPeerReply::text(503, "busy"));
        for (int poll = 0; poll < 4; ++poll) {
            waitTask(device->getAllSettings());
            QCOMPARE(device->settings, before);
            QCOMPARE(kv634Feeds(*device), feeds);
        }
        // The queue is used up by now, so the fake's own status answers again and the new route
        // shows.
        fake.routes[0] = 7;
        waitTask(device->getAllSettings());
        QCOMPARE(kv634Feeds(*device).at(0), 7);
    }

    // "#" would end the URL and "%" start an escape: both reach the matrix
    // as typed; input 5 is slot 5, output 5 slot 13. Names the matrix
    // splits its status at are refused before anything is sent.
    void portNames()
    {
        FakeKv634Matrix fake;
        QVERIFY(fake.listen());
        auto device = open(fake);
        QVERIFY(device);
        QStringList inputs{"In1", "In2", "In3", "In4", "Rack#5", "In6", "In7", "In8"};
        QStringList outputs{"Out1", "Out2", "Out3", "Out4", "100%", "Out6", "Out7", "Out8"};
        fake.targets.clear();
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        // Each name is its own command: 8 inputs and 8 outputs make 16.
        QCOMPARE(fake.commands().size(), 16);
        QCOMPARE(fake.inputNames.at(4), QStringLiteral("Rack#5"));
        QCOMPARE(fake.outputNames.at(4), QStringLiteral("100%"));
        // The device shows the new input name before the next poll. The output name is looked at
        // after the poll, so it has come back through the fake's reply.
        QCOMPARE(device->inputPorts().at(4).name, QStringLiteral("Rack#5"));
        waitTask(device->getAllSettings());
        QCOMPARE(device->outputPorts().at(4).name, QStringLiteral("100%"));

        for (const QString &bad : {QStringLiteral("a b"), QStringLiteral("a.b"), QStringLiteral("a&b"), QStringLiteral("a*b")})
            QVERIFY2(device->portNameProblem(bad).has_value(), qPrintable(bad));
        // One bad name among the sixteen refuses the whole save. The targets are cleared first, so
        // an empty list means that not even the good names were sent.
        inputs[0] = QStringLiteral("a.b");
        fake.targets.clear();
        QVERIFY(!waitTask(device->setPortNames(inputs, outputs)).ok);
        QVERIFY(fake.targets.isEmpty());
    }

    // A preset is the routing saved into the record; a device opened later
    // from that record replays it as one route per output.
    void presetsInTheRecord()
    {
        FakeKv634Matrix fake;
        fake.routes = {4, 4, 1, 1, 2, 2, 3, 3};
        QVERIFY(fake.listen());
        DeviceItem record = kv634Record(fake.address());
        // The record is put into the store before the device is opened from it, because the preset
        // is later read back from there by the record's id.
        QVERIFY(waitTask(m_sandbox->context().devices().insertDevice(record)));
        auto device = open(fake, record);
        QVERIFY(device);
        QVERIFY(waitTask(device->savePreset(3)).ok);
        // This reads the records again from the store; the loop then picks the one with the same
        // id. What it holds is what savePreset wrote, not what the first device has in memory.
        waitTask(m_sandbox->context().devices().getAllDevice());
        DeviceItem stored;
        for (const DeviceItem &item : std::as_const(m_sandbox->context().devices().allDevices))
            if (item.id.get() == record.id.get())
                stored = item;
        QVERIFY(stored.modenamelist.get().contains(QLatin1String("settings")));

        // The matrix is put on another routing before the second device opens, so the recall has
        // to bring the old one back. That device knows the preset from the stored record alone.
        fake.routes = {1, 2, 3, 4, 5, 6, 7, 8};
        auto later = open(fake, stored);
        QVERIFY(later);
        // Position 1 was never saved, so the recall fails with a message that names the position.
        const Outcome empty = waitTask(later->recallPreset(1));
        QVERIFY(!empty.ok);
        QCOMPARE(empty.problem, QStringLiteral("No preset saved in position 1"));
        fake.targets.clear();
        QVERIFY(waitTask(later->recallPreset(3)).ok);
        // A recall sends eight single routes in output order. Outputs 3 and 4 were saved on input
        // 1, which gives "/@PORT3=1.0" and "/@PORT4=1.0".
        QCOMPARE(fake.commands(), (QStringList{"/@PORT1=4.0", "/@PORT2=4.0", "/@PORT3=1.0", "/@PORT4=1.0", "/@PORT5=2.0",
                                               "/@PORT6=2.0", "/@PORT7=3.0", "/@PORT8=3.0"}));
        // The fake's own routes show that the commands took effect; the feeds on the next line
        // show that the device followed them without a poll.
        QCOMPARE(fake.routes, (QList<int>{4, 4, 1, 1, 2, 2, 3, 3}));
        QCOMPARE(kv634Feeds(*later), (QList<int>{4, 4, 1, 1, 2, 2, 3, 3}));

        // A slot missing from the stored presets is made with its number.
        later->modes.erase("5");
        QVERIFY(waitTask(later->savePreset(5)).ok);
        QCOMPARE(later->modes["5"]["name"], Json("Preset 5"));
        QVERIFY(waitTask(later->recallPreset(5)).ok);
    }

    // A preset is a whole copy of the settings: two pages that save one
    // preset store the later one's copy as it saved it, never a blend.
    void aPresetSavedTwiceIsTheLaterCopy()
    {
        FakeKv634Matrix fake;
        QVERIFY(fake.listen());
        DeviceItem record = kv634Record(fake.address());
        QVERIFY(waitTask(m_sandbox->context().devices().insertDevice(record)));
        auto first = open(fake, record);
        QVERIFY(first);
        QVERIFY(waitTask(first->savePreset(3)).ok);
        // The store is read anew at each call, so the result includes the saves made so far.
        // Taking the first record is enough, as this test inserts just one.
        const auto stored = [&] {
            waitTask(m_sandbox->context().devices().getAllDevice());
            return m_sandbox->context().devices().allDevices.first();
        };
        // Both devices are opened before either saves, so each starts from the same stored copy of
        // preset 3.
        auto one = open(fake, stored());
        auto two = open(fake, stored());
        QVERIFY(one && two);
        // The first page saves output 1 on input 5. The second then sees output 1 on input 1 and
        // output 2 on input 6, and saves that over it.
        fake.routes[0] = 5;
        waitTask(one->getAllSettings());
        QVERIFY(waitTask(one->savePreset(3)).ok);
        fake.routes = {1, 6, 3, 4, 5, 6, 7, 8};
        waitTask(two->getAllSettings());
        QVERIFY(waitTask(two->savePreset(3)).ok);

        auto later = open(fake, stored());
        QVERIFY(later);
        fake.targets.clear();
        QVERIFY(waitTask(later->recallPreset(3)).ok);
        // The later copy gives input 1 for output 1 and input 6 for output 2. A blend that kept
        // the first page's change would send "/@PORT1=5.0" instead.
        QCOMPARE(fake.commands().mid(0, 2), (QStringList{"/@PORT1=1.0", "/@PORT2=6.0"}));
    }

    // A demo matrix changes in memory only and keeps its presets read only.
    void demo()
    {
        // The device is built by hand instead of through open, which needs a fake to take the
        // address from. The address in this record selects the demo.
        Device device(m_sandbox->context());
        device.item = kv634Record(QStringLiteral("999.999.999.999"));
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::success);
        waitTask(device.getAllSettings());
        QCOMPARE(device.outputPorts().at(0).name, QStringLiteral("Out1"));
        // at(6) is input 7. The poll that follows must still show feed 7 on output 1, so the demo
        // itself has kept the route.
        QVERIFY(waitTask(device.routeOutputs(kv634Outputs(device, {1}), device.inputPorts().at(6))).ok);
        waitTask(device.getAllSettings());
        QCOMPARE(kv634Feeds(device).at(0), 7);
        QCOMPARE(waitTask(device.savePreset(1)).problem, QStringLiteral("Demo is read only"));
        QCOMPARE(waitTask(device.recallPreset(1)).problem, QStringLiteral("Demo is read only"));
    }
};

QTEST_GUILESS_MAIN(TestKv634Device)
#include "tst_kv634_device.moc"
