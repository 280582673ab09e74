// The review step on its own, over a host that stands in for the wizard: the
// cursor over the run's ports and the isolation focus it moves, when the
// watch may open, and the watch's switch calls, including a port that will
// not open.
#include "lone_step_host.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;

namespace {

// Turns one word of a data row into a cursor call; for a jump, the five characters of the prefix
// are dropped and the rest is the port. QFAIL marks the test as failed but returns from this
// helper only, so the caller's loop goes on.
void moveLoneReviewCursor(ReviewStepController &review, const QString &move)
{
    if (move == QLatin1String("next"))
        review.nextReviewPort();
    else if (move == QLatin1String("previous"))
        review.previousReviewPort();
    else if (move.startsWith(QLatin1String("jump ")))
        review.jumpReviewPort(move.mid(5).toInt());
    else
        QFAIL(qPrintable(QStringLiteral("unknown move ") + move));
}

} // namespace

class TestProvisioningWizardReview : public QObject
{
    Q_OBJECT
private:
    // Made anew before each data row and dropped after it. The host of a test is a local that
    // refers to the fixture, so it is gone before cleanup() resets it.
    std::unique_ptr<test::WizardFixture> m_fixture;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::WizardFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void cursorWalksTheRunsPorts_data()
    {
        QTest::addColumn<QList<int>>("done");
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("canNext");
        // Ports 1 to 4 belong to the run. With port 1 done, the cursor starts at 2.
        QTest::newRow("starts at the first port not done") << QList<int>{1} << QStringList{} << 2 << true;
        QTest::newRow("every port done: starts at the first") << QList<int>{1, 2, 3, 4} << QStringList{} << 1 << true;
        // From port 1, three moves reach port 4 and the fourth does nothing, so there is no wrap
        // to the first port.
        QTest::newRow("next stops at the last port") << QList<int>{} << QStringList{"next", "next", "next", "next"} << 4
                                                     << false;
        // The start is port 2, because 1 is done. The first move reaches port 1 even so, and the
        // second stays there.
        QTest::newRow("previous stops at the first port") << QList<int>{1} << QStringList{"previous", "previous"} << 1
                                                          << true;
        QTest::newRow("a jump lands on a port of the run") << QList<int>{} << QStringList{"jump 3"} << 3 << true;
        QTest::newRow("a jump to an uplink stays") << QList<int>{} << QStringList{"jump 5"} << 1 << true;
    }
    void cursorWalksTheRunsPorts()
    {
        QFETCH(QList<int>, done);
        QFETCH(QStringList, moves);
        QFETCH(int, port);
        QFETCH(bool, canNext);
        ProvisionJob job = test::loneStepJob(QStringLiteral("71"));
        // The outcomes are recorded before the host takes the job, because entering the review
        // picks the starting port from them.
        for (int p : std::as_const(done))
            job.recordPortLedgerOutcome(p, PortLedgerStatus::provisioned);
        test::LoneStepHost host(*m_fixture, job);
        ReviewStepController &review = host.reviewStep();
        QSignalSpy changed(&review, &WizardStepController::changed);
        review.enterPortReviewMode();
        QVERIFY(review.portReviewMode());
        for (const QString &move : std::as_const(moves))
            moveLoneReviewCursor(review, move);
        QCOMPARE(review.portReviewEntry()->port, port);
        QCOMPARE(review.canNextReviewPort(), canNext);
        // The cursor moves the isolation controls' focus with it, and nothing else of the wizard.
        QCOMPARE(host.isolationStep().isolationFocusPort(), std::optional<int>(port));
        // The names come in the order the steps were made: the review was asked for, and the
        // isolation step followed when the cursor moved its focus. Another name here would mean
        // that the review reaches into a further step.
        QCOMPARE(host.madeSteps, (QStringList{"review", "isolation"}));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(host.job().registry.size(), 0);

        review.exitPortReviewMode();
        QVERIFY(!review.portReviewMode());
        // The cursor's moves belong to review mode, so leaving it turns them off even where a next
        // port exists.
        QVERIFY(!review.canNextReviewPort());
    }

    void watchOpensOnlyInReview_data()
    {
        QTest::addColumn<bool>("inReview");
        QTest::addColumn<bool>("running");
        // The isolation mode travels as an int and is cast back when the job is built.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("canOpen");
        const int automated = int(PortIsolationMode::switchAutomated);
        QTest::newRow("in review") << true << false << automated << false << true;
        QTest::newRow("in review, preview") << true << false << automated << true << true;
        QTest::newRow("not in review") << false << false << automated << false << false;
        // A run in progress blocks the watch even in review mode, because both would drive the
        // same switch ports.
        QTest::newRow("while a run holds the job") << true << true << automated << false << false;
        QTest::newRow("manual cabling") << true << false << int(PortIsolationMode::manualPhysical) << false << false;
    }
    void watchOpensOnlyInReview()
    {
        QFETCH(bool, inReview);
        QFETCH(bool, running);
        QFETCH(int, mode);
        QFETCH(bool, preview);
        QFETCH(bool, canOpen);
        ProvisionJob job = test::loneStepJob(QStringLiteral("71"));
        job.portIsolationMode = PortIsolationMode(mode);
        job.dryRun = preview;
        test::LoneStepHost host(*m_fixture, job);
        ReviewStepController &review = host.reviewStep();
        if (inReview)
            review.enterPortReviewMode();
        // Set only after the review has been entered, so the row tests the opening of the watch
        // and not the entering of the review.
        host.running = running;
        QCOMPARE(review.canOpenReviewPortWatch(), canOpen);
        if (!canOpen)
            return;
        waitTask(review.openReviewPortWatch());
        // Nothing is recorded in the ledger, so the cursor, and with it the watch, starts at port
        // 1.
        QCOMPARE(review.reviewWatchPort(), std::optional<int>(1));
        // An open watch can only be closed; opening it a second time is refused until then.
        QVERIFY(!review.canOpenReviewPortWatch());
        QVERIFY(review.canCloseReviewPortWatch());
        // A preview's watch sends nothing to the switch.
        QCOMPARE(m_fixture->switchFake().calls.isEmpty(), preview);
        waitTask(review.closeReviewPortWatch());
        QVERIFY(!review.reviewWatchPort());
        QVERIFY(!host.isolationStep().hasIsolationSession());
    }

