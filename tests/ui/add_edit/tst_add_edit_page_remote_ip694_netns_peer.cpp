// The IP694 decoder setup of the remote page against a scripted unit, inside
// this test's own network namespace (never onto a real network): a veth pair
// leads to a second namespace where the unit owns 192.168.0.200 and .201.
// Finding it, filling the form from its row, enabling streaming and reset &
// reclaim, each with the notice the user reads.
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/kv751/scene_persistence.h"
#include "platform/linux_services.h"
#include "support/packet_capture.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/devices/add_edit/add_edit_page_remote.h"
#include "ui/devices/kv751/decoder_add_section.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace kelzo;
using test::type;

namespace {

// Name and address of this side's end of the veth pair. kLocal and kTarget share one /24, so the
// unit is reached directly and no route is needed. kLocal is also the data value by which the card
// is looked up in the page's card list.
const QString kCard = QStringLiteral("eth694");
const QString kLocal = QStringLiteral("192.168.0.10");
const QString kTarget = QStringLiteral("192.168.0.201");

// Answers the page's confirmation with its confirm button.
bool confirmIp694Question(QWidget *window, const QString &title)
{
    // Found anew on each poll, because the dialog may not exist yet when the caller has just
    // triggered the action. The capture by reference keeps the found pointer for the checks after
    // the wait.
    QDialog *dialog = nullptr;
    if (!QTest::qWaitFor([&] {
            dialog = window->findChild<QDialog *>(QStringLiteral("ip694ConfirmDialog"));
            return dialog && dialog->isVisible();
        }))
        return false;
    // A different title leaves the question open and unanswered, so the wrong action is never
    // confirmed.
    if (dialog->findChild<QLabel *>(QStringLiteral("confirmTitle"))->text() != title)
        return false;
    dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
    return true;
}

} // namespace

// The single test slot is one long scenario on one page: each stage uses the form and the unit as
// the stage before left them, so the order matters.
class TestAddEditPageRemoteIp694NetnsPeer : public QObject
{
    Q_OBJECT

    QString m_unitNs;
    // Set only once the namespace exists. Qt Test runs cleanupTestCase even after a failed or
    // skipped initTestCase, which must then not delete a namespace that was never made.
    bool m_made = false;
    QProcess m_unit;

private Q_SLOTS:
    void initTestCase()
    {
        // A missing tool fails the test, while a missing namespace below only skips it.
        for (const char *tool : {"ip", "ping"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, iputils-ping)").arg(QLatin1String(tool))));
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The process id keeps the names of test processes running side by side apart.
        m_unitNs = QStringLiteral("kzr694_") + QString::number(QCoreApplication::applicationPid());
        QCOMPARE(test::runTool(QStringLiteral("ip"), {"netns", "add", m_unitNs}).code, 0);
        m_made = true;
        // The order counts: the pair must exist before its peer can move, and the peer gets its
        // addresses only after the move, since changing namespace drops them. Steps starting with
        // -n act inside the unit's namespace.
        const QList<QStringList> steps{
            {"link", "add", kCard, "type", "veth", "peer", "name", "u694"},
            {"link", "set", "u694", "netns", m_unitNs},
            {"addr", "add", kLocal + "/24", "dev", kCard},
            {"link", "set", kCard, "up"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.200/24", "dev", "u694"},
            {"-n", m_unitNs, "addr", "add", kTarget + "/24", "dev", "u694"},
            {"-n", m_unitNs, "addr", "add", "192.168.0.202/24", "dev", "u694"},
            {"-n", m_unitNs, "link", "set", "u694", "up"},
            {"-n", m_unitNs, "link", "set", "lo", "up"},
        };
        for (const QStringList &step : steps) {
            const test::ToolRun r = test::runTool(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.err));
        }
        const QString script = qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral("."))
                               + "/tests/peers/ip694/fake_ip694_unit.py";
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        // "ip netns exec" replaces itself with the command it runs, so the pipes and kill() of
        // m_unit reach the script itself.
        m_unit.start(QStringLiteral("ip"), {"netns", "exec", m_unitNs, python, script});
        QVERIFY(m_unit.waitForReadyRead(10000));
        QCOMPARE(m_unit.readLine().trimmed(), QByteArray("ready"));
    }

    void cleanupTestCase()
    {
        // The unit goes before its namespace: a process still inside would keep the namespace
        // alive after its name is deleted. Closing its input gives it 3 seconds to end by itself
        // before it is killed.
        if (m_unit.state() != QProcess::NotRunning) {
            m_unit.closeWriteChannel();
            if (!m_unit.waitForFinished(3000))
                m_unit.kill();
            m_unit.waitForFinished(2000);
        }
        if (m_made)
            test::runTool(QStringLiteral("ip"), {"netns", "del", m_unitNs});
    }

