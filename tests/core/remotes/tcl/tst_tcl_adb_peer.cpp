// The TCL ADB client against a scripted adbd: the kept key is offered once
// and then only signed, the shell strings of apps and texts arrive quoted so
// the set's shell expands nothing, and the power report, launches and
// hardware ids are read back. Debian's adb checks the scripted adbd once.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/remotes/remote_error.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/tcl/tcl_adb_client.h"
#include "core/remotes/tcl/tcl_adb_shell.h"
#include "peers/androidtv/script_peer.h"
#include "support/sandbox.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::tcl;
using kelzo::test::failureOf;

namespace {

// A record that lives in memory only. The tests that use it pass no DeviceData to the client, so
// keys, approval and hardware id end up in this object.
std::shared_ptr<DeviceItem> newRecord()
{
    auto record = std::make_shared<DeviceItem>();
    record->id = -2;
    record->data = QStringLiteral("{}");
    return record;
}

// What a POSIX shell makes of the arguments after `input text`.
QString shellArgument(const QString &command)
{
    // A real shell takes the quotes off, and printf shows what is left. The text is an argument
    // and not the format, so a %s in it is printed as it stands. Had a space escaped the quoting,
    // printf would get several arguments and join them without it: a b would come out as ab.
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + command.mid(QStringLiteral("input text ").size())});
    sh.waitForFinished(5000);
    return QString::fromUtf8(sh.readAllStandardOutput());
}

// Destinations the adbd saw after the hardware-id reads.
QStringList actions(test::ScriptPeer &adbd)
{
    // Keeps the order in which the streams were opened. Only the start of a destination is
    // matched: "shell:getprop ro.serialno" is dropped, "shell:input keyevent 89" stays.
    QStringList out;
    for (const QJsonObject &e : adbd.events(QStringLiteral("open"))) {
        const QString d = e.value(QStringLiteral("destination")).toString();
        if (!d.startsWith(QStringLiteral("shell:getprop")) && !d.startsWith(QStringLiteral("shell:settings"))
            && !d.startsWith(QStringLiteral("shell:cat ")))
            out << d;
    }
    return out;
}

} // namespace

// The first tests check the text functions for quoting, names, power reports and hardware ids, and
// need no set. The later ones run TclAdbClient, or Debian's adb, against a scripted adbd on the
// loopback address and compare the events that the script recorded. Each of these starts its own
// adbd and is skipped when that fails, while the clients all share one AdbService.
class TestTclAdbPeer : public QObject
{
    Q_OBJECT

    AdbService m_adb;

