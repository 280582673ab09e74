// A job as an earlier build of the wizard saved it, kept as a file: its setup,
// its port plan and a finished run on a switch that isolates its ports. It
// loads, asks to resume, and resumes at verification with the run's results
// under review.
#include "wizard_test_access.h"

#include "core/data/app_data.h"
#include "support/test_env.h"

#include <QFile>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;

namespace {

QString savedJobFixturePath(const QString &name)
{
    return test::TestRoot::sourceDir() + QStringLiteral("/tests/core/tools/provisioning/saved_jobs/") + name;
}

QString savedJobFixtureText(const QString &name)
{
    QFile file(savedJobFixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestProvisioningWizardSavedJob : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WizardFixture> m_fixture;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::WizardFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The stored text is read as it stands and written back the same.
    void savedJobKeepsItsStoredForm()
    {
        const QString stored = savedJobFixtureText(QStringLiteral("switch_run_done.json"));
        QVERIFY(!stored.isEmpty());
        waitTask(m_fixture->settings().set(JobRegistry::kKey, stored));
        const std::optional<ProvisionJob> loaded = waitTask(m_fixture->registry().loadJob());
        QVERIFY(loaded);
        waitTask(m_fixture->registry().saveJob(std::make_shared<ProvisionJob>(*loaded)));
        QCOMPARE(m_fixture->settings().getNow(JobRegistry::kKey), std::optional<QString>(stored));
    }

    void savedJobResumesAtVerification()
    {
        waitTask(m_fixture->settings().set(JobRegistry::kKey, savedJobFixtureText(QStringLiteral("switch_run_done.json"))));
        auto controller = m_fixture->ready();
        AvBulkProvisionController *c = controller.get();
        QVERIFY(c->resumePending());
        QCOMPARE(AvBulkProvisionController::resumeSummary(c->job()),
                 QStringLiteral("Switch 10.0.0.9 \u00b7 2/2 ports done \u00b7 2 devices \u00b7 Strict mode"));
        QCOMPARE(c->job().switchModel, std::optional<SwitchModel>(SwitchModel::kv735));
        QCOMPARE(c->job().portPlan.first().installerLabel, std::optional<QString>(QStringLiteral("Stage left")));
        QCOMPARE(PortPlan::isolationPortsForJob(c->job().criticalPorts, c->job().portCount), (QList<int>{1, 2}));
        QCOMPARE(c->run().completedCount(), 2);

        c->confirmResume();
        QVERIFY(!c->resumePending());
        QCOMPARE(c->step(), 4);
        QVERIFY(c->review().portReviewMode());
        QCOMPARE(c->isolation().isolationFocusPort(), std::optional<int>(1));
        QCOMPARE(c->review().portReviewLedger()->assignedIp, std::optional<QString>(QStringLiteral("10.8.0.10")));
        QCOMPARE(c->run().provisionResultsSummary(), QStringLiteral("1 encoder \u00b7 1 decoder \u00b7 0 verified"));
        QVERIFY(c->canContinueFromCurrentStep());
        QVERIFY(m_fixture->switchFake().calls.isEmpty());

        // Verification picks up where the run left off and the job moves on to the commit step.
        waitTask(c->commit().runVerification());
        QVERIFY(c->job().verificationPassed);
        QCOMPARE(AvBulkProvisionController::suggestedStepForJob(c->job()), 5);
        QCOMPARE(waitTask(m_fixture->registry().loadJob())->registry.size(), 2);
        waitTask(c->review().closeReviewPortWatch());
    }
};

QTEST_GUILESS_MAIN(TestProvisioningWizardSavedJob)
#include "tst_provisioning_wizard_saved_job.moc"
