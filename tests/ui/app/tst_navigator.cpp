/*
 * Drives a MainWindow and its Navigator through the route table, name matching, opening and
 * leaving pages, the password question on device pages, results handed back by routes, text scale
 * limits and focus after a click. Each test that needs a window builds its own, so the page stack
 * starts at the root, but settings and the lock live in the shared sandbox and outlast a test.
 * Tests that turn the exit guard on therefore set it through setGuard first. Much of the work
 * finishes in the event loop: waitTask waits for tasks, and the QTRY macros poll for dialogs and
 * pages that come or go later.
 */
#include "core/app/device_route_guard_state.h"
#include "support/wait_task.h"
#include "support/sandbox.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/data/device_item.h"
#include "core/settings/settings_lock.h"
#include "support/memory_secret_store.h"
#include "support/test_env.h"
#include "ui/app/app_pages.h"
#include "ui/app/device_route_shell.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/app/unsupported_page.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;

namespace {

// Keeps the map its builder was given, so that a test can compare it with what it pushed. It has
// no Q_OBJECT, so a caller must find it with dynamic_cast; qobject_cast needs the macro.
class ArgumentsPage : public QWidget
{
public:
    // In the initialiser the outer name is the member and the inner one the parameter.
    explicit ArgumentsPage(const QVariantMap &arguments) : arguments(arguments) {}
    QVariantMap arguments;
};

// Searches all levels below the shell and passes over hidden dialogs, since a closed one may still
// be a child. Null means that none is showing, which lets callers poll for both opening and
// closing.
ExitPasswordDialog *openDialog(QWidget *shell)
{
    for (auto *dialog : shell->findChildren<ExitPasswordDialog *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// A device route whose screen this build lacks: its builder makes none.
QString screenlessDeviceRoute(Navigator *navigator)
{
    const QString route = QStringLiteral("/MainPageKV717");
    // The builder exists but returns null, which is a different case from a name with no route at
    // all. The override is set on this navigator, so call this before pushing the route on the
    // same one.
    navigator->overrideBuilder(route, [](AppContext &, const QVariantMap &) -> QWidget * { return nullptr; });
    return route;
}

} // namespace

// QObject has to stay the first base class, as moc requires. The sandbox base supplies start(),
// stop() and context().
class TestNavigator : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT
    // One instance for every test; the stores stay open between them.


private:
    // Brings both guard settings to a known state, whatever an earlier test left. With (false,
    // false) it clears them; with (true, true, "pw") it turns on both and sets the password.
    void setGuard(AppContext &context, bool singleDevice, bool lockOn, const QString &password = QString())
    {
        kelzo::test::waitTask(context.settings().setBool(QStringLiteral("single_device_mode_enabled"), singleDevice));
        // The password counts only when the lock is to be on. Without one, the last branch writes
        // just the flag and leaves the password store alone.
        if (lockOn && !password.isEmpty())
            kelzo::test::waitTask(context.settingsLock().enable(password));
        else if (!lockOn)
            kelzo::test::waitTask(context.settingsLock().disable());
        else
            kelzo::test::waitTask(context.settings().setBool(QStringLiteral("settings_lock_enabled"), true));
        // Must come last: both writes have been waited for, so the guard reads the new values and
        // not the old ones.
        kelzo::test::waitTask(context.routeGuard().refresh());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The sandbox has to be started before context() is used on the next line.
        start();
        kelzo::test::waitTask(context().devices().initDatabase());
    }
    void cleanupTestCase()
    {
        stop();
    }

    void routeTableHoldsEveryRouteInOrder()
    {
        const auto &pages = AppPages::pages();
        // A failed QCOMPARE leaves the function, so a shorter table ends the test here, before the
        // fixed index 20 is read.
        QCOMPARE(pages.size(), 65);
        QCOMPARE(pages.first().name, QStringLiteral("/"));
        QCOMPARE(pages.at(20).name, QStringLiteral("/MainPageKV612"));
        QCOMPARE(pages.last().name, QStringLiteral("/MainPageRemoteVizio"));
        for (int i = 0; i < pages.size(); ++i) {
            // Position, shell and name prefix must agree for each entry: 0 to 19 are plain pages,
            // 20 to 64 are the 45 device pages. A route added in the wrong block fails here even
            // if the total is adjusted.
            QCOMPARE(pages.at(i).shell == RouteShell::device, i >= 20);
            QCOMPARE(pages.at(i).shell == RouteShell::device, pages.at(i).name.startsWith(QStringLiteral("/MainPage")));
        }
    }

    void namesMatchWithoutEmptySegments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("route");
        QTest::newRow("no slash") << "ProductListPage" << "/ProductListPage";
        QTest::newRow("slash") << "/ProductListPage" << "/ProductListPage";
        // Between the slashes only "tools" and "network-scanner" are not empty, so these two parts
        // remain, with one leading slash.
        QTest::newRow("doubled") << "//tools//network-scanner/" << "/tools/network-scanner";
        QTest::newRow("root") << "/" << "/";
        // No parts remain, so an empty name means the root, just as "/" does.
        QTest::newRow("empty") << "" << "/";
    }
    void namesMatchWithoutEmptySegments()
    {
        QFETCH(QString, name);
        QFETCH(QString, route);
        QCOMPARE(Navigator::normalizeRouteName(name), route);
    }