    // Gives an empty string when the script runs, otherwise the reason, which the callers pass to
    // QSKIP. The mode decides how the set answers an offered key.
    QString startAdbd(test::ScriptPeer &adbd, const QString &mode, QJsonObject outputs = {}, QJsonObject prefixes = {})
    {
        return adbd.start(QStringLiteral("tcl/fake_adbd.py"),
                          {{"mode", mode}, {"outputs", outputs}, {"prefixOutputs", prefixes}});
    }

private Q_SLOTS:
    void textArrivesAsTyped_data()
    {
        // "typed" is the argument that Android's input command receives once the shell has removed
        // the quotes. That command types %s as a space, so "a b  c" has to arrive as a%sb%s%sc,
        // with one %s for each space.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::newRow("apostrophe") << "it's" << "it's";
        QTest::newRow("spaces") << "a b  c" << "a%sb%s%sc";
        // Without quoting, the shell would put in the home directory and run id twice. All three
        // forms must arrive as plain characters.
        QTest::newRow("dollar") << "$HOME $(id) `id`" << "$HOME%s$(id)%s`id`";
        QTest::newRow("double quotes and backslash") << "say \"hi\" \\o/" << "say%s\"hi\"%s\\o/";
        QTest::newRow("accent") << "café" << "café";
        // A line feed becomes %s like a space. The semicolon stays inside the quotes, so rm is
        // typed and not run.
        QTest::newRow("line feed") << "one\ntwo;rm" << "one%stwo;rm";
    }
    void textArrivesAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QCOMPARE(shellArgument(TclAdbShell::textCommand(text)), typed);
    }

    void namesAreChecked()
    {
        QVERIFY(TclAdbShell::isPackageName(QStringLiteral("com.netflix.ninja")));
        QVERIFY(!TclAdbShell::isPackageName(QStringLiteral("com.x;reboot")));
        // The dollar sign must be allowed, because nested Java classes carry it in their names.
        // The start command below therefore needs single quotes, or the shell would replace $Inner
        // with the value of a variable.
        QVERIFY(TclAdbShell::isComponentName(QStringLiteral("com.a/com.a.Main$Inner")));
        QVERIFY(!TclAdbShell::isComponentName(QStringLiteral("com.a/.Main x")));
        QCOMPARE(TclAdbShell::startComponentCommand(QStringLiteral("com.a/com.a.Main$Inner")),
                 QStringLiteral("am start -n 'com.a/com.a.Main$Inner'"));
        // A bad name is refused with an exception before any command text exists; it is not quoted
        // and passed on.
        QVERIFY_THROWS_EXCEPTION(RemoteError, TclAdbShell::monkeyCommand(QStringLiteral("a b")));
        QVERIFY_THROWS_EXCEPTION(RemoteError, TclAdbShell::startComponentCommand(QStringLiteral("a/b;reboot")));
        // The resolver prints a line of priorities first, so the component has to be picked out of
        // the second line.
        QCOMPARE(TclAdbShell::componentInOutput(QStringLiteral("priority=0\ncom.a/com.a.Tv$Main\n")),
                 std::optional<QString>(QStringLiteral("com.a/com.a.Tv$Main")));
        QVERIFY(!TclAdbShell::componentInOutput(QStringLiteral("No activity found")));
    }

    void powerReports_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("expected"); // -1 none, 0 off, 1 on
        // The two lines contradict each other, and the display line decides: state=ON gives 1
        // although the wakefulness says Asleep.
        QTest::newRow("display on upper case") << "Display Power: state=ON\nmWakefulness=Asleep" << 1;
        QTest::newRow("display off") << "Display Power: state = off" << 0;
        QTest::newRow("dozing") << "mWakefulness=Dozing" << 0;
        QTest::newRow("awake") << "mWakefulness=Awake" << 1;
        // An unknown word gives no answer at all, not "off", so callers can tell a set that is off
        // from a report that can't be read.
        QTest::newRow("unknown word") << "mWakefulness=Sleepy" << -1;
        QTest::newRow("neither") << "nothing here" << -1;
    }
    void powerReports()
    {
        QFETCH(QString, report);
        QFETCH(int, expected);
        const std::optional<bool> on = TclAdbPowerParser::parse(report);
        // Flattens the three possible results into one number for the table: no value becomes -1,
        // false 0 and true 1.
        QCOMPARE(on ? int(*on) : -1, expected);
    }

    void hardwareIds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("normalised"); // empty: refused
        // Only the first line counts. It is trimmed and put in lower case, so " AB12-cd.9_x "
        // followed by "more" gives ab12-cd.9_x.
        QTest::newRow("serial mixed") << "serial" << " AB12-cd.9_x \nmore" << "ab12-cd.9_x";
        QTest::newRow("serial repeated") << "serial" << "aaaaaaaa" << "";
        QTest::newRow("serial short") << "serial" << "ab12" << "";
        QTest::newRow("serial placeholder") << "serial" << "0123456789ABCDEF" << "";
        // The same text is refused as a serial one row above but is a valid Android id, so each
        // kind needs its own rules.
        QTest::newRow("android id") << "aid" << "0123456789ABCDEF" << "0123456789abcdef";
        QTest::newRow("android id zero") << "aid" << "0000000000000000" << "";
        QTest::newRow("mac upper") << "mac" << "A4:B1:C2:D3:E4:F5" << "a4:b1:c2:d3:e4:f5";
        QTest::newRow("mac local placeholder") << "mac" << "02:00:00:00:00:00" << "";
    }
    void hardwareIds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, raw);
        QFETCH(QString, normalised);
        // Any kind other than "serial" and "aid" is read as a MAC address.
        const std::optional<QString> v =
            kind == "serial" ? normSerial(raw) : kind == "aid" ? normAndroidId(raw) : normMac(raw);
        QCOMPARE(v.value_or(QString()), normalised);
        // A value that could not be read at all is refused just like a bad one.
        QVERIFY(!normSerial(std::nullopt));
    }

    void keptKeyAndShellStrings()
    {
        test::ScriptPeer adbd;
        // The answers steer the client through its fallbacks. ro.serialno says "unknown", so the
        // serial has to come from ro.boot.serialno. For com.broken only the plain resolve query
        // has an answer, so the client must ask a second time without the launcher category.
        const QString why = startAdbd(
            adbd, QStringLiteral("approve"),
            {{"getprop ro.serialno", "unknown"}, {"getprop ro.boot.serialno", "TCL55C8X-0042"},
             {"dumpsys power", "POWER MANAGER\n  mWakefulness=Awake\n"},
             {"am start -n 'com.app.tv/com.app.tv.Main$Tv'", "Starting: Intent { cmp=com.app.tv/.Main$Tv }"},
             {"am start -n 'com.broken/com.broken.Main'", "Starting...\nError type 3\nError: Activity class does not exist."}},
            {{"cmd package resolve-activity --brief -a android.intent.action.MAIN -c android.intent.category.LEANBACK_LAUNCHER 'com.app.tv'",
              "priority=0 preferredOrder=0\ncom.app.tv/com.app.tv.Main$Tv\n"},
             {"cmd package resolve-activity --brief 'com.broken'", "com.broken/com.broken.Main\n"}});
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        const quint16 port = quint16(adbd.listening().value("port").toInt());
        std::shared_ptr<DeviceItem> record = newRecord();
        {
            // With no DeviceData given, whatever the client learns stays in the shared record,
            // which the second client below takes over. The inner scope ends this client before
            // that one starts.
            TclAdbClient client(QStringLiteral("127.0.0.1"), record, &m_adb, nullptr);
            client.setPort(port);
            // Sending does not connect by itself: before connect() a key fails at once.
            QCOMPARE(failureOf(client.sendKeyCode(3)), QStringLiteral("Bad state: TCL ADB not connected"));
            // Two calls in a row make one attempt.
            QCoro::Task<> first = client.connect();
            // A QCoro task starts running when it is called, so this second call comes while the
            // first is still under way. It must join that attempt: one connection and one offered
            // key are counted below.
            QCoro::Task<> second = client.connect();
            test::waitTask(std::move(first));
            test::waitTask(std::move(second));
            QVERIFY(client.isConnected());
            QVERIFY(adbd.waitForEvents("key-offered", 1));
            QCOMPARE(adbd.events("connection").size(), 1);
            QCOMPARE(adbd.events("key-offered").size(), 1);
            QVERIFY(adbd.events("key-offered").value(0).value("comment").toString().startsWith("kelzo-control@"));
            QVERIFY(RemotePairStore::readAdbKey(*record));
            // The approval is stored apart from the key, since the key is created before the user
            // of the set has agreed to it.
            QVERIFY(RemotePairStore::readAdbKeyApproved(*record));
            // The hardware id is read once the connection is up, so it is polled. "TCL55C8X-0042"
            // is put in lower case and marked with "ser:" as coming from a serial.
            QTRY_COMPARE(RemotePairStore::readTvHwId(*record).value_or(QString()), QStringLiteral("ser:tcl55c8x-0042"));

            test::waitTask(client.sendKey(RemoteKey::instantReplay));
            // The apostrophe needs special care inside single quotes: the quoting is closed, an
            // escaped apostrophe is added, and the quoting is opened again. That gives
            // 'it'\''s%s$5%sé' in the list below.
            test::waitTask(client.sendText(QStringLiteral("it's $5 é")));
            // launchApp() chooses by the form of its argument: an address opens a VIEW intent, a
            // package name goes to monkey. The address is quoted because a bare & would end the
            // command and put it in the background.
            test::waitTask(client.launchApp(QStringLiteral("https://example.com/watch?v=1&t=2")));
            test::waitTask(client.launchApp(QStringLiteral("com.netflix.ninja")));
            test::waitTask(client.launchResolvedPackage(QStringLiteral("com.app.tv")));
            // am start reports this failure in its output, so the client has to read the text to
            // notice it. The error line must reach the caller.
            const QString broken = failureOf(client.launchResolvedPackage(QStringLiteral("com.broken")));
            QVERIFY2(broken.contains(QStringLiteral("Error: Activity class does not exist.")), qPrintable(broken));
            // The name is refused before a stream is opened, which is why the list below has no
            // entry for it.
            QVERIFY(!failureOf(client.launchApp(QStringLiteral("com.x;reboot"))).isEmpty());
            QCOMPARE(test::waitTask(client.readPowerOn()), std::optional<bool>(true));
            // Two hardware-id reads, then the ten actions.
            QVERIFY(adbd.waitForEvents("open", 12));
            // The ten entries come from seven calls: one each for the key, the text, the address,
            // the monkey launch and the power report, two for com.app.tv and three for com.broken.
            // Their order is compared as well.
            QCOMPARE(actions(adbd),
                     (QStringList{
                         "shell:input keyevent 89",
                         "shell:input text 'it'\\''s%s$5%sé'",
                         "shell:am start -a android.intent.action.VIEW -d 'https://example.com/watch?v=1&t=2'",
                         "shell:monkey -p 'com.netflix.ninja' -c android.intent.category.LAUNCHER 1 || monkey -p "
                         "'com.netflix.ninja' -c android.intent.category.LEANBACK_LAUNCHER 1",
                         "shell:cmd package resolve-activity --brief -a android.intent.action.MAIN -c "
                         "android.intent.category.LEANBACK_LAUNCHER 'com.app.tv'",
                         "shell:am start -n 'com.app.tv/com.app.tv.Main$Tv'",
                         "shell:cmd package resolve-activity --brief -a android.intent.action.MAIN -c "
                         "android.intent.category.LEANBACK_LAUNCHER 'com.broken'",
                         "shell:cmd package resolve-activity --brief 'com.broken'",
                         "shell:am start -n 'com.broken/com.broken.Main'",
                         "shell:dumpsys power",
                     }));
            test::waitTask(client.dispose());
            QVERIFY(!client.isConnected());
        }
        // A new client on the same record signs with the kept key: no second approval.
        TclAdbClient again(QStringLiteral("127.0.0.1"), record, &m_adb, nullptr);
        again.setPort(port);
        test::waitTask(again.connect());
        QVERIFY(adbd.waitForEvents("signature", 1));
        // The events cover both connections, so a total of one means that the second client did
        // not offer its key again.
        QCOMPARE(adbd.events("key-offered").size(), 1);
        QCOMPARE(adbd.events("signature").last().value("ok").toBool(), true);
        test::waitTask(again.dispose());
    }

    // Another writer replaces the stored key after the client stored its own
    // and before the set approves it: the approval is stored for the key the
    // set was offered only, so the other key is not taken as approved.
    void anApprovalGoesWithItsKey()
    {
        test::ScriptPeer adbd;
        const QString why = startAdbd(adbd, QStringLiteral("approve"));
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        test::waitTask(devices.initDatabase());
        DeviceItem stored;
        stored.id = -1;
        stored.tag = QStringLiteral("Lounge TCL");
        stored.ipaddr = QStringLiteral("127.0.0.1");
        stored.modelid = 10014;
        stored.kvId = QStringLiteral("-14");
        stored.kvIdAlt = stored.displayName = stored.modenamelist = stored.portnamelist = stored.savemodelist = QString();
        stored.data = QStringLiteral("{}");
        stored.layoutData = QString();
        stored.listorder = 0;
        QVERIFY(test::waitTask(devices.insertDevice(stored)));
        // The client gets a copy of its own. Replacing the key in the store's list therefore
        // leaves the key the client holds untouched, which is the situation under test.
        auto record = std::make_shared<DeviceItem>(devices.allDevices.first());
        // These numbers only have to differ from the client's key; nothing is ever signed with
        // them.
        const QMap<QString, QString> other{{"n", "other"}, {"e", "10001"}, {"d", "1"}, {"p", "3"}, {"q", "5"}};
        bool replaced = false;
        // The hook runs on each change of the device list and waits for the first one after which
        // the stored record has a key. That moment lies after the client has saved its key and
        // before the approval is saved.
        const QMetaObject::Connection replacing = connect(&devices.deviceListVersion, &NotifyingInt::changed, this, [&] {
            if (replaced || devices.allDevices.isEmpty() || !RemotePairStore::readAdbKey(devices.allDevices.first()))
                return;
            // Set before storing, because storeRecords() may change the list again and call this
            // same hook.
            replaced = true;
            DeviceItem elsewhere = devices.allDevices.first();
            RemotePairStore::writeAdbKey(elsewhere, other);
            QList<DeviceItem> records{elsewhere};
            devices.storeRecords(records);
        });
        TclAdbClient client(QStringLiteral("127.0.0.1"), record, &m_adb, &devices);
        client.setPort(quint16(adbd.listening().value("port").toInt()));
        test::waitTask(client.connect());
        QVERIFY(client.isConnected());
        // The hook holds references to local variables and must not run again during the checks.
        disconnect(replacing);
        // Shows that the other key really was put in between; without that, the checks below would
        // say nothing about the race.
        QVERIFY(replaced);
        // Reads the list again from the database, so that the checks see what was saved.
        QVERIFY(test::waitTask(devices.getAllDevice()));
        // The other writer's key must survive, and it must not inherit the approval that was given
        // for the client's key.
        QVERIFY(RemotePairStore::readAdbKey(devices.allDevices.first()) == other);
        QVERIFY(!RemotePairStore::readAdbKeyApproved(devices.allDevices.first()));
        test::waitTask(client.dispose());
    }

    void refusedAndCorruptKeys()
    {
        test::ScriptPeer adbd;
        const QString why = startAdbd(adbd, QStringLiteral("deny"));
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        std::shared_ptr<DeviceItem> record = newRecord();
        // A stored key whose numbers do not belong together is replaced.
        RemotePairStore::writeAdbKey(*record, {{"n", "abcd"}, {"e", "10001"}, {"d", "1234"}, {"p", "3"}, {"q", "5"}});
        TclAdbClient client(QStringLiteral("127.0.0.1"), record, &m_adb, nullptr);
        client.setPort(quint16(adbd.listening().value("port").toInt()));
        // A set that refuses the key makes connect() throw, and the text names the address and
        // port and tells the user what to do.
        const QString text = failureOf(client.connect());
        QCOMPARE(text, QStringLiteral("Bad state: ADB connect failed at 127.0.0.1:%1. Enable network debugging and allow "
                                      "this app on the TV.")
                           .arg(adbd.listening().value("port").toInt()));
        QVERIFY(!client.isConnected());
        QVERIFY(!RemotePairStore::readAdbKeyApproved(*record));
        // The stored "abcd" has only four digits. An adb key has 2048 bits, which is 512
        // hexadecimal digits, so a length of 500 or more shows that a new key took its place. It
        // is kept although the set refused it.
        QVERIFY(RemotePairStore::readAdbKey(*record)->value("n").size() >= 500);
    }

    void debianAdbAcceptsTheFake()
    {
        const QString adb = QStandardPaths::findExecutable(QStringLiteral("adb"));
        if (adb.isEmpty())
            QSKIP("adb is not installed (Debian package adb)");
        test::ScriptPeer adbd;
        const QString why = startAdbd(adbd, QStringLiteral("approve"), {{"echo kelzo", "kelzo\n"}});
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        // Its own home and server port: nothing of a user's adb is touched.
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        // Gives a port from 15037 to 17036 that depends on the process id, so that parallel runs
        // rarely meet: id 4321 gives 15037 + 321 = 15358.
        env.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"), QString::number(15037 + (QCoreApplication::applicationPid() % 2000)));
        const QString serial = QStringLiteral("127.0.0.1:%1").arg(adbd.listening().value("port").toInt());
        // Runs adb once with the private environment and waits up to 20 seconds. Both output
        // channels are joined, since adb may write its messages to either.
        const auto run = [&](const QStringList &args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(adb, args);
            p.waitForFinished(20000);
            return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        };
        // adb's connect reports "failed to authenticate" while the set asks its
        // user, and its server offers the public key only after that answer:
        // the shell waits until the set holds the key and the device is online.
        run({"connect", serial});
        QVERIFY(adbd.waitForEvents("key-offered", 1, 20000));
        const QString shell = run({"-s", serial, "wait-for-device", "shell", "echo kelzo"});
        // The first adb call leaves a server running in the background. It is stopped before the
        // checks, because a failing check returns at once, and before the temporary home is
        // removed.
        run({"kill-server"});
        QVERIFY2(shell.contains(QStringLiteral("kelzo")), qPrintable(shell));
        QVERIFY(adbd.waitForEvents("open", 1));
        // adb signs first with a key the set does not know, so that signature fails. Only then
        // does it offer the public key, which is counted once below.
        QCOMPARE(adbd.events("signature").value(0).value("ok").toBool(), false);
        QCOMPARE(adbd.events("key-offered").size(), 1);
        QCOMPARE(adbd.events("open").value(0).value("destination").toString(), QStringLiteral("shell:echo kelzo"));
    }
};

QTEST_GUILESS_MAIN(TestTclAdbPeer)
#include "tst_tcl_adb_peer.moc"
