// The agent's provisioning run over the desktop's real secret service
// (gnome-keyring on a session bus of the test's own, read with secret-tool):
// a live run of a job taken from a snapshot, which shows no password, leaves
// the stored switch password in the keyring.
#include "core/data/app_data.h"
#include "core/mcp/domains/provision/mcp_provision_runs.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "layout_tool_harness.h"
#include "peers/keyring_session_peer.h"
#include "peers/provisioning/recording_switch_api.h"
#include "platform/app_paths.h"
#include "platform/secret_store.h"
#include "provision_fixtures.h"

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::waitTask;

namespace {

// Runs one provisioning job through the agent's tools with a real keyring behind the secret store,
// while the switch and the units are recorders in memory. Setup starts the keyring first, then the
// harness, and then puts the keyring store and the in-memory orchestrator options into the running
// context. The test saves a job, reads it back as a snapshot, runs that snapshot live and looks
// into the keyring before and after.
const QString kKeyringService = QStringLiteral("kelzo-test-agent-provisioning");
const QString kKeyringSwitchSecret = QStringLiteral("Canary-3307:pw");

} // namespace

class TestMcpProvisionKeyringPeer : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    test::KeyringSessionPeer m_keyring;
    test::RecordingSwitch m_switch;
    test::RecordingEndpoints m_units;

    QStringList keyringSecrets() { return m_keyring.secretsOf(kKeyringService, JobRegistry::kPasswordSecret); }

private Q_SLOTS:
    void initTestCase()
    {
        // QSKIP inside initTestCase skips the test functions too, so a machine without these
        // programs reports a skip and not a failure.
        if (const QString missing = test::KeyringSessionPeer::missingProgram(); !missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1 (packages dbus, gnome-keyring, libsecret-tools)").arg(missing)));
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
        startHarness();
        // Registered under the name "secret_store" once the harness has made the context, and
        // before a job is saved, so that the password goes to the keyring. The service name keeps
        // the entries apart and lets cleanupTestCase() clear them.
        context().platform().registerService<SecretStore>(
            QStringLiteral("secret_store"),
            std::make_shared<KeychainSecretStore>(kKeyringService, privateKeyFolder(context().paths())));
        McpProvisionRuns &runs = context().agent().provisionRuns();
        ProvisioningRunGuard *guard = &ProvisioningRunGuard::of(context().platform());
        // The orchestrator gets the guard that belongs to this context's platform, not one made
        // for the test.
        runs.setOrchestratorOptions([this, guard](JobRegistry &registry) {
            return test::inMemoryOptions(m_switch.factory(), m_units, *guard, registry);
        });
    }
    void cleanupTestCase()
    {
        m_keyring.secretTool({QStringLiteral("clear"), QStringLiteral("server"), kKeyringService});
        stopHarness();
    }

    void snapshotRunKeepsTheKeyringPassword()
    {
        McpProvisionRuns &runs = context().agent().provisionRuns();
        const ProvisionJob job = test::sixPortJob(QStringLiteral("61"), QStringLiteral("10.0.0.9"), kKeyringSwitchSecret,
                                                  {"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"});
        waitTask(runs.registry().saveJob(std::make_shared<const ProvisionJob>(job)));
        // The keyring entry is the Base64 form of the UTF-8 password, so comparing with the plain
        // text would fail.
        const QString inKeyring = QString::fromLatin1(kKeyringSwitchSecret.toUtf8().toBase64());
        QCOMPARE(keyringSecrets(), QStringList{inKeyring});

        const Json shown = structured("provision_get_job", Json::object())["job"];
        QVERIFY(!toJsonText(shown).contains(kKeyringSwitchSecret));
        // The whole snapshot goes back as the job argument. It holds no readable password, so the
        // run depends on the stored one.
        QCOMPARE(structured("provision_run", Json{{"job", shown}, {"dry_run", false}})["started"], true);
        QTRY_VERIFY_WITH_TIMEOUT(runs.idle(), test::kPeerWait_ms);
        // Shows that the run got as far as the switch; without it an unchanged keyring would prove
        // little.
        QVERIFY(m_switch.calls.contains(QStringLiteral("connect 10.0.0.9")));
        // Comparing the whole list catches a second entry as well as a changed or masked password.
        QCOMPARE(keyringSecrets(), QStringList{inKeyring});
        const QString document =
            waitTask(context().settings().get(JobRegistry::kKey)).value_or(QString());
        // A missing document is read as an empty string, which would pass the next check without
        // proving anything.
        QVERIFY(!document.isEmpty());
        QVERIFY(!document.contains(kKeyringSwitchSecret));
    }
};

QTEST_GUILESS_MAIN(TestMcpProvisionKeyringPeer)
#include "tst_mcp_provision_keyring_peer.moc"
