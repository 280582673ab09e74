// The desktop life cycle: what each thing the desktop reports does to the
// states the device pages follow, and the HTTP client's hooks.
#include "core/app/app_context.h"
#include "core/app/app_lifecycle.h"
#include "core/services/http/http_service.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;

namespace {

// What the desktop can report, in the words of the test table; apply() turns each value into one
// call on AppLifecycle.
enum class Input { focusLost, focusBack, minimised, restored, hidden, locked, unlocked, suspended, quit };

// Focus, hiding and suspension arrive as Qt application states, minimising as window visibility
// and locking as the session being away, so AppLifecycle has to combine three separate inputs into
// one state. Quitting goes past them and hands over detached directly.
void apply(AppLifecycle &lifecycle, Input input)
{
    switch (input) {
    case Input::focusLost: lifecycle.setApplicationState(Qt::ApplicationInactive); break;
    case Input::focusBack: lifecycle.setApplicationState(Qt::ApplicationActive); break;
    case Input::minimised: lifecycle.setWindowShown(false); break;
    case Input::restored: lifecycle.setWindowShown(true); break;
    case Input::hidden: lifecycle.setApplicationState(Qt::ApplicationHidden); break;
    case Input::locked: lifecycle.setSessionAway(true); break;
    case Input::unlocked: lifecycle.setSessionAway(false); break;
    case Input::suspended: lifecycle.setApplicationState(Qt::ApplicationSuspended); break;
    case Input::quit: lifecycle.handle(AppLifecycleState::detached); break;
    }
}

} // namespace

// Test table columns and QFETCH need the list as a metatype. The macro specialises a Qt template,
// so it has to stand outside the namespace.
Q_DECLARE_METATYPE(QList<Input>)

class TestAppLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void desktopEventsMapToStates_data()
    {
        using S = AppLifecycleState;
        QTest::addColumn<QList<Input>>("inputs");
        QTest::addColumn<QList<S>>("states");
        QTest::newRow("another window takes the focus") << QList<Input>{Input::focusLost, Input::focusBack} << QList<S>{};
        QTest::newRow("minimised and restored")
            << QList<Input>{Input::minimised, Input::restored} << QList<S>{S::hidden, S::paused, S::resumed};
        // Losing the focus while minimised adds nothing, since the state is already paused.
        QTest::newRow("minimised, then focus moves about")
            << QList<Input>{Input::minimised, Input::focusLost} << QList<S>{S::hidden, S::paused};
        QTest::newRow("hidden by the platform")
            << QList<Input>{Input::hidden, Input::focusBack} << QList<S>{S::hidden, S::paused, S::resumed};
        QTest::newRow("session locked while shown")
            << QList<Input>{Input::locked, Input::unlocked} << QList<S>{S::paused, S::resumed};
        // Unlocking mustn't resume while the window is still minimised. Minimising gives hidden
        // and paused, locking and unlocking add nothing, and restoring the window finally gives
        // resumed.
        QTest::newRow("unlocked while still minimised")
            << QList<Input>{Input::minimised, Input::locked, Input::unlocked, Input::restored}
            << QList<S>{S::hidden, S::paused, S::resumed};
        QTest::newRow("system suspended") << QList<Input>{Input::suspended} << QList<S>{S::paused};
        QTest::newRow("nothing after quitting")
            << QList<Input>{Input::quit, Input::minimised, Input::restored} << QList<S>{S::detached};
    }
    // Feeds one row's inputs to a new sandbox's lifecycle and compares the whole list of reported
    // states, so an extra or repeated state fails too. The comparison follows at once, without an
    // event loop in between, so changed has to be emitted during the calls themselves.
    void desktopEventsMapToStates()
    {
        QFETCH(QList<Input>, inputs);
        QFETCH(QList<AppLifecycleState>, states);
        test::Sandbox sandbox;
        AppLifecycle &lifecycle = sandbox.context().lifecycle();
        QList<AppLifecycleState> seen;
        connect(&lifecycle, &AppLifecycle::changed, this, [&seen](AppLifecycleState state) { seen << state; });
        for (Input input : inputs)
            apply(lifecycle, input);
        QCOMPARE(seen, states);
    }

    // Quitting closes the shared HTTP client's connections: a client made
    // afterwards asks the device to close each connection.
    void quittingClosesTheHttpClient()
    {
        test::Sandbox sandbox;
        HttpService &http = sandbox.context().http();
        // Hiding the window first shows that going to the background leaves connections
        // persistent; it takes detached to close them.
        sandbox.context().lifecycle().setWindowShown(false);
        QVERIFY(http.persistentConnectionsEnabled());
        sandbox.context().lifecycle().handle(AppLifecycleState::detached);
        QVERIFY(!http.persistentConnectionsEnabled());
        QVERIFY(http.forceConnectionClose());
    }
};

QTEST_GUILESS_MAIN(TestAppLifecycle)
#include "tst_app_lifecycle.moc"