    void opensRoutesWithTheirArguments()
    {
        MainWindow window(context());
        Navigator *nav = window.navigator();
        QCOMPARE(nav->routeNames(), QStringList{QStringLiteral("/")});

        // Registered with the leading slash but pushed below without it, so the test also covers
        // name matching on the way to the builder.
        nav->overrideBuilder(QStringLiteral("/ProductListPage"),
                             [](AppContext &, const QVariantMap &a) { return new ArgumentsPage(a); });
        const QVariantMap arguments{{QStringLiteral("mode"), QStringLiteral("add")}};
        QWidget *page = nav->pushNamed(QStringLiteral("ProductListPage"), arguments);
        // The page is built by now, so the builder is no longer needed. This stands before the
        // checks because a failing one returns at once and would skip it.
        nav->overrideBuilder(QStringLiteral("/ProductListPage"), {});
        QVERIFY(dynamic_cast<ArgumentsPage *>(page));
        QCOMPARE(static_cast<ArgumentsPage *>(page)->arguments, arguments);
        QCOMPARE(nav->topRouteName(), QStringLiteral("/ProductListPage"));
        QCOMPARE(Navigator::routeArguments(page), arguments);

        // The depth counts the root page, so leaving the one pushed page takes it from 2 to 1.
        QVERIFY(nav->maybePop());
        QCOMPARE(nav->depth(), 1);
        QVERIFY(!nav->maybePop()); // the root stays
    }

    void routeWithoutScreenShowsNotSupported_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("shell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // The first two route values are markers, not names. Overriding a builder needs a window's
        // navigator, which does not exist while the rows are made, so the test swaps them for real
        // routes.
        QTest::newRow("device page") << "screenless device route" << true << kUnsupportedText << "Rack 3";
        // A screen that is not a device page is named.
        QTest::newRow("plain page") << "screenless plain route" << false << "Tools is not available in this version."
                                    << "Tools";
        QTest::newRow("unknown name") << "/NoSuchPage" << false << kUnsupportedText << "Rack 3";
    }
    void routeWithoutScreenShowsNotSupported()
    {
        QFETCH(QString, route);
        QFETCH(bool, shell);
        QFETCH(QString, text);
        QFETCH(QString, title);
        MainWindow window(context());
        DeviceItem item;
        item.tag = QStringLiteral("Rack 3");
        if (route == QLatin1String("screenless device route"))
            route = screenlessDeviceRoute(window.navigator());
        if (route == QLatin1String("screenless plain route")) {
            route = QStringLiteral("/tools");
            window.navigator()->overrideBuilder(route, [](AppContext &, const QVariantMap &) -> QWidget * { return nullptr; });
        }
        // The device travels in the arguments; its tag, "Rack 3", is the title expected where the
        // route itself gives no name.
        QWidget *page = window.navigator()->pushNamed(route, {{QStringLiteral("deviceItem"), QVariant::fromValue(item)}});
        QCOMPARE(bool(qobject_cast<DeviceRouteShell *>(page)), shell);
        // Inside a device shell the page is a descendant and findChild reaches it. Without a shell
        // the pushed widget is the page itself, which findChild does not look at, hence the cast
        // after it.
        auto *unsupported = page->findChild<UnsupportedPage *>();
        if (!unsupported)
            unsupported = qobject_cast<UnsupportedPage *>(page);
        QVERIFY(unsupported);
        QCOMPARE(unsupported->findChild<QLabel *>(QStringLiteral("unsupportedText"))->text(), text);
        QCOMPARE(unsupported->title(), title);
    }

