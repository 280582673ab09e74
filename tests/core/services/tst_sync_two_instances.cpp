// Two instances, each in a network namespace of its own joined by a veth
// pair, find each other by broadcast and push device lists and a layout.
#include "peers/sync_instance.h"
#include "support/device_maps.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using kelzo::test::deviceRecordMap;

namespace {

// Runs the ip tool and returns its exit code, or -1 if it did not start, crashed or took over ten
// seconds. Only 0 means success.
int ip(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(10000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// One instance process inside its namespace.
class Instance
{
public:
    // Starts this same test program again inside the namespace; the marker argument makes main run
    // an instance instead of the tests. The constructor does not wait for it, so a failed start
    // shows up in the first call.
    Instance(const QString &ns, const QString &folder)
    {
        m_process.start(QStringLiteral("ip"), {"netns", "exec", ns, QCoreApplication::applicationFilePath(),
                                               QString::fromLatin1(test::kSyncInstanceArg), folder});
    }
    // Asks the process to quit and gives it five seconds before killing it, so that it no longer
    // uses its folder when that is removed.
    ~Instance()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("{\"cmd\":\"quit\"}\n");
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Sends one command as a line of JSON and blocks until the reply line comes. Other output
    // lines are read and dropped, so one command must be answered before the next is sent.
    Json call(const Json &command, int timeout_ms = 20000)
    {
        m_process.write(toJsonBytes(command) + '\n');
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout_ms) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith(QByteArray(test::kSyncInstanceReply).trimmed()))
                    return parseJson(line.mid(qsizetype(qstrlen(test::kSyncInstanceReply))));
            }
            // Checked after the waiting lines are read, so a reply printed just before the process
            // ended is still found.
            if (m_process.state() == QProcess::NotRunning)
                break;
            // Also moves the data in and out, as no event loop runs during a call. The short
            // slices let the clock and the process state be looked at again.
            m_process.waitForReadyRead(100);
        }
        // A timeout or a dead process looks like an ordinary failed reply, so the callers' check
        // of "ok" reports it along with the end of the error output.
        return Json{{"ok", false}, {"error", "no answer: " + m_process.readAllStandardError().right(2000).toStdString()}};
    }

private:
    QProcess m_process;
};

// Returns the first device with this tag, or a null Json if there is none.
Json byTag(const Json &devices, const QString &tag)
{
    for (const Json &d : devices) {
        if (jsonText(d, "tag") == tag)
            return d;
    }
    return Json();
}

QString text(const Json &value)
{
    return QString::fromUtf8(toJsonBytes(value));
}

// Sorted, so comparisons do not depend on the order in which an instance lists its devices.
QStringList tags(const Json &devices)
{
    QStringList out;
    for (const Json &d : devices)
        out << jsonText(d, "tag");
    out.sort();
    return out;
}

} // namespace

class TestSyncTwoInstances : public QObject
{
    Q_OBJECT

    QString m_nsA, m_nsB;
    // True once the first namespace exists, so that a skipped run removes nothing.
    bool m_made = false;

    // Results are ignored on purpose of cleanup: after a setup that stopped early, the second
    // namespace may not exist.
    void removeNamespaces()
    {
        if (!m_made)
            return;
        // The veth pair goes with its namespaces.
        ip({"netns", "del", m_nsA});
        ip({"netns", "del", m_nsB});
        m_made = false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            QSKIP("needs the ip tool (iproute2)");
        // The process id keeps parallel runs apart and the names short. Linux allows 15 characters
        // for an interface name; "kzsa" with a seven-digit id takes 11.
        const QString tag = QString::number(QCoreApplication::applicationPid());
        m_nsA = "kzsync-a-" + tag;
        m_nsB = "kzsync-b-" + tag;
        const QString linkA = "kzsa" + tag, linkB = "kzsb" + tag;
        // Doubles as the test for permission: if this fails, nothing has been made and there is
        // nothing to undo.
        if (ip({"netns", "add", m_nsA}) != 0)
            QSKIP("cannot make network namespaces here (ctest runs this test in a user namespace of its own)");
        m_made = true;
        // The order counts. The link ends are moved before they get addresses, because moving an
        // interface clears them, and the default routes come last because the kernel refuses a
        // route over a link that is down.
        const QList<QStringList> steps{
            {"netns", "add", m_nsB},
            {"link", "add", linkA, "type", "veth", "peer", "name", linkB},
            {"link", "set", linkA, "netns", m_nsA},
            {"link", "set", linkB, "netns", m_nsB},
            {"-n", m_nsA, "addr", "add", "10.77.0.1/24", "dev", linkA},
            {"-n", m_nsB, "addr", "add", "10.77.0.2/24", "dev", linkB},
            {"-n", m_nsA, "link", "set", "lo", "up"},
            {"-n", m_nsB, "link", "set", "lo", "up"},
            {"-n", m_nsA, "link", "set", linkA, "up"},
            {"-n", m_nsB, "link", "set", linkB, "up"},
            {"-n", m_nsA, "route", "add", "default", "dev", linkA},
            {"-n", m_nsB, "route", "add", "default", "dev", linkB},
        };
        for (const QStringList &step : steps) {
            if (ip(step) != 0) {
                // If setup stops before the link ends are moved, they still sit in the outer
                // namespace and would not go away with the other two.
                ip({"link", "del", linkA});
                removeNamespaces();
                QSKIP(qPrintable("cannot set up the namespaces: ip " + step.join(' ')));
            }
        }
    }
    void cleanupTestCase() { removeNamespaces(); }

