// The job registry over a real settings store and a secret store in memory:
// the password only in the secret store, kept across saves of the same job,
// moved out of older documents; saves that take themselves back; unreadable
// documents; and strict call order across callers.
#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/tools/provisioning/job_registry.h"
#include "platform/kelzo_exception.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;

namespace {

std::shared_ptr<ProvisionJob> job(const QString &id, const QString &password)
{
    auto j = std::make_shared<ProvisionJob>(id, SwitchModel::kv735, EndpointProductLine::kv687);
    j->switchIp = QStringLiteral("192.168.168.254");
    j->switchPassword = password;
    return j;
}

} // namespace

class TestProvisioningJobRegistry : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<JobRegistry> m_registry;
    AppData &settings() { return m_sandbox->context().settings(); }
    QString stored() { return waitTask(settings().get(JobRegistry::kKey)).value_or(QString()); }
    QByteArray secret() { return m_sandbox->secrets().secrets.value(JobRegistry::kPasswordSecret); }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(m_sandbox->context().devices().initDatabase());
        m_registry = std::make_unique<JobRegistry>(settings(), m_sandbox->secrets());
    }
    void cleanup()
    {
        m_registry.reset();
        m_sandbox.reset();
    }

    void passwordOnlyInTheSecretStore()
    {
        waitTask(m_registry->saveJob(job(QStringLiteral("1"), QStringLiteral("s3cret"))));
        QVERIFY(!stored().isEmpty());
        QVERIFY(!stored().contains(QStringLiteral("switchPassword")));
        QVERIFY(!stored().contains(QStringLiteral("s3cret")));
        QVERIFY(!stored().contains(QLatin1Char(' ')));
        QCOMPARE(secret(), QByteArray("s3cret"));
        const auto loaded = waitTask(m_registry->loadJob());
        QVERIFY(loaded);
        QCOMPARE(loaded->switchPassword, QStringLiteral("s3cret"));
        QVERIFY(!JobRegistry::exportSnapshot(*loaded)["job"].contains("switchPassword"));
        QCOMPARE(JobRegistry::exportSnapshot(*loaded).size(), size_t(2));

        // The same job saved without a password (read from JSON, or masked) keeps it.
        waitTask(m_registry->saveJob(job(QStringLiteral("1"), QString())));
        QCOMPARE(secret(), QByteArray("s3cret"));
        waitTask(m_registry->saveJob(job(QStringLiteral("1"), JobRegistry::kMaskedPassword)));
        QCOMPARE(secret(), QByteArray("s3cret"));
        // A new job without one does not inherit it.
        waitTask(m_registry->saveJob(job(QStringLiteral("2"), QString())));
        QVERIFY(secret().isEmpty());
        QCOMPARE(waitTask(m_registry->loadJob())->switchPassword, QString());
        waitTask(m_registry->saveJob(job(QStringLiteral("2"), QStringLiteral("new"))));
        waitTask(m_registry->clearSavedJob());
        QVERIFY(stored().isEmpty());
        QVERIFY(secret().isEmpty());
        QVERIFY(!waitTask(m_registry->loadJob()));
    }

    void olderDocumentPasswordMoves()
    {
        Json older = job(QStringLiteral("7"), QString())->toJson();
        older["switchPassword"] = "legacy";
        waitTask(settings().set(JobRegistry::kKey, toJsonText(older)));
        const auto loaded = waitTask(m_registry->loadJob());
        QVERIFY(loaded);
        QCOMPARE(loaded->switchPassword, QStringLiteral("legacy"));
        waitTask(m_registry->saveJob(std::make_shared<ProvisionJob>(*loaded)));
        QVERIFY(!stored().contains(QStringLiteral("switchPassword")));
        QCOMPARE(secret(), QByteArray("legacy"));
    }

    void unreadableDocuments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("brace") << "{";
        QTest::newRow("array") << "[1]";
        QTest::newRow("empty") << "";
        QTest::newRow("wrong type") << R"({"id":"a","portCount":"24"})";
        QTest::newRow("no id") << R"({"portCount":24})";
    }
    void unreadableDocuments()
    {
        QFETCH(QString, text);
        waitTask(settings().set(JobRegistry::kKey, text));
        QVERIFY(!waitTask(m_registry->loadJob()));
        QCOMPARE(stored(), text);
    }

    void savesThatTakeThemselvesBack()
    {
        // Not current when its turn comes: nothing written.
        waitTask(m_registry->saveJob(job(QStringLiteral("1"), QStringLiteral("a")), [] { return false; }));
        QVERIFY(stored().isEmpty());
        QVERIFY(secret().isEmpty());
        // Current before the write, not after it: written and removed again.
        int asked = 0;
        waitTask(m_registry->saveJob(job(QStringLiteral("1"), QStringLiteral("a")), [&] { return ++asked == 1; }));
        QCOMPARE(asked, 2);
        QVERIFY(stored().isEmpty());
        QVERIFY(secret().isEmpty());
        // A new job started during the write.
        waitTask(m_registry->saveJob(job(QStringLiteral("1"), QStringLiteral("a")), [&] {
            m_registry->bumpGeneration();
            return true;
        }));
        QVERIFY(stored().isEmpty());
        QVERIFY(secret().isEmpty());
    }

    // Saves, loads and clears from three callers run in call order; the job
    // is encoded as it is when its save's turn comes.
    void callOrder()
    {
        auto first = job(QStringLiteral("1"), QStringLiteral("p1"));
        auto second = job(QStringLiteral("2"), QStringLiteral("p2"));
        // Another caller holds the value's turn while these are asked for.
        auto hold = std::make_unique<KeyedTurns::Turn>(waitTask(settings().valueTurns().acquire(qHash(JobRegistry::kKey))));
        auto save1 = m_registry->saveJob(first);
        auto load1 = m_registry->loadJob();
        auto clear = m_registry->clearSavedJob();
        auto load2 = m_registry->loadJob();
        auto save2 = m_registry->saveJob(second);
        auto load3 = m_registry->loadJob();
        first->switchIp = QStringLiteral("10.0.0.9");
        QVERIFY(stored().isEmpty());
        hold.reset();
        waitTask(std::move(save1));
        QCOMPARE(waitTask(std::move(load1))->switchIp, QStringLiteral("10.0.0.9"));
        waitTask(std::move(clear));
        QVERIFY(!waitTask(std::move(load2)));
        waitTask(std::move(save2));
        const auto last = waitTask(std::move(load3));
        QCOMPARE(last->id, QStringLiteral("2"));
        QCOMPARE(last->switchPassword, QStringLiteral("p2"));
    }

    // A secret store that takes nothing: the caller hears of it, and the
    // password is never put into the settings store instead.
    void failingSecretStore()
    {
        m_sandbox->secrets().unavailable = true;
        bool threw = false;
        try {
            waitTask(m_registry->saveJob(job(QStringLiteral("1"), QStringLiteral("s3cret"))));
        } catch (const KelzoException &e) {
            threw = e.message().startsWith(QStringLiteral("The switch password could not be stored"));
        }
        QVERIFY(threw);
        QVERIFY(!stored().contains(QStringLiteral("s3cret")));
        // The queue goes on after a failed operation.
        m_sandbox->secrets().unavailable = false;
        waitTask(m_registry->saveJob(job(QStringLiteral("1"), QStringLiteral("s3cret"))));
        QCOMPARE(secret(), QByteArray("s3cret"));
    }

    // A new job without a password removes the one kept before; when that
    // fails, the words name a previous job only where one was stored.
    void unremovablePasswordNamesWhatItBelongedTo_data()
    {
        QTest::addColumn<bool>("previousJob");
        QTest::addColumn<QString>("message");
        QTest::newRow("first job") << false
                                   << "A switch password left from before could not be removed from the secret store";
        QTest::newRow("after another job") << true
                                           << "The previous job's switch password could not be removed from the secret store";
    }
    void unremovablePasswordNamesWhatItBelongedTo()
    {
        QFETCH(bool, previousJob);
        QFETCH(QString, message);
        if (previousJob)
            waitTask(m_registry->saveJob(job(QStringLiteral("1"), QStringLiteral("s3cret"))));
        m_sandbox->secrets().unavailable = true;
        QString said;
        try {
            waitTask(m_registry->saveJob(job(QStringLiteral("2"), QString())));
        } catch (const KelzoException &e) {
            said = e.message();
        }
        QCOMPARE(said, message);
    }
};

QTEST_GUILESS_MAIN(TestProvisioningJobRegistry)
#include "tst_provisioning_job_registry.moc"
