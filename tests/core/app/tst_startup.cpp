/*
 * Runs the start-up sequence in a sandboxed context and checks the steps it reports, their order
 * and their effect on the home options, the route guard and the settings lock. The context is
 * started before each test and stopped after it. Tests that need a particular launch initialise
 * the device database first, then write settings, and only then call runStartup, which has to pick
 * those settings up. The last test leaves start-up out and checks password verification against
 * records placed straight in the settings.
 */
#include "core/app/device_route_guard_state.h"
#include "support/wait_task.h"
#include "core/app/startup.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/settings/settings_lock.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "core/home/home_options.h"
#include "support/sandbox.h"
#include "support/test_env.h"

#include <QtTest>

using namespace kelzo;

class TestStartup : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT

    SettingsLock &lock() { return context().settingsLock(); }

private Q_SLOTS:
    void init()
    {
        start();
    }
    void cleanup()
    {
        stop();
    }

    void firstLaunchRunsEveryStepInOrder()
    {
        test::LogCapture log;
        const StartupReport report = kelzo::test::waitTask(runStartup(context()));
        QVERIFY(!context().home().singleDeviceModeAtLaunch);
        QVERIFY(!context().routeGuard().exitLocked());
        QVERIFY(log.contains(QStringLiteral("[mcp] mcp_enabled is off — endpoint not started")));
        // Steps keep their order whether they ran or wait for their subsystem.
        const QStringList order{"ui bindings", "video engine", "device store", "settings lock", "remote hub settings",
                                "remote pad settings", "Roku pad settings", "device route guard",
                                "single-device mode", "agent server"};
        // The list is filled by walking the expected names, so equality means that each of the ten
        // steps was reported as either completed or skipped. The sequence of the skipped ones is
        // checked below, through the log.
        QStringList seen;
        for (const QString &step : order)
            if (report.completed.contains(step) || report.skipped.contains(step))
                seen.append(step);
        QCOMPARE(seen, order);
        // Each skip line must stand later in the log than the one before. Starting at -1 lets the
        // first match be at index 0, while a missing line, for which indexOf gives -1, still fails
        // because -1 isn't greater than -1.
        qsizetype last = -1;
        for (const QString &step : report.skipped) {
            const qsizetype at = log.lines().indexOf(QStringLiteral("Start-up: ") + step +
                                                     QStringLiteral(" is not part of this build yet - skipped"));
            QVERIFY2(at > last, qPrintable(step));
            last = at;
        }
    }

    // The screens may be built once what they read is loaded; the agent
    // server, whose settings can wait on the secret service, comes after.
    void screensAreReadyBeforeTheAgentServer()
    {
        kelzo::test::waitTask(context().devices().initDatabase());
        kelzo::test::waitTask(context().settings().setBool(QStringLiteral("single_device_mode_enabled"), true));
        test::LogCapture log;
        int calls = 0;
        // Both flags start with the opposite of the value expected later, so a callback that never
        // ran couldn't pass for a correct one.
        bool agentStepLoggedBefore = true;
        bool modeReadBefore = false;
        const StartupReport report = kelzo::test::waitTask(runStartup(context(), [&] {
            ++calls;
            agentStepLoggedBefore = log.contains(QStringLiteral("[mcp] mcp_enabled is off"));
            modeReadBefore = context().home().singleDeviceModeAtLaunch;
        }));
        QCOMPARE(calls, 1);
        QVERIFY(modeReadBefore);
        QVERIFY(!agentStepLoggedBefore);
        QVERIFY(log.contains(QStringLiteral("[mcp] mcp_enabled is off — endpoint not started")));
        QVERIFY(report.completed.contains(QStringLiteral("agent server")));
    }

    // With the mode and the lock both stored beforehand, start-up has to read both: the mode shows
    // in the home options, and the guard reports the exit as locked.
    void lockedSingleDeviceLaunch()
    {
        kelzo::test::waitTask(context().devices().initDatabase());
        kelzo::test::waitTask(context().settings().setBool(QStringLiteral("single_device_mode_enabled"), true));
        kelzo::test::waitTask(lock().enable(QStringLiteral("1234")));
        kelzo::test::waitTask(runStartup(context()));
        QVERIFY(context().home().singleDeviceModeAtLaunch);
        QVERIFY(context().routeGuard().exitLocked());
        QVERIFY(lock().enabled());
        kelzo::test::waitTask(lock().disable());
    }

    // In the stored column, a "plain:" prefix marks a password to be saved as bare text, as
    // earlier records were; any other non-empty value is saved as a digest record.
    void lockVerification_data()
    {
        QTest::addColumn<QString>("stored"); // "" for none
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lock off takes anything") << "secret" << false << "" << true;
        QTest::newRow("on without password refuses all") << "" << true << "x" << false;
        QTest::newRow("right password") << "secret" << true << "secret" << true;
        QTest::newRow("not trimmed") << "secret" << true << " secret" << false;
        QTest::newRow("case kept") << "secret" << true << "Secret" << false;
        QTest::newRow("earlier plain text") << "plain:old" << true << "old" << true;
        QTest::newRow("earlier plain text, wrong") << "plain:old" << true << "new" << false;
    }
    void lockVerification()
    {
        QFETCH(QString, stored);
        QFETCH(bool, enabled);
        QFETCH(QString, entry);
        QFETCH(bool, accepted);
        kelzo::test::waitTask(context().devices().initDatabase());
        kelzo::test::waitTask(lock().disable());
        // mid(6) drops the six characters of "plain:", so "plain:old" is saved as "old". With an
        // empty column neither branch runs and no password is written.
        if (stored.startsWith(QStringLiteral("plain:")))
            kelzo::test::waitTask(context().settings().set(QStringLiteral("settings_lock_password"), stored.mid(6)));
        else if (!stored.isEmpty())
            kelzo::test::waitTask(context().settings().set(QStringLiteral("settings_lock_password"), SettingsLock::digestRecord(stored)));
        kelzo::test::waitTask(context().settings().setBool(QStringLiteral("settings_lock_enabled"), enabled));
        // The settings were written past the lock object, so it has to load them before verify()
        // can judge the entry by them.
        kelzo::test::waitTask(lock().load());
        QCOMPARE(kelzo::test::waitTask(lock().verify(entry)), accepted);
        const auto kept = kelzo::test::waitTask(context().settings().get(QStringLiteral("settings_lock_password")));
        // Whatever record is left after verifying mustn't show the password "secret" in readable
        // form; having no record at all is fine too.
        QVERIFY(!kept || !kept->contains(QStringLiteral("secret")));
        kelzo::test::waitTask(lock().disable());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