    void discoverAndPush()
    {
        // The folders are declared before the instances, so they are destroyed after them and are
        // not removed under a running process.
        QTemporaryDir folderA, folderB;
        Instance a(m_nsA, folderA.path());
        Instance b(m_nsB, folderB.path());
        // Rack has the same tag and address on both sides but different ids (1 and 5) and
        // different pairTokens, which makes it the matched row in both pushes.
        const QString rackA = R"({"pairToken":"fromA","transport":"tcp","x":1})";
        QVERIFY(a.call({{"cmd", "seed"}, {"devices", {deviceRecordMap(1, "Rack", "10.0.0.1", 0, rackA),
                                                      deviceRecordMap(2, "Desk", "10.0.0.2", 1, "{}")}}})["ok"].get<bool>());
        QVERIFY(b.call({{"cmd", "seed"}, {"devices", {deviceRecordMap(5, "Rack", "10.0.0.1", 0, R"({"pairToken":"mineB","x":0})"),
                                                      deviceRecordMap(6, "Wall", "10.0.0.9", 1, "{}")}}})["ok"].get<bool>());
        const Json startA = a.call({{"cmd", "start"}});
        const Json startB = b.call({{"cmd", "start"}});
        QVERIFY2(startA["ok"].get<bool>() && startB["ok"].get<bool>(), (startA.dump() + startB.dump()).c_str());
        // The address on the shared link, which the other side can reach, not the loopback one.
        QCOMPARE(jsonText(startA, "host"), QString("10.77.0.1"));
        QCOMPARE(jsonText(startB, "host"), QString("10.77.0.2"));
        const QString tokenA = jsonText(startA, "token"), tokenB = jsonText(startB, "token");
        QCOMPARE(tokenA.size(), 32);
        QVERIFY(tokenA != tokenB);

        // Each finds the other, and only the other.
        Json scan = a.call({{"cmd", "scan"}});
        QCOMPARE(text(scan["recipients"]), QString(R"(["10.77.0.2:8081"])"));
        scan = b.call({{"cmd", "scan"}});
        QCOMPARE(text(scan["recipients"]), QString(R"(["10.77.0.1:8081"])"));

        // A's list merged into B's: the matched row takes A's content but keeps
        // B's pairing, the new row is added, B's own row stays.
        Json r = a.call({{"cmd", "push"}, {"host", "10.77.0.2"}, {"port", 8081}, {"token", tokenB},
                         {"operation", "upsert_keep_others"}});
        QVERIFY2(r["ok"].get<bool>(), r.dump().c_str());
        // A sends Rack and Desk to B, which has Rack and Wall: Desk is inserted, Rack is updated,
        // and Wall is not counted.
        QCOMPARE(jsonText(r, "message"), QString("Sync applied (upsert_keep_others): inserted=1, updated=1, skipped=0, failed=0"));
        Json devicesB = b.call({{"cmd", "dump"}})["devices"];
        QCOMPARE(tags(devicesB), QStringList({"Desk", "Rack", "Wall"}));
        // transport and x come from A, pairToken from B.
        QCOMPARE(jsonText(byTag(devicesB, "Rack"), "data"), QString(R"({"pairToken":"mineB","transport":"tcp","x":1})"));

        // B's list replaces A's; A keeps its own pairing of the matched row.
        r = b.call({{"cmd", "push"}, {"host", "10.77.0.1"}, {"port", 8081}, {"token", tokenA}, {"operation", "replace_all"}});
        QVERIFY2(r["ok"].get<bool>(), r.dump().c_str());
        // A replacement counts every incoming row as inserted, even Rack and Desk, which A already
        // had.
        QCOMPARE(jsonText(r, "message"), QString("Sync applied (replace_all): inserted=3, updated=0, skipped=0, failed=0"));
        const Json devicesA = a.call({{"cmd", "dump"}})["devices"];
        QCOMPARE(tags(devicesA), QStringList({"Desk", "Rack", "Wall"}));
        // B's Rack came with "mineB", yet A's row still has "fromA".
        QCOMPARE(jsonText(byTag(devicesA, "Rack"), "data"), QString(R"({"pairToken":"fromA","transport":"tcp","x":1})"));

        // A layout for B's wall device; the token key in the body never arrives.
        const qint64 wall = byTag(devicesB, "Wall")["id"].get<qint64>();
        const Json layout{{"name", "Main"}, {"tiles", {1, 2}}};
        r = a.call({{"cmd", "layout"}, {"host", "10.77.0.2"}, {"port", 8081}, {"token", tokenB},
                    {"body", {{"peer_device_id", wall}, {"layout", layout}, {"token", "x"}}}});
        QVERIFY2(r["ok"].get<bool>(), r.dump().c_str());
        QCOMPARE(jsonText(r, "status"), QString("success"));
        QCOMPARE(jsonText(r, "matchedBy"), QString("peerDeviceId"));
        // Three keys were sent and two arrived: peer_device_id and layout. A missing count reads
        // as 0 and fails.
        QCOMPARE(r.value("receivedKeys", 0), 2);
        devicesB = b.call({{"cmd", "dump"}})["devices"];
        // The layout is stored as text, so it is compared with the compact form of what was sent.
        QCOMPARE(jsonText(byTag(devicesB, "Wall"), "layoutData"), text(layout));

        // Another instance's token is refused.
        r = a.call({{"cmd", "push"}, {"host", "10.77.0.2"}, {"port", 8081}, {"token", tokenA}, {"operation", "insert_only"}});
        QCOMPARE(jsonText(r, "error"), QString("The receiver did not accept the sync token"));
    }
};

// One program plays both parts. The instance branch must come first, so that a child process does
// not run the tests and start children of its own.
int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], kelzo::test::kSyncInstanceArg) == 0)
        return kelzo::test::runSyncInstance(argc, argv);
    QCoreApplication app(argc, argv);
    TestSyncTwoInstances test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sync_two_instances.moc"
