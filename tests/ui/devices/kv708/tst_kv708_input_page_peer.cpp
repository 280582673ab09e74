// The Input tab of a KV-708 over the fakes of one unit: who is listed where,
// the counts, the empty lists, the cast button, and the tab change that
// closes the layouts sheet first.
#include "kv708_page_rig.h"

#include "ui/devices/kv708/control_page.h"
#include "ui/devices/kv708/input_page.h"

#include <QToolButton>

using namespace kelzo;
using namespace kelzo::kv708;
using test::Kv708PageRig;

class TestKv708InputPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Six senders give seven rows: A, B, C and N come with the rig, and D and E are added by the
    // test. Connected counts A, B, C, N and D, Mobile counts A a second time, and Disconnected
    // counts E. The two window shapes expect the same lists.
    void lists_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("connected");
        // A is a mobile sender that shares (in two lists), D shares while disconnected, E is gone.
        QTest::newRow("landscape") << QSize(1024, 640) << false
                                   << QStringList{"Connected (5)", "Mobile (1)", "Disconnected (1)"}
                                   << QStringList{"A", "B", "C", "N", "D"};
        QTest::newRow("portrait") << QSize(600, 800) << false
                                  << QStringList{"Connected (5)", "Mobile (1)", "Disconnected (1)"}
                                  << QStringList{"A", "B", "C", "N", "D"};
        QTest::newRow("nobody") << QSize(1024, 640) << true
                                << QStringList{"Connected (0)", "Mobile (0)", "Disconnected (0)"} << QStringList();
    }
    // The fakes are changed after the rig is up but before the page opens, so no read sees the
    // rig's default senders alone.
    void lists()
    {
        QFETCH(QSize, window);
        QFETCH(bool, empty);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, connected);
        Kv708PageRig rig(window);
        QVERIFY(rig.up());
        Json gone = test::presentationButton("E", "192.168.43.140");
        gone["connected"] = false;
        Json away = test::presentationButton("D", "192.168.43.141");
        // D and E are both marked as not connected; the sharing line added for D alone is what
        // moves it to the Connected list.
        away["connected"] = false;
        if (empty) {
            rig.web().buttons["connectedDevs"] = Json::array();
            // Clearing the buttons alone would not do, because a sharing line can also put a
            // sender in the Connected list, as D shows.
            rig.unit().sharingLines.clear();
        } else {
            rig.web().buttons["connectedDevs"].push_back(away);
            rig.web().buttons["connectedDevs"].push_back(gone);
            rig.unit().sharingLines << test::sharingLine(QStringLiteral("c0a82b8d"), "D");
        }
        QVERIFY(rig.open(QStringLiteral("708")));
        // The read is finished before the tab opens, so the lists are compared at once, without
        // retries.
        QVERIFY(rig.read());
        QTest::mouseClick(rig.page->findChild<QToolButton *>(QStringLiteral("tab_Input")), Qt::LeftButton);
        InputPage *page = rig.page->inputPage();
        QVERIFY(page);
        QStringList shown;
        // The order of the kinds must match the order of the headers column.
        for (auto kind : {InputListView::Kind::connected, InputListView::Kind::mobile, InputListView::Kind::disconnected})
            shown << page->list(kind)->header()->text();
        QCOMPARE(shown, headers);
        // Compares the order as well as the names: D comes after the four connected senders.
        QCOMPARE(page->list(InputListView::Kind::connected)->rowTitles(), connected);
        // One flag serves the three lists, so a data row that is not empty needs at least one
        // sender in each of them.
        for (auto kind : {InputListView::Kind::connected, InputListView::Kind::mobile, InputListView::Kind::disconnected})
            QCOMPARE(page->list(kind)->showsNoDevices(), empty);
        if (!empty) {
            QCOMPARE(page->list(InputListView::Kind::mobile)->rowTitles(), QStringList{"A"});
            QCOMPARE(page->list(InputListView::Kind::disconnected)->rowTitles(), QStringList{"E"});
        }
        rig.screenshot(QStringLiteral("kv708_input_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    void castButtonSharesThroughTheEngine()
    {
        Kv708PageRig rig;
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QVERIFY(rig.read());
        rig.page->selectTab(1);
        InputListView *list = rig.page->inputPage()->list(InputListView::Kind::connected);
        // Row 3 is checked by name before its button is clicked, so a changed order fails here and
        // not as a share of the wrong sender.
        QCOMPARE(list->rowTitles().value(3), QStringLiteral("N"));
        QTest::mouseClick(list->castButtons().at(3), Qt::LeftButton);
        // While no batch has arrived, value(0) gives an empty list, so the comparison retries
        // instead of reading out of range. The batch must hold this one line and nothing else.
        QTRY_COMPARE(rig.batchesWith(QStringLiteral("button s")).value(0),
                     QStringList{QStringLiteral("button share ") + test::kHexN});
        // The command can reach the fake before the device lets polling go on, hence the wait.
        QTRY_VERIFY(!rig.device()->pollingHeld());
    }

    // Covers two clicks with the sheet open: on the tab already shown, then on the other one. The
    // checks follow each click directly, so the sheet has to close within the click itself.
    void tabChangeClosesTheSheetFirst()
    {
        Kv708PageRig rig;
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QTest::mouseClick(rig.page->controlPage()->layoutsButton(), Qt::LeftButton);
        QVERIFY(rig.device()->bottomSheetOpen);
        // The tab already shown: the sheet closes, the page stays.
        QTest::mouseClick(rig.page->findChild<QToolButton *>(QStringLiteral("tab_Control")), Qt::LeftButton);
        QVERIFY(!rig.device()->bottomSheetOpen);
        // The device's flag and the page's sheet are separate states, so both are checked; a
        // cleared flag alone would not prove that the sheet is gone.
        QVERIFY(rig.page->controlPage() && !rig.page->controlPage()->sheet());
        // The same page object must still be on top: the click may close the sheet but not leave
        // or rebuild the page.
        QCOMPARE(rig.navigator()->top()->findChild<kv708::MainPage *>(), rig.page.data());
        rig.page->controlPage()->openLayoutBottomSheet();
        QTest::mouseClick(rig.page->findChild<QToolButton *>(QStringLiteral("tab_Input")), Qt::LeftButton);
        QVERIFY(!rig.device()->bottomSheetOpen);
        // The click that closed the sheet must also have changed the tab, with no second click
        // needed.
        QVERIFY(rig.page->inputPage());
    }
};

QTEST_MAIN(TestKv708InputPage)
#include "tst_kv708_input_page_peer.moc"
