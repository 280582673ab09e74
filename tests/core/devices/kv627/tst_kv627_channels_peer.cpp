// The KV-627 command channels against scripted units on loopback, in a
// network namespace of the test's own (the units' ports are fixed): binary
// commands answered on the reply server, console commands, one lane per
// unit, faults of a silent console, and what the reply server refuses.
#include "core/devices/kv627/device.h"
#include "core/devices/kv627/iptv_cmd_codec.h"
#include "peers/kv627/fake_kv627_units.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QTcpSocket>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;
using kelzo::test::waitTask;

namespace {

const QString kTx = QStringLiteral("127.0.0.11");
const QString kRx = QStringLiteral("127.0.0.12");
const QString kSilent = QStringLiteral("127.0.0.13");

Json unit(const char *type, int id, const QString &ip)
{
    return Json{{"id", id}, {"name", "Unit"}, {"ip", ip}, {"type", type}, {"port", 9001}, {"groupId", -1}, {"connected", false}};
}

} // namespace

class TestKv627ChannelsPeer : public QObject
{
    Q_OBJECT

    test::FakeKv627Units m_units;
    std::unique_ptr<test::Sandbox> m_sandbox;
    Device *m_device = nullptr;

    Json &tx() { return m_device->settings["tx"][0]; }
    Json &rx() { return m_device->settings["rx"][0]; }
    Json &silent() { return m_device->settings["rx"][1]; }

