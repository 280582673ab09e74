// The result screens against real peers inside this test's own network
// namespace: a scripted KV-735 switch on port 80 of loopback that answers
// the save to boot with 500, and a card of this namespace holding
// 192.168.1.50, which the cabling guide finds on the kv681 bench subnet.
#include "core/tools/provisioning/switch/switch_session.h"
#include "peers/provisioning/fake_kv735_switch.h"
#include "platform/linux_services.h"
#include "support/packet_capture.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/commit_step.h"
#include "ui/tools/provisioning/results/manual_provisioning_guide_card.h"
#include "ui/tools/provisioning/results_fixture.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::runTool;
using test::WizardPageFixture;

namespace {

// Makes a veth pair with the ip tool and starts the scripted switch once for the whole class: the
// save test needs the switch, the guide test needs the address on the card. The save test loads a
// finished job straight into the wizard, clicks through the confirmation and then compares the
// message shown, the requests the switch received and the job's saved flag. cleanupTestCase takes
// both peers down again.
const QString kUser = QStringLiteral("admin");
// Given to the switch and to the job alike, and distinctive enough that finding it in the message
// bar can only mean the password was shown.
const QString kSecret = QStringLiteral("Canary-8172:pw");
const QString kCard = QStringLiteral("kzg0");

// Has what the commit step needs before it lets the user save: a verified unit and
// verificationPassed. dryRun must stay false, since a preview job only simulates the save and the
// switch would never be asked.
ProvisionJob verifiedKv735Job()
{
    ProvisionJob job(QStringLiteral("81"), SwitchModel::kv735, EndpointProductLine::kv687);
    job.portIsolationMode = PortIsolationMode::switchAutomated;
    job.usePortPlanTemplate = true;
    job.switchIp = QStringLiteral("127.0.0.1");
    job.switchUsername = kUser;
    job.switchPassword = kSecret;
    job.portCount = 6;
    job.criticalPorts = {5, 6};
    job.portPlan = PortPlan::defaultPortPlan(6);
    job.dryRun = false;
    DeviceRegistryEntry e = test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::verified, "192.168.168.100");
    e.endpointModel = EndpointModel::kv604;
    e.assignedMac = QStringLiteral("00:1c:2d:00:00:01");
    job.registry = {e};
    job.verificationPassed = true;
    return job;
}

} // namespace

class TestProvisioningWizardResultsNetnsPeer : public QObject
{
    Q_OBJECT

    test::FakeKv735Switch m_switch;
    // Set once all the ip steps have succeeded. Qt runs cleanupTestCase after a skipped
    // initTestCase too, and then there is no card to delete.
    bool m_card = false;

private Q_SLOTS:
    void initTestCase()
    {
        applyTheme(*qApp);
        for (const char *tool : {"ip", "python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, python3)").arg(QLatin1String(tool))));
        // Checked before the first ip command, because the steps below would otherwise change the
        // network of the machine itself.
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The order matters: the first step creates both ends, and the others need them to exist.
        // Both ends must be up before the link has a carrier.
        const QList<QStringList> steps{
            {"link", "add", kCard, "type", "veth", "peer", "name", "kzg1"},
            {"addr", "add", "192.168.1.50/24", "dev", kCard},
            {"link", "set", kCard, "up"},
            {"link", "set", "kzg1", "up"},
        };
        for (const QStringList &step : steps) {
            const test::ToolRun r = runTool(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.err));
        }
        m_card = true;
        QVERIFY(m_switch.start(kUser, kSecret));
        // The job names the switch by address alone, so the test counts on the server having the
        // standard HTTP port.
        QCOMPARE(m_switch.port(), quint16(80));
    }

    void cleanupTestCase()
    {
        m_switch.stop();
        // Deleting one end of a veth pair removes the other, so kzg1 needs no step of its own.
        if (m_card)
            runTool(QStringLiteral("ip"), {"link", "del", kCard});
    }

    void saveToBootAnswered500()
    {
        WizardPageFixture f;
        test::RecordingEndpoints units;
        ProvisioningRunGuard guard;
        AvBulkProvisionServices s = test::resultServices(f, units, guard);
        // Replaces the switch factory from resultServices, so that the save leaves through HTTP
        // and reaches m_switch.
        s.switchApis = SwitchSession::defaultFactory(f.context().http());
        auto page = f.page(QSize(800, 600), std::move(s));
        QVERIFY(test::wizardReady(page.get()));
        WizardPageFixture::setJob(page->controller(), verifiedKv735Job());
        page->controller().goToStep(5);
        QVERIFY(test::wizardShows(page.get(), 5));
        auto *step = qobject_cast<CommitStep *>(page->stepWidget());
        QVERIFY(step);
        m_switch.forceStatus(500, QStringLiteral("enCurrentCfgFile.do"), QStringLiteral("internal error"));
        QTest::mouseClick(step->saveButton(), Qt::LeftButton);
        ConfirmationDialog *ask = nullptr;
        QTRY_VERIFY((ask = page->findChild<ConfirmationDialog *>()) != nullptr && ask->isVisible());
        ask->findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
        // The real request gets 20 seconds here instead of the 5 that QTRY_VERIFY allows by
        // default.
        QTRY_VERIFY_WITH_TIMEOUT(test::messageBarText(step).startsWith(QStringLiteral("Switch configuration not saved: ")),
                                 20000);
        const QString shown = test::messageBarText(step);
        QVERIFY2(shown.contains(QStringLiteral("500")), qPrintable(shown));
        QVERIFY(!shown.contains(kSecret));
        bool asked = false;
        // Proves that the 500 answered a request that was really sent, and that the save was not
        // refused beforehand.
        for (const Json &r : m_switch.requests())
            asked = asked || jsonText(r, "raw").contains(QStringLiteral("enCurrentCfgFile.do"));
        QVERIFY(asked);
        QVERIFY(!page->controller().job().savedToBoot);
        QTRY_VERIFY(step->saveButton()->isEnabled());
        QVERIFY(step->deferButton()->isEnabled());
        m_switch.forceStatus(0);
    }

    void guideFindsThisComputer_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("bullet");
        QTest::newRow("kv681 on 192.168.1.") << int(EndpointProductLine::kv681) << "PC on 192.168.1.0/24 (192.168.1.50 detected)";
        QTest::newRow("kv687 on 192.168.168.") << int(EndpointProductLine::kv687)
                                               << QString::fromUtf8("PC on 192.168.168.0/24 (not detected — set a static IP here)");
    }
    void guideFindsThisComputer()
    {
        QFETCH(int, line);
        QFETCH(QString, bullet);
        // Declared before the card, whose lookup holds a pointer to it: locals are destroyed in
        // reverse order, so it outlives the card.
        LinuxNetworkInfo network;
        ManualProvisioningGuideCard card(test::guideBeforeRun(EndpointProductLine(line)), ManualProvisioningGuideCard::localLookup(&network));
        // The lookup finishes after the constructor returns; reading the bullets sooner could
        // catch the text from before the result.
        QTRY_VERIFY(card.localIpChecked() && !card.localIpLoading());
        QCOMPARE(card.bulletTexts().first(), bullet);
    }
};

QTEST_MAIN(TestProvisioningWizardResultsNetnsPeer)
#include "tst_provisioning_wizard_results_netns_peer.moc"
