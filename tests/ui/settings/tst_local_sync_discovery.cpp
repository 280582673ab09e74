// Discovery through the pages: this process's sync page, in the test's own
// network namespace, finds a second instance that receives from its sync
// page in another namespace joined by a veth pair, fills the recipient from
// the list with a tap and sends; the receiver confirms. The receiving
// instance is this program started again with kReceiverArg inside the other
// namespace; it answers on its standard output.
#include "core/sync/sync_receive_server.h"
#include "support/test_env.h"
#include "ui/home/home_fixture.h"
#include "ui/settings/local_sync_confirm_dialog.h"
#include "ui/settings/local_sync_page.h"

#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

using namespace kelzo;

namespace {

// The contract between the two processes: the test passes it as the first argument, and main()
// compares argv[1] with it to choose the role.
constexpr char kReceiverArg[] = "--local-sync-receiver";
// Upper limit of each single wait, not a fixed delay; a wait ends as soon as its condition holds.
constexpr int kWait_ms = 20000;

// Runs the ip tool to its end and returns its exit code. A tool that does not start, takes over 10
// seconds or crashes gives -1, so callers need one test, != 0, for every failure.
int ip(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(10000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void say(const QByteArray &line)
{
    // Standard output is a pipe here and therefore buffered; without the flush the line could stay
    // in this process while the test waits for it.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The receiving instance: its page receives; each incoming sync is applied,
// then its device tags are reported. Ends when its input closes.
int runReceiver(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::HomeFixture fixture;
    // One device of its own, so that the list reported later shows whether the sync kept what was
    // there.
    fixture.store({test::homeRecord(7, "Wall", "719", 719, 0, "10.0.0.9")});
    if (!fixture.showHome())
        return 2;
    auto *page = qobject_cast<LocalSyncPage *>(fixture.navigator()->pushNamed(QStringLiteral("/LocalSyncPage")));
    // The exit codes 2, 3 and 4 tell which step failed: the home window, the sync page, or the
    // start of receiving.
    if (!page || !QTest::qWaitFor([page] { return !page->ipLoading(); }, kWait_ms))
        return 3;
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("receiveToggle")), Qt::LeftButton);
    if (!QTest::qWaitFor([page] { return page->receiving(); }, kWait_ms))
        return 4;
    // Sent after receiving() has become true, so a test that has read the token can also rely on
    // the server listening.
    say("TOKEN " + fixture.context().syncReceiver().token().value_or(QString()).toUtf8());
    QObject::connect(page, &LocalSyncPage::messageShown, page, [&fixture](const QString &text) {
        if (!text.startsWith(QLatin1String("Sync applied")))
            return;
        QStringList tags;
        for (const DeviceItem &d : fixture.devices().allDevices)
            tags << d.tag.get();
        // Sorted, so the reported line does not depend on the order of the device list.
        tags.sort();
        say("TAGS " + tags.join(QLatin1Char(',')).toUtf8());
    });
    // Stands in for the user: every 100 ms it looks for a visible confirm dialog and presses
    // Apply. The dialog is made when a request arrives, so there is nothing to connect to
    // beforehand.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, page, [page] {
        auto *dialog = page->window()->findChild<LocalSyncConfirmDialog *>();
        if (dialog && dialog->isVisible())
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("applyButton")), Qt::LeftButton);
    });
    answer.start(100);
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        // A closed pipe reads as 0 and an error as -1; both end the event loop. The pipe also
        // closes when the test process dies, so this instance does not outlive it. Bytes that do
        // arrive are dropped.
        if (::read(fileno(stdin), buffer, sizeof buffer) <= 0)
            QCoreApplication::quit();
    });
    return app.exec();
}

} // namespace

// initTestCase() builds the network, the one test runs both instances across it, and
// cleanupTestCase() takes it down. The processes share no memory: the token and the final tags
// come back as "TOKEN ..." and "TAGS ..." lines, and closing the child's input tells it to end.
class TestLocalSyncDiscovery : public QObject
{
    Q_OBJECT

