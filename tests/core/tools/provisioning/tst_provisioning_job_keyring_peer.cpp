// The job registry over the desktop's real secret service: gnome-keyring on a
// session bus of the test's own (dbus-run-session), read back with
// secret-tool. The password is in the keyring and nowhere in the settings
// store or a snapshot; it stays across saves of the same job, goes with a new
// job or a clear, is never left behind by an overtaken save; and operations
// of three callers run in call order.
#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/tools/provisioning/job_registry.h"
#include "peers/keyring_session_peer.h"
#include "platform/app_paths.h"
#include "platform/secret_store.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QFileInfo>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;

namespace {

const QString kKeyringService = QStringLiteral("kelzo-test-provisioning");

std::shared_ptr<ProvisionJob> keyringJob(const QString &id, const QString &password)
{
    auto j = std::make_shared<ProvisionJob>(id, SwitchModel::kv735, EndpointProductLine::kv687);
    j->switchIp = QStringLiteral("192.168.168.254");
    j->switchPassword = password;
    return j;
}

} // namespace

class TestProvisioningJobKeyringPeer : public QObject
{
    Q_OBJECT
private:
    test::KeyringSessionPeer m_keyring;
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<KeychainSecretStore> m_secrets;
    std::unique_ptr<JobRegistry> m_registry;