    void findsEnablesStreamingAndReclaims()
    {
        test::AddEditFixture f;
        f.context().platform().registerService<NetworkInfo>(QStringLiteral("network_info"),
                                                            std::make_shared<LinuxNetworkInfo>());
        QVERIFY(f.showHome());
        auto *page = f.open<AddEditPageRemote>("-18", "add");
        QVERIFY(page);
        auto *section = qobject_cast<kv751::DecoderAddSection *>(page->kindSection());
        QVERIFY(section);

        // Find: the decoder channel of the unit at the factory address.
        section->openButton()->click();
        QTRY_VERIFY(section->nicBox()->isVisibleTo(page));
        // The scan must be seen running first; otherwise the wait for its end could pass before it
        // has begun.
        QTRY_VERIFY(page->scanning());
        QVERIFY(!section->reclaimAction()->isEnabled());
        QVERIFY(!section->streamAction()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!page->scanning(), 30000);
        QCOMPARE(page->findError(), QString());
        // findData gives -1 for a missing entry and 0 for the first, so the card must be listed,
        // and after the first entry.
        QVERIFY(section->nicBox()->findData(kLocal) > 0);
        QWidget *row = nullptr;
        for (QWidget *candidate : page->hostRows())
            if (candidate->property("hostIp").toString() == QLatin1String("192.168.0.200"))
                row = candidate;
        QVERIFY2(row, qPrintable(page->findError()));
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            f.window()->resize(size);
            test::saveScreenshot(f.window(), QStringLiteral("remote_page_ip694_found_%1").arg(size.width()));
        }
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(page->ipField()->text(), QStringLiteral("192.168.0.200"));
        QVERIFY(page->channelField()->text().startsWith(QStringLiteral("aa-bb-cc-dd-ee-ff")));
        type(page->nameField(), "Lobby");

        // The card the unit is reached through.
        section->nicBox()->setCurrentIndex(section->nicBox()->findData(kLocal));
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // the test emits it by hand.
        Q_EMIT section->nicBox()->activated(section->nicBox()->currentIndex());
        const LinuxNetworkInfo network;
        // Each poll loads the preference afresh from the settings, so this checks what was stored
        // and not merely what the box shows.
        QTRY_COMPARE(test::waitTask(ip694::DiscoveryBindPreference(f.settings(), &network).load()).value_or(QString()),
                     kLocal);

        // An address of the right shape that is no address is refused.
        type(page->ipField(), "999.1.1.1");
        // Four dotted numbers, but 999 is above 255. The dialog is looked for only after the
        // notice has appeared, when the refusal is already settled.
        section->reclaimAction()->trigger();
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Enter a valid decoder IP first."));
        QVERIFY(!page->window()->findChild<QDialog *>(QStringLiteral("ip694ConfirmDialog")));

        type(page->ipField(), "192.168.0.200");
        section->streamAction()->trigger();
        QVERIFY(confirmIp694Question(f.window(), QStringLiteral("Enable streaming?")));
        // As with the scan, busy is awaited first as true, then as false. The checks between run
        // without retry, so the other actions must already be disabled once busy is seen.
        QTRY_VERIFY(section->busy());
        QVERIFY(!section->reclaimAction()->isEnabled());
        QVERIFY(!section->findButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!section->busy(), 40000);
        // Only the start and end of the notice are fixed; the text between them is left open.
        QVERIFY2(f.pageMessage(page).startsWith(QStringLiteral("Streaming ready")), qPrintable(f.pageMessage(page)));
        QVERIFY(f.pageMessage(page).endsWith(QStringLiteral(". Open the device and Apply.")));

        // The unit's namespace has held this address since initTestCase, so nothing needs to be
        // reconfigured for the notice to name it.
        type(page->ipField(), kTarget);
        section->reclaimAction()->trigger();
        QVERIFY(confirmIp694Question(f.window(), QStringLiteral("Reset & reclaim?")));
        QTRY_VERIFY(section->busy());
        QCOMPARE(section->reclaimAction()->text(), QStringLiteral("Resetting…"));
        QVERIFY(!section->streamAction()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!section->busy(), 60000);
        QVERIFY2(f.pageMessage(page).startsWith(QStringLiteral("Ready at ") + kTarget), qPrintable(f.pageMessage(page)));
        test::saveScreenshot(f.window(), QStringLiteral("remote_page_ip694_reclaimed"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here for the
// meta-object to be defined.
QTEST_MAIN(TestAddEditPageRemoteIp694NetnsPeer)
#include "tst_add_edit_page_remote_ip694_netns_peer.moc"