    QString m_ns;
    QString m_link;
    // True once the namespace exists. A later setup step may still skip the test, and cleanup must
    // then remove what was made.
    bool m_made = false;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            QSKIP("needs the ip tool (iproute2)");
        // The process id keeps runs at the same time apart. Linux allows 15 characters for an
        // interface name: "kzla" and a seven-digit id make 11.
        const QString tag = QString::number(QCoreApplication::applicationPid());
        m_ns = "kzls-b-" + tag;
        m_link = "kzla" + tag;
        const QString peer = "kzlb" + tag;
        if (ip({"netns", "add", m_ns}) != 0)
            QSKIP("cannot make network namespaces here (ctest runs this test in a user namespace of its own)");
        m_made = true;
        // The order matters: the peer must exist before it moves, and it gets its address after
        // the move because changing namespace drops addresses. The default routes come last, since
        // they need links that are up.
        const QList<QStringList> steps{
            {"link", "add", m_link, "type", "veth", "peer", "name", peer},
            {"link", "set", peer, "netns", m_ns},
            {"addr", "add", "10.78.0.1/24", "dev", m_link},
            {"-n", m_ns, "addr", "add", "10.78.0.2/24", "dev", peer},
            {"-n", m_ns, "link", "set", "lo", "up"},
            {"link", "set", m_link, "up"},
            {"-n", m_ns, "link", "set", peer, "up"},
            {"route", "add", "default", "dev", m_link},
            {"-n", m_ns, "route", "add", "default", "dev", peer},
        };
        for (const QStringList &step : steps) {
            if (ip(step) != 0)
                QSKIP(qPrintable("cannot set up the namespaces: ip " + step.join(' ')));
        }
    }
    void cleanupTestCase()
    {
        if (!m_made)
            return;
        // Deleting one end of a veth pair removes the other too, so the peer needs no step of its
        // own.
        ip({"link", "del", m_link});
        ip({"netns", "del", m_ns});
    }

    void findsTheReceiverAndSendsToIt()
    {
        QProcess receiver;
        // The child's error output joins the test's own, while its standard output stays a
        // separate channel for the lines read below.
        receiver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        receiver.start(QStringLiteral("ip"), {"netns", "exec", m_ns, QCoreApplication::applicationFilePath(),
                                              QString::fromLatin1(kReceiverArg)});
        // Waits for a line with this prefix and returns the rest: "TOKEN abc" gives "abc". Other
        // lines read on the way are dropped, so calls must follow the order in which the child
        // writes. The result is empty when the child ends or the time runs out.
        const auto line = [&receiver](const QByteArray &prefix) {
            QByteArray found;
            (void)QTest::qWaitFor(
                [&] {
                    while (receiver.canReadLine()) {
                        const QByteArray l = receiver.readLine().trimmed();
                        if (l.startsWith(prefix))
                            found = l.mid(prefix.size());
                    }
                    return !found.isEmpty() || receiver.state() == QProcess::NotRunning;
                },
                kWait_ms);
            return QString::fromUtf8(found);
        };
        const QString token = line("TOKEN ");
        QVERIFY2(!token.isEmpty(), "the receiving instance did not start receiving");

        test::HomeFixture fixture;
        fixture.store({test::homeRecord(1, "Rack", "719", 719, 0, "10.0.0.1"),
                       test::homeRecord(2, "Desk", "719", 719, 1, "10.0.0.2")});
        QVERIFY(fixture.showHome());
        auto *page = qobject_cast<LocalSyncPage *>(fixture.navigator()->pushNamed(QStringLiteral("/LocalSyncPage")));
        QVERIFY(page);
        QSignalSpy messages(page, &LocalSyncPage::messageShown);
        auto *list = page->findChild<QListWidget *>(QStringLiteral("recipientList"));
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, kWait_ms);
        // The receiver did not change its port field, so 8081 is the port its page starts with.
        QCOMPARE(page->recipients().first().toString(), QStringLiteral("10.78.0.2:8081"));
        test::saveScreenshot(fixture.window(), QStringLiteral("local_sync_recipient_found"));

        // A list view takes mouse events on its viewport, and visualItemRect() gives its result in
        // the viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("recipientIpField"))->text(), QStringLiteral("10.78.0.2"));
        QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("portField"))->text(), QStringLiteral("8081"));
        // The tap filled in address and port; the token has to be typed, here from the child's
        // TOKEN line.
        QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("tokenField")), token);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("sendButton")), Qt::LeftButton);
        // Searches every message since the page opened, so others shown before or after do not
        // matter.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(messages.cbegin(), messages.cend(),
                        [](const QList<QVariant> &m) { return m.at(0).toString() == QStringLiteral("Config applied on 10.78.0.2: 2 devices added."); }),
            kWait_ms);
        // Rack and Desk came over and Wall stayed, as read from the receiver's own device list.
        QCOMPARE(line("TAGS "), QStringLiteral("Desk,Rack,Wall"));
        test::saveScreenshot(fixture.window(), QStringLiteral("local_sync_sent_to_recipient"));

        // The end of input makes the child quit by itself; kill() is for one that has not ended
        // after 10 seconds.
        receiver.closeWriteChannel();
        if (!receiver.waitForFinished(10000))
            receiver.kill();
    }
};

// Written out because one program plays two roles. The role is chosen before a QApplication is
// made: runReceiver() creates its own, and a process may hold just one.
int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], kReceiverArg) == 0)
        return runReceiver(argc, argv);
    QApplication app(argc, argv);
    TestLocalSyncDiscovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_local_sync_discovery.moc"