    AppData &settings() { return m_sandbox->context().settings(); }
    QString stored() { return waitTask(settings().get(JobRegistry::kKey)).value_or(QString()); }
    QStringList keyringSecrets() { return m_keyring.secretsOf(kKeyringService, JobRegistry::kPasswordSecret); }
    static QString inKeyring(const QString &password) { return QString::fromLatin1(password.toUtf8().toBase64()); }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = test::KeyringSessionPeer::missingProgram(); !missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1 (packages dbus, gnome-keyring, libsecret-tools)").arg(missing)));
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
    }
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(m_sandbox->context().devices().initDatabase());
        m_secrets = std::make_unique<KeychainSecretStore>(kKeyringService, privateKeyFolder(m_sandbox->context().paths()));
        m_registry = std::make_unique<JobRegistry>(settings(), *m_secrets);
    }
    void cleanup()
    {
        m_keyring.secretTool({QStringLiteral("clear"), QStringLiteral("server"), kKeyringService});
        m_registry.reset();
        m_secrets.reset();
        m_sandbox.reset();
    }
    void cleanupTestCase() { m_keyring.stop(); }

    void passwordLivesInTheKeyring()
    {
        waitTask(m_registry->saveJob(keyringJob(QStringLiteral("1"), QStringLiteral("s3cret"))));
        QCOMPARE(keyringSecrets(), QStringList{inKeyring(QStringLiteral("s3cret"))});
        // Never in a key file: the keyring took it.
        QVERIFY(!QFileInfo::exists(privateKeyFolder(m_sandbox->context().paths()) + u'/' + JobRegistry::kPasswordSecret +
                                   QStringLiteral(".key")));
        QVERIFY(!stored().isEmpty());
        QVERIFY(!stored().contains(QStringLiteral("switchPassword")));
        QVERIFY(!stored().contains(QStringLiteral("s3cret")));
        const auto loaded = waitTask(m_registry->loadJob());
        QVERIFY(loaded);
        QCOMPARE(loaded->switchPassword, QStringLiteral("s3cret"));
        const QString snapshot = toJsonText(JobRegistry::exportSnapshot(*loaded));
        QVERIFY(!snapshot.contains(QStringLiteral("switchPassword")));
        QVERIFY(!snapshot.contains(QStringLiteral("s3cret")));
    }

    // The same job saved again without its password (read from JSON, or the
    // masked form) keeps the stored one; a new job or a clear removes it.
    void savesOfTheSameJobKeepIt_data()
    {
        QTest::addColumn<QString>("laterPassword");
        QTest::newRow("none") << QString();
        QTest::newRow("masked") << JobRegistry::kMaskedPassword;
    }
    void savesOfTheSameJobKeepIt()
    {
        QFETCH(QString, laterPassword);
        waitTask(m_registry->saveJob(keyringJob(QStringLiteral("1"), QStringLiteral("s3cret"))));
        waitTask(m_registry->saveJob(keyringJob(QStringLiteral("1"), laterPassword)));
        QCOMPARE(keyringSecrets(), QStringList{inKeyring(QStringLiteral("s3cret"))});
        QCOMPARE(waitTask(m_registry->loadJob())->switchPassword, QStringLiteral("s3cret"));

        waitTask(m_registry->saveJob(keyringJob(QStringLiteral("2"), laterPassword)));
        QVERIFY(keyringSecrets().isEmpty());
        QCOMPARE(waitTask(m_registry->loadJob())->switchPassword, QString());

        waitTask(m_registry->saveJob(keyringJob(QStringLiteral("2"), QStringLiteral("other"))));
        QCOMPARE(keyringSecrets(), QStringList{inKeyring(QStringLiteral("other"))});
        waitTask(m_registry->clearSavedJob());
        QVERIFY(keyringSecrets().isEmpty());
        QVERIFY(stored().isEmpty());
        QVERIFY(!waitTask(m_registry->loadJob()));
    }

    // A new job started while a save writes: that save leaves nothing behind.
    void overtakenSaveLeavesNothing()
    {
        waitTask(m_registry->saveJob(keyringJob(QStringLiteral("1"), QStringLiteral("s3cret")), [this] {
            m_registry->bumpGeneration();
            return true;
        }));
        QVERIFY(stored().isEmpty());
        QVERIFY(keyringSecrets().isEmpty());
        // Not current at its turn: not even written.
        waitTask(m_registry->saveJob(keyringJob(QStringLiteral("1"), QStringLiteral("s3cret")), [] { return false; }));
        QVERIFY(stored().isEmpty());
        QVERIFY(keyringSecrets().isEmpty());
    }

    // The wizard, the orchestrator and an agent queue saves, loads and
    // clears while another holds the value's turn: they run in call order.
    void threeCallersInCallOrder()
    {
        auto wizardJob = keyringJob(QStringLiteral("1"), QStringLiteral("p1"));
        auto agentJob = keyringJob(QStringLiteral("2"), QStringLiteral("p2"));
        auto hold = std::make_unique<KeyedTurns::Turn>(waitTask(settings().valueTurns().acquire(qHash(JobRegistry::kKey))));
        auto wizardSave = m_registry->saveJob(wizardJob);
        auto orchestratorLoad = m_registry->loadJob();
        auto agentClear = m_registry->clearSavedJob();
        auto wizardLoad = m_registry->loadJob();
        auto agentSave = m_registry->saveJob(agentJob);
        auto orchestratorSameJob = m_registry->saveJob(keyringJob(QStringLiteral("2"), QString()));
        auto agentLoad = m_registry->loadJob();
        QVERIFY(stored().isEmpty());
        hold.reset();
        waitTask(std::move(wizardSave));
        const auto first = waitTask(std::move(orchestratorLoad));
        QVERIFY(first);
        QCOMPARE(first->id, QStringLiteral("1"));
        QCOMPARE(first->switchPassword, QStringLiteral("p1"));
        waitTask(std::move(agentClear));
        QVERIFY(!waitTask(std::move(wizardLoad)));
        waitTask(std::move(agentSave));
        waitTask(std::move(orchestratorSameJob));
        const auto last = waitTask(std::move(agentLoad));
        QVERIFY(last);
        QCOMPARE(last->id, QStringLiteral("2"));
        QCOMPARE(last->switchPassword, QStringLiteral("p2"));
        QCOMPARE(keyringSecrets(), QStringList{inKeyring(QStringLiteral("p2"))});
    }
};

QTEST_GUILESS_MAIN(TestProvisioningJobKeyringPeer)
#include "tst_provisioning_job_keyring_peer.moc"