    void watchIsolatesTheOthersAndOpensTheReviewedPort_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reviewedStatus");
        QTest::newRow("opens") << QString() << QStringList{"connect 10.0.0.9", "disablePorts 1,2,3,4", "enablePort 2"}
                               << "Watching " << int(PortIsolationUiStatus::open);
        // The prefix matches the single call for port 2 but not enablePorts 1,2,3,4, so the
        // restore goes through. The refused call is missing from the expected list, since the fake
        // lists only calls it accepted.
        QTest::newRow("the port will not open: the others go back")
            << "enablePort 2" << QStringList{"connect 10.0.0.9", "disablePorts 1,2,3,4", "enablePorts 1,2,3,4"}
            << "Could not open port 2: " << int(PortIsolationUiStatus::open);
        // The shorter prefix matches the single call and the restore alike. Nothing puts the ports
        // back, so their status is unknown and not open.
        QTest::newRow("nor do the others: they may still be isolated")
            << "enable" << QStringList{"connect 10.0.0.9", "disablePorts 1,2,3,4"} << "Could not open port 2: "
            << int(PortIsolationUiStatus::unknown);
    }
    void watchIsolatesTheOthersAndOpensTheReviewedPort()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        QFETCH(int, reviewedStatus);
        ProvisionJob job = test::loneStepJob(QStringLiteral("71"));
        // Port 1 is done, which puts the cursor on port 2, the port that the rows name.
        job.recordPortLedgerOutcome(1, PortLedgerStatus::provisioned);
        test::LoneStepHost host(*m_fixture, job);
        ReviewStepController &review = host.reviewStep();
        review.enterPortReviewMode();
        QCOMPARE(review.portReviewEntry()->port, 2);
        // The hook answers each call line with an error text, or with an empty text to let it
        // pass. It stays unset in the row where all goes well.
        if (!failing.isEmpty())
            m_fixture->switchFake().failWith = [failing](const QString &line) {
                return line.startsWith(failing) ? QStringLiteral("refused") : QString();
            };
        waitTask(review.openReviewPortWatch());
        // The order matters: all four ports are isolated first, the reviewed one too, and only
        // then is port 2 opened, so at no time is another working port open beside it.
        QCOMPARE(m_fixture->switchFake().calls, calls);
        QVERIFY2(review.reviewWatchMessage()->startsWith(message), qPrintable(*review.reviewWatchMessage()));
        QVERIFY(!review.reviewWatchBusy());
        QCOMPARE(review.reviewWatchPort().has_value(), failing.isEmpty());
        QCOMPARE(int(host.isolationStep().isolationStatusFor(2)), reviewedStatus);
        if (failing.isEmpty()) {
            QCOMPARE(host.isolationStep().isolationStatusFor(1), PortIsolationUiStatus::isolated);
            // This stays true with the reviewed port open: it tells that the isolation is in force
            // and has to be undone.
            QVERIFY(host.isolationStep().workingPortsIsolated());
        } else {
            QVERIFY(!host.isolationStep().workingPortsIsolated());
            QVERIFY(test::jobLogged(host.job(), QStringLiteral("Review watch open failed on port 2: refused")));
        }

        m_fixture->switchFake().failWith = nullptr;
        // Marks where the close begins, so only its own calls are compared.
        const qsizetype before = m_fixture->switchFake().calls.size();
        waitTask(review.closeReviewPortWatch());
        // The close sends the restore and the disconnect in each row, after a failed opening too,
        // because the session outlives the failure.
        QCOMPARE(m_fixture->switchFake().calls.mid(before), (QStringList{"enablePorts 1,2,3,4", "disconnect"}));
        QVERIFY(!host.isolationStep().hasIsolationSession());
        QVERIFY(!host.isolationStep().workingPortsIsolated());
        QCOMPARE(host.isolationStep().isolationStatusFor(2), PortIsolationUiStatus::open);
        // The watch only shows: it provisions nothing.
        QVERIFY(host.job().registry.isEmpty());
        QCOMPARE(host.orchestratorsMade, 0);
    }
};

// As in the journeys test, a core application is enough, and the moc output follows because of the
// class in this source file.
QTEST_GUILESS_MAIN(TestProvisioningWizardReview)
#include "tst_provisioning_wizard_review.moc"