    void backOnDevicePage_data()
    {
        QTest::addColumn<bool>("singleDevice");
        QTest::addColumn<bool>("lockOn");
        QTest::addColumn<bool>("held");
        // Only the two settings together hold the page; either one alone lets the back step
        // through.
        QTest::newRow("both off") << false << false << false;
        QTest::newRow("single-device only") << true << false << false;
        QTest::newRow("lock only") << false << true << false;
        QTest::newRow("both on") << true << true << true;
    }
    void backOnDevicePage()
    {
        QFETCH(bool, singleDevice);
        QFETCH(bool, lockOn);
        QFETCH(bool, held);
        setGuard(context(), singleDevice, lockOn, QStringLiteral("s3cret"));
        MainWindow window(context());
        window.show();
        auto *shell = qobject_cast<DeviceRouteShell *>(window.navigator()->pushNamed(QStringLiteral("/MainPageKV708")));
        QVERIFY(shell);
        // A held page makes maybePop return false and ask for the password instead of leaving.
        QCOMPARE(window.navigator()->maybePop(), !held);
        if (!held) {
            QCOMPARE(window.navigator()->depth(), 1);
            // No reset is needed here, as the next row sets both values itself.
            return;
        }
        // The dialog may appear only once events run, so it is polled for first and fetched
        // afterwards.
        QTRY_VERIFY(openDialog(shell));
        ExitPasswordDialog *dialog = openDialog(shell);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Return to device list"));
        QCOMPARE(dialog->field()->echoMode(), QLineEdit::Password);

        // A wrong password keeps the dialog, the typed text and the page.
        QTest::keyClicks(dialog->field(), QStringLiteral("guess"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QTRY_VERIFY(dialog->errorLabel()->isVisible());
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Incorrect password"));
        QCOMPARE(dialog->field()->text(), QStringLiteral("guess"));
        QVERIFY(dialog->isVisible());

        // Cancel stays on the page.
        dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        QTRY_VERIFY(!openDialog(shell));
        QCOMPARE(window.navigator()->depth(), 2);

        // The right password closes the dialog and the page.
        QVERIFY(!window.navigator()->maybePop());
        QTRY_VERIFY(openDialog(shell));
        // Fetched again, because the second back step may have made a new dialog and the old
        // pointer must not be reused.
        dialog = openDialog(shell);
        // setText replaces the whole content, so nothing typed earlier can mix with the password.
        dialog->field()->setText(QStringLiteral("s3cret"));
        dialog->findChild<QPushButton *>(QStringLiteral("unlockButton"))->click();
        QTRY_COMPARE(window.navigator()->depth(), 1);
        // The stores are shared, so a guard left on would hold device pages in later tests.
        setGuard(context(), false, false);
    }

    void lockTurnedOffElsewhereLetsTheNextBackLeave()
    {
        setGuard(context(), true, true, QStringLiteral("pw"));
        MainWindow window(context());
        window.show();
        auto *shell = qobject_cast<DeviceRouteShell *>(window.navigator()->pushNamed(screenlessDeviceRoute(window.navigator())));
        QVERIFY(shell->exitLocked());
        kelzo::test::waitTask(context().settingsLock().disable()); // the app settings page, without refreshing the guard
        // The guard still has its old state, so this step is refused at first. The lock is then
        // found to be off and the page leaves without a second call.
        QVERIFY(!window.navigator()->maybePop());
        QTRY_COMPARE(window.navigator()->depth(), 1);
        // Searched from the window, since the shell may already be deleted with its page.
        QVERIFY(!openDialog(&window));
    }

    void closingByCodeIsNotHeldAndCallsTheExitCallback()
    {
        setGuard(context(), true, true, QStringLiteral("pw"));
        MainWindow window(context());
        QList<QVariant> exits;
        // QVERIFY returns from the lambda only, not from the test. If it fails, nothing is
        // appended and the comparison of exits fails as well.
        auto *shell = new DeviceRouteShell(context(), new QWidget, [&exits](bool left, const QVariant &result) {
            QVERIFY(left);
            exits.append(result);
        });
        window.navigator()->push(shell, QStringLiteral("/MainPageRU-2"));
        // pop() closes the page at once although both settings are on; only maybePop() asks the
        // guard.
        QVERIFY(window.navigator()->pop(QStringLiteral("done")));
        QCOMPARE(window.navigator()->depth(), 1);
        // One entry shows that the callback ran exactly once, with the value given to pop().
        QCOMPARE(exits, QList<QVariant>{QStringLiteral("done")});
        setGuard(context(), false, false);
    }

    void resultOfARoute()
    {
        MainWindow window(context());
        Navigator *nav = window.navigator();
        auto task = nav->pushNamedForResult(QStringLiteral("/AddEditPageLayout"));
        // Queued, so that the pop happens while waitTask below is already waiting for the result.
        QTimer::singleShot(0, nav, [nav] { nav->pop(42); });
        QCOMPARE(kelzo::test::waitTask(std::move(task)), QVariant(42));
    }

    // Each page opened for a result hands it back once, whether it is closed
    // alone, with others on the way home, or after a page above it.
    void resultsArriveOnceWhateverClosesThePages()
    {
        MainWindow window(context());
        Navigator *nav = window.navigator();
        QList<QVariant> results;
        // A coroutine lambda finds its captures through the closure object, so waitFor must
        // outlive the tasks it starts. The task is taken by value and so lives in the coroutine's
        // own frame.
        auto waitFor = [&results](QCoro::Task<QVariant> task) -> QCoro::Task<> {
            results.append(co_await std::move(task));
        };
        auto first = waitFor(nav->pushNamedForResult(QStringLiteral("/AddEditPageLayout")));
        auto second = waitFor(nav->pushNamedForResult(QStringLiteral("/AddEditPageLayout")));
        auto third = waitFor(nav->pushNamedForResult(QStringLiteral("/AddEditPageLayout")));
        // Closes the third page with "top". The other two go with popUntilRoot, which has no
        // result to give, so their tasks yield an empty QVariant.
        QVERIFY(nav->pop(QStringLiteral("top")));
        nav->popUntilRoot();
        QCOMPARE(nav->depth(), 1);
        kelzo::test::waitTask(std::move(third));
        kelzo::test::waitTask(std::move(second));
        kelzo::test::waitTask(std::move(first));
        test::settle(&window); // later deliveries, if any, would resume the tasks again here
        // The parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(results, (QList<QVariant>{QStringLiteral("top"), QVariant(), QVariant()}));

        auto again = nav->pushNamedForResult(QStringLiteral("/AddEditPageLayout"));
        // The waiting page is removed by a new one taking its place, and its task must still end,
        // with an empty result.
        QTimer::singleShot(0, nav, [nav] { nav->pushNamedAndRemoveUntilRoot(QStringLiteral("/AddEditPageLayout")); });
        QCOMPARE(kelzo::test::waitTask(std::move(again)), QVariant());
    }

    void textScaleIsClamped_data()
    {
        QTest::addColumn<double>("platform");
        QTest::addColumn<double>("applied");
        // The limits are 0.85 and 1.3: 2.0 comes down to 1.3, 0.5 goes up to 0.85, and 1.1 lies
        // between and stays.
        QTest::newRow("large") << 2.0 << 1.3;
        QTest::newRow("small") << 0.5 << 0.85;
        QTest::newRow("inside") << 1.1 << 1.1;
    }
    void textScaleIsClamped()
    {
        QFETCH(double, platform);
        QFETCH(double, applied);
        QCOMPARE(clampTextScale(platform), applied);
    }

    void tapOnEmptyAreaTakesFocusFromTextField()
    {
        MainWindow window(context());
        auto *page = new QWidget;
        auto *field = new QLineEdit(page);
        auto *button = new QPushButton(QStringLiteral("Go"), page);
        // The page has no layout, so its children start at the same corner; without the move the
        // button would cover the field.
        button->move(0, 60);
        auto *empty = new QWidget(page);
        empty->setGeometry(200, 200, 100, 100);
        window.navigator()->push(page, QStringLiteral("/test"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus();
        // Focus arrives only when the window becomes active, which may take a few events.
        QTRY_VERIFY(field->hasFocus());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!field->hasFocus() || button->hasFocus()); // a button takes the focus as controls do
        field->setFocus();
        // A plain QWidget takes no focus on a click, so Qt alone would leave it in the field. The
        // application has to clear it.
        QTest::mouseClick(empty, Qt::LeftButton);
        QVERIFY(!field->hasFocus());
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