    void queue(const Json &target, const QString &operation, const QStringList &params, const QString &tcpCommand,
               TcpCommandArgs args = {})
    {
        m_device->tcpQueue.append(m_device->commandFor(target, operation, operation, params, tcpCommand, args));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        QVERIFY(m_units.start({{kTx, "Lobby TX", "tx", 5, {}}, {kRx, "Bar RX", "rx", 7, {}}, {kSilent, "Mute RX", "rx", 9, {"silent"}}}));
    }
    void cleanupTestCase() { m_units.stop(); }

    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        m_device = new Device(m_sandbox->context());
        m_device->item = test::kv627Record();
        m_device->entryGap = std::chrono::milliseconds(150);
        m_device->settings["tx"] = Json::array({unit("tx", 1, kTx)});
        m_device->settings["rx"] = Json::array({unit("rx", 2, kRx), unit("rx", 3, kSilent)});
    }
    void cleanup()
    {
        delete m_device;
        m_device = nullptr;
        m_sandbox.reset();
    }

    void binaryChannel()
    {
        m_device->settings["networkControlMode"] = "tcp";
        waitTask(m_device->getAllDeviceGroupIds());
        QTRY_COMPARE(tx()["groupId"], 5);
        QTRY_COMPARE(rx()["groupId"], 7);
        QVERIFY(m_device->tcpReplyServerListening());
        QCOMPARE(tx()["connected"], true);

        // Write the group id and a name, then read both back.
        TcpCommandArgs args;
        args.groupId = 300;
        queue(tx(), QStringLiteral("setGroupId"), {QStringLiteral("300")}, QStringLiteral("setGroupId"), args);
        args.name = QStringLiteral("Lobby Left");
        queue(tx(), QStringLiteral("setDeviceName"), {args.name}, QStringLiteral("setDeviceName"), args);
        waitTask(m_device->processTcpQueue());
        QList<Json> sent = m_units.requests(QStringLiteral("tcp"), kTx);
        QVERIFY(sent.size() >= 3);
        QCOMPARE(jsonText(sent[sent.size() - 2], "payload"), QStringLiteral("012c"));
        QCOMPARE(jsonText(sent.last(), "sender"), QStringLiteral("127.0.0.1"));
        QCOMPARE(sent.last()["port"], 51011);

        waitTask(m_device->getAllDeviceNames());
        waitTask(m_device->getAllDeviceGroupIds());
        QTRY_COMPARE(jsonText(tx(), "name"), QStringLiteral("Lobby Left"));
        QTRY_COMPARE(tx()["groupId"], 300);
        QTRY_COMPARE(jsonText(rx(), "name"), QStringLiteral("Bar RX"));
        // The silent unit answers binary commands like the others.
        QTRY_COMPARE(silent()["groupId"], 9);
        m_device->closeTcpReplyServer();
    }

    void consoleChannel()
    {
        // The earlier test renamed the encoder and moved its group id.
        QCOMPARE(jsonText(m_device->settings, "networkControlMode"), QStringLiteral("telnet"));
        queue(rx(), QStringLiteral("setGroupId"), {QStringLiteral("12")}, QStringLiteral("setGroupId"));
        queue(rx(), QStringLiteral("setDeviceName"), {QStringLiteral("Bar Left")}, QStringLiteral("setDeviceName"));
        waitTask(m_device->processTcpQueue());
        waitTask(m_device->getAllDeviceNames());
        QCOMPARE(jsonText(tx(), "name"), QStringLiteral("Lobby Left"));
        QCOMPARE(jsonText(rx(), "name"), QStringLiteral("Bar Left"));
        QCOMPARE(rx()["connected"], true);
        QCOMPARE(m_device->faultCounter(Device::refOf(rx())), 0);
        m_device->tcpQueue.clear();
        for (const char *list : {"rx", "tx"})
            for (const Json &u : m_device->settings[list])
                queue(u, QStringLiteral("getGroupId"), {}, QStringLiteral("getGroupId"));
        waitTask(m_device->processTcpQueue());
        QCOMPARE(tx()["groupId"], 300);
        QCOMPARE(rx()["groupId"], 12);
        QVERIFY(!m_device->tcpReplyServerListening()); // console commands need no reply server
        QCOMPARE(m_units.requests(QStringLiteral("telnet"), kRx).first()["line"], "set_group_id 12");
    }

    void silentConsoleIsAFault()
    {
        // A console that accepts and says nothing: every exchange is a fault,
        // and more than five in a row show the unit disconnected.
        silent()["connected"] = true;
        const UnitRef ref = Device::refOf(silent());
        for (int i = 1; i <= 6; ++i) {
            QueueEntry entry = m_device->commandFor(silent(), QStringLiteral("getGroupId"), QStringLiteral("getGroupId"), {},
                                                    QStringLiteral("getGroupId"));
            entry.timeout = std::chrono::milliseconds(300);
            m_device->tcpQueue.append(entry);
            waitTask(m_device->processTcpQueue());
            QCOMPARE(m_device->faultCounter(ref), i);
            QCOMPARE(silent()["connected"], i <= 5);
        }
        QCOMPARE(m_device->pollingFaultCount(), 6);
        // A unit that answers again is connected again at once.
        silent()["ip"] = kRx.toStdString();
        queue(silent(), QStringLiteral("getGroupId"), {}, QStringLiteral("getGroupId"));
        waitTask(m_device->processTcpQueue());
        QCOMPARE(silent()["connected"], true);
        QCOMPARE(m_device->faultCounter(ref), 0);
    }

    void unreachableUnitIsAFault()
    {
        const UnitRef ref = Device::refOf(rx());
        rx()["ip"] = "127.0.0.99"; // nothing listens there
        queue(rx(), QStringLiteral("getGroupId"), {}, QStringLiteral("getGroupId"));
        m_device->settings["networkControlMode"] = "tcp";
        queue(rx(), QStringLiteral("getGroupId"), {}, QStringLiteral("getGroupId"));
        rx()["ip"] = "192.168.1.300";
        queue(rx(), QStringLiteral("getGroupId"), {}, QStringLiteral("getGroupId"));
        waitTask(m_device->processTcpQueue());
        QCOMPARE(m_device->faultCounter(ref), 3);
        m_device->closeTcpReplyServer();
    }

    void oneLanePerUnit()
    {
        // Two drains started together: the unit's commands still go one after the other.
        queue(rx(), QStringLiteral("getGroupId"), {}, QStringLiteral("getGroupId"));
        auto first = m_device->processTcpQueue();
        queue(rx(), QStringLiteral("getDeviceName"), {}, QStringLiteral("getName"));
        queue(tx(), QStringLiteral("getDeviceName"), {}, QStringLiteral("getName"));
        auto second = m_device->processTcpQueue();
        QVERIFY(m_device->tcpQueueRunning());
        waitTask(std::move(second));
        waitTask(std::move(first));
        QVERIFY(!m_device->tcpQueueRunning());
        const QList<Json> lines = m_units.requests(QStringLiteral("telnet"), kRx);
        QVERIFY(lines.size() >= 2);
        const Json &read = lines[lines.size() - 2];
        const Json &name = lines.last();
        QCOMPARE(read["line"], "get_group_id");
        QCOMPARE(name["line"], "get_device_name");
        QVERIFY2(name["t"].get<double>() - read["t"].get<double>() >= 0.14, "the second drain did not wait for the unit's lane");
        // The other unit's command did not wait behind them.
        QVERIFY(m_units.requests(QStringLiteral("telnet"), kTx).last()["t"].get<double>() < name["t"].get<double>());
    }

    void pollTick()
    {
        m_device->settings.erase("networkControlMode"); // binary frames then
        m_device->settings["scanParams"]["polling"] = 1;
        const qsizetype before = m_units.requests(QStringLiteral("tcp")).size();
        auto tick = m_device->getAllSettings();
        waitTask(std::move(tick));
        QVERIFY(m_device->tcpQueueRunning());
        waitTask(m_device->getAllSettings()); // the queue still runs: this tick adds nothing
        QVERIFY(m_device->tcpQueue.isEmpty());
        QTRY_VERIFY(!m_device->tcpQueueRunning());
        const QList<Json> sent = m_units.requests(QStringLiteral("tcp")).mid(before);
        QCOMPARE(sent.size(), 3);
        for (const Json &request : sent)
            QCOMPARE(request["code"], 0x13);
        m_device->closeTcpReplyServer();
    }

    void replyServerGuards()
    {
        m_device->localIp = QStringLiteral("127.0.0.1");
        QVERIFY(waitTask(m_device->ensureTcpReplyServer()));
        const auto send = [](const QString &from, const QByteArray &bytes) {
            QTcpSocket socket;
            if (!socket.bind(QHostAddress(from)))
                return false;
            socket.connectToHost(QStringLiteral("127.0.0.1"), kReplyPort);
            if (!socket.waitForConnected(2000))
                return false;
            socket.write(bytes);
            socket.waitForBytesWritten(2000);
            // The bytes wait on loopback: the server takes them in on the loop's next turns.
            test::deliverPending();
            socket.disconnectFromHost();
            return true;
        };
        const auto groupReply = [](const QString &named, int id) {
            return encodeIptvCmd(code::kGroupIdReply, QByteArray{"\0", 1} + char(id >> 8) + char(id & 0xFF), named, 9001);
        };
        // A stranger, and a unit speaking for another unit, change nothing.
        QVERIFY(send(QStringLiteral("127.0.0.50"), groupReply(QStringLiteral("127.0.0.50"), 1)));
        QVERIFY(send(kRx, groupReply(kTx, 2)));
        // Two frames in one write (the second names no address), then one frame in two writes.
        const QByteArray name = encodeIptvCmd(code::kNameReply, QByteArray("Bar Right").leftJustified(32, '\0'), kRx, 9001);
        QVERIFY(send(kRx, groupReply(kRx, 21) + name.left(10)));
        QVERIFY(send(kRx, name.mid(10)));
        QVERIFY(send(kRx, groupReply(QStringLiteral("0.0.0.0"), 22)));
        QTRY_COMPARE(rx()["groupId"], 22);
        QCOMPARE(tx()["groupId"], -1);
        // The split frame arrived over two connections: each has its own buffer, so it is lost, not mixed.
        QCOMPARE(jsonText(rx(), "name"), QStringLiteral("Unit"));

        QTcpSocket socket;
        QVERIFY(socket.bind(QHostAddress(kRx)));
        socket.connectToHost(QStringLiteral("127.0.0.1"), kReplyPort);
        QVERIFY(socket.waitForConnected(2000));
        socket.write(name.left(10));
        QVERIFY(socket.waitForBytesWritten(2000));
        test::deliverPending(); // read apart from what follows
        socket.write(name.mid(10) + encodeIptvCmd(code::kNameReply, QByteArray("Bad\x07").leftJustified(32, '\0'), kRx, 9001));
        QVERIFY(socket.waitForBytesWritten(2000));
        QTRY_COMPARE(jsonText(rx(), "name"), QStringLiteral("Bar Right"));
        test::deliverPending();
        QCOMPARE(jsonText(rx(), "name"), QStringLiteral("Bar Right")); // a name with a control character is refused
        socket.disconnectFromHost();
    }
};

QTEST_GUILESS_MAIN(TestKv627ChannelsPeer)
#include "tst_kv627_channels_peer.moc"
