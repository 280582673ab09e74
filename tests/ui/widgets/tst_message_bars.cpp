/*
 * Exercises the messages shown over a page, those shown over the whole window, and the
 * confirmation dialog, each in a real main window with a sandbox of its own. Page bars belong to
 * one page of the navigator and are found again through pageMessageBar. Overlay bars are shown
 * without naming a window and share one place with the loading overlay, so a new one takes over
 * from the last. Both kinds close by themselves after a while, which the tests wait for with a 5
 * second limit.
 */
#include "ui/app/main_window.h"
#include "support/wait_task.h"
#include "support/sandbox.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;

namespace {

// A missing bar gives an empty string, but a bar that exists must contain the messageText label.
QString barMessage(QWidget *bar)
{
    return bar ? bar->findChild<QLabel *>(QStringLiteral("messageText"))->text() : QString();
}

} // namespace

class TestMessageBars : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void pageBarReplacesTheEarlierOneAndCloses()
    {
        test::Sandbox sandbox;
        MainWindow window(sandbox.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *page = window.navigator()->pushNamed(QStringLiteral("/CategoryPage"));
        showNSnackbar(page, QStringLiteral("first"));
        // Called with a label inside the page, not the page itself; the bar must still land on the
        // page that holds the label.
        showSnackbar(QStringLiteral("second"), page->findChild<QLabel *>());
        const auto bars = page->findChildren<QWidget *>(QStringLiteral("pageMessageBar"), Qt::FindDirectChildrenOnly);
        // Counts visible bars, since the replaced one may still exist as a hidden child until it
        // is deleted.
        QCOMPARE(std::count_if(bars.begin(), bars.end(), [](QWidget *w) { return w->isVisible(); }), 1);
        QCOMPARE(barMessage(pageMessageBar(page)), QStringLiteral("second"));
        // The bar's lower edge lies in the bottom half of the page.
        QVERIFY(pageMessageBar(page)->geometry().bottom() > page->height() / 2);
        QTRY_VERIFY_WITH_TIMEOUT(!pageMessageBar(page), 5000);
    }

    void pageBarOfAClosedPageShowsNothing()
    {
        test::Sandbox sandbox;
        MainWindow window(sandbox.context());
        window.show();
        QWidget *page = window.navigator()->pushNamed(QStringLiteral("/CategoryPage"));
        window.navigator()->pop();
        // The message arrives after its page has left the navigator, as from work that finishes
        // late, and must not create a bar.
        showNSnackbar(page, QStringLiteral("late"));
        QVERIFY(!pageMessageBar(page));
    }

    void overlayBarsAndTheLoadingOverlayReplaceEachOther()
    {
        test::Sandbox sandbox;
        MainWindow window(sandbox.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The return value tells whether there was something to close: false here, true with a bar
        // open further down, and false again right after that.
        QVERIFY(!closeAllSnackbars());
        showLoadingOverlay(10, QStringLiteral("Saving"));
        QCOMPARE(overlayMessageBars().size(), 1);
        QCOMPARE(overlayMessageBars().first()->objectName(), QStringLiteral("loadingOverlay"));
        // The loading overlay covers the whole window, whereas a bar is checked for the full width
        // alone.
        QCOMPARE(overlayMessageBars().first()->geometry(), window.rect());
        showRSnackbar(QStringLiteral("Saved"));
        // Still one entry: the bar took the overlay's place and was not stacked on top of it.
        QCOMPARE(overlayMessageBars().size(), 1);
        QWidget *bar = overlayMessageBars().first();
        QCOMPARE(barMessage(bar), QStringLiteral("Saved"));
        QCOMPARE(bar->width(), window.width());
        QTest::mouseClick(bar, Qt::LeftButton); // a tap closes it
        QVERIFY(overlayMessageBars().isEmpty());
        showRSnackbar(QStringLiteral("Short"), 1);
        QVERIFY(closeAllSnackbars());
        QVERIFY(!closeAllSnackbars());
        showRSnackbar(QStringLiteral("Timed"));
        QTRY_VERIFY_WITH_TIMEOUT(overlayMessageBars().isEmpty(), 5000);
    }

    void confirmationRunsTheActionOnlyOnContinue_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ran");
        QTest::newRow("continue") << "continueButton" << true;
        QTest::newRow("cancel") << "cancelButton" << false;
    }
    void confirmationRunsTheActionOnlyOnContinue()
    {
        QFETCH(QString, button);
        QFETCH(bool, ran);
        test::Sandbox sandbox;
        MainWindow window(sandbox.context());
        window.show();
        bool actionRan = false;
        // Queued before the dialog opens, because waitTask below does not return until the dialog
        // is answered. The timer fires once the event loop runs in there, and its click is what
        // ends the wait.
        QTimer::singleShot(0, &window, [&window, button] {
            auto *dialog = window.findChild<ConfirmationDialog *>();
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("confirmationMessage"))->text(),
                     QStringLiteral("Delete this device?"));
            dialog->findChild<QPushButton *>(button)->click();
        });
        // The wait is part of the same expression as the call, so the action and the flag it
        // refers to are still alive when Continue runs it.
        const bool result = kelzo::test::waitTask(showConfirmationModal(&window, QStringLiteral("Delete this device?"),
                                                                 [&actionRan]() -> QCoro::Task<> {
                                                                     actionRan = true;
                                                                     co_return;
                                                                 }));
        // The result and the action go together: true and run for Continue, false and not run for
        // Cancel.
        QCOMPARE(result, ran);
        QCOMPARE(actionRan, ran);
    }
};

QTEST_MAIN(TestMessageBars)
#include "tst_message_bars.moc"
