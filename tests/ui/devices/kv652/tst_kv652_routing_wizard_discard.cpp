// The KV-652 routing wizard's question before Back leaves it: Enter and
// Escape keep the wizard open (the safe answer holds the focus), and only
// "Continue" leaves. On the demo switches, under an X server, where the
// focus goes as on a desktop.
#include "core/data/device_data.h"
#include "core/devices/kv652/device.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kv652/main_page.h"
#include "ui/devices/kv652/routing_wizard_page.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv652;

namespace {

DeviceItem kv652DiscardRecord()
{
    Json map = {{"id", 9},           {"tag", "Demo KV-652"}, {"ipaddr", "999.999.999.999"},
                {"username", "admin"}, {"password", ""},        {"modelid", 652},
                {"kvId", "652"},       {"kvIdAlt", ""},         {"displayName", "PoE Switch with Routing Wizard"},
                {"modenamelist", ""},  {"portnamelist", ""},    {"savemodelist", ""},
                {"data", ""},          {"layoutData", ""},      {"listorder", 9}};
    return DeviceItem::fromMap(map);
}

// Finds the open question among the top-level windows. Hidden dialogs are skipped, so one that has
// closed but is not yet deleted counts as gone; null means no question is showing.
ConfirmationDialog *kv652DiscardQuestion()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ConfirmationDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestKv652RoutingWizardDiscard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { applyTheme(*qApp); }

    void backAsksAndKeepsTheWizard_data()
    {
        // A key of 0 stands for the row that clicks the Continue button instead of typing.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("Continue") << 0 << true;
    }
    void backAsksAndKeepsTheWizard()
    {
        QFETCH(int, key);
        QFETCH(bool, leaves);
        // Declared before the window, so it is destroyed after it and the context outlives the
        // window that uses it.
        test::Sandbox sandbox;
        // The database has to be ready before the main window is built on the same context.
        test::waitTask(sandbox.context().devices().initDatabase());
        MainWindow window(sandbox.context());
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        // Keyboard focus exists only in an active window, so the key rows depend on this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *top = window.navigator()->pushNamed(QStringLiteral("/MainPageKV652"),
                                                     {{QStringLiteral("deviceItem"), QVariant::fromValue(kv652DiscardRecord())}});
        // The pushed widget may be the page itself or a wrapper around it, so both are tried.
        QPointer<MainPage> page = qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
        QVERIFY(page);
        QTRY_VERIFY(page->device()->time != nullptr);
        page->runMenuEntry(QStringLiteral("Routing Wizard"));
        // A QPointer turns null when the page is deleted, which lets the checks after the dialog
        // compare it without touching a dead object.
        QPointer<RoutingWizardPage> wizard;
        QTRY_VERIFY((wizard = qobject_cast<RoutingWizardPage *>(window.navigator()->top())) && wizard->isVisible());

        QTest::mouseClick(wizard->findChild<QPushButton *>(QStringLiteral("wizardBack")), Qt::LeftButton);
        ConfirmationDialog *question = nullptr;
        // The question is looked up anew on each try, since it may appear some turns of the event
        // loop after the click.
        QTRY_VERIFY((question = kv652DiscardQuestion()) != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(question));
        QCOMPARE(question->findChild<QLabel *>(QStringLiteral("confirmationMessage"))->text(),
                 QStringLiteral("Are you sure you want to discard changes and return to the previous page?"));
        test::saveScreenshot(question, QStringLiteral("kv652_routing_wizard_discard_question"));
        if (key != 0) {
            // The key goes to whichever widget holds the focus, not to a named button, so the row
            // tests the dialog's own choice of focus. Waiting until that widget lies inside the
            // question keeps the key from landing in the wizard behind it.
            QTRY_VERIFY(QApplication::focusWidget() && question->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        } else {
            QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("continueButton")), Qt::LeftButton);
        }
        // All three answers close the question; they differ only in what happens to the wizard.
        QTRY_VERIFY(!kv652DiscardQuestion());
        if (leaves) {
            // Holds whether the wizard is merely off the top or already deleted, as a null pointer
            // also differs from the page now on top.
            QTRY_VERIFY(window.navigator()->top() != wizard);
        } else {
            // Long enough for a leave on its way to have landed: the next turns of the loop.
            test::settle(&window);
            // Staying cannot be waited for with a retry, which would pass on its first look, so it
            // is checked once after settling. The null test comes first so that a deleted wizard
            // fails even if the navigator had no top page.
            QVERIFY2(wizard && window.navigator()->top() == wizard, "the wizard was left");
        }
    }
};

QTEST_MAIN(TestKv652RoutingWizardDiscard)
#include "tst_kv652_routing_wizard_discard.moc"
