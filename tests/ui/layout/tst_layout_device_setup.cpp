// A layout device added from the catalog: its record, its user-lock editor
// with the layout page's functions, and its page that is not there yet.
#include "support/ui/home_rows.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/app/app_pages.h"
#include "ui/app/unsupported_page.h"
#include "ui/catalog/catalog_pages.h"
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/devices/add_edit/user_lock_modal.h"
#include "ui/home/home_page.h"
#include "ui/home/home_page_controller.h"
#include "ui/widgets/custom_card.h"
#include "ui/widgets/product_list_tile.h"

#include <QCheckBox>

using namespace kelzo;

class TestLayoutDeviceSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { closeAllSnackbars(); }

    void addedFromTheCatalog()
    {
        test::AddEditFixture f;
        MyHomePage *home = f.showHome();
        QVERIFY(home);
        home->controller()->onPressAdd();
        auto *catalog = f.topAs<CategoryPage>();
        QVERIFY(catalog);
        CustomCard *layouts = nullptr;
        QTRY_VERIFY(!catalog->findChildren<CustomCard *>().isEmpty());
        for (CustomCard *card : catalog->findChildren<CustomCard *>())
            if (card->category().title == QLatin1String("Layout"))
                layouts = card;
        QVERIFY(layouts);
        QTest::mouseClick(layouts, Qt::LeftButton, {}, QPoint(20, 20));
        auto *models = f.topAs<ProductListPage>();
        QVERIFY(models);
        ProductRow *row = nullptr;
        for (ProductRow *candidate : models->rows())
            if (candidate->product().kvId == QLatin1String("-2"))
                row = candidate;
        QVERIFY(row);
        // The catalog says the layout page is not in this version yet.
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("noControlPage"))->text(), AppPages::kNoControlPageText);
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
        auto *page = f.topAs<AddEditPage>();
        QVERIFY(page);
        QVERIFY(!page->ipField());

        // Its user lock offers the layout page's ten functions, none locked.
        page->userLockButton()->click();
        UserLockModal *modal = nullptr;
        QTRY_VERIFY((modal = page->findChild<UserLockModal *>()) && modal->isVisible());
        const QStringList functions = {"layout_lockEditToggle",  "layout_commandsBottomNav",    "layout_macrosBottomNav",
                                       "layout_variablesBottomNav", "layout_feedbackBubblesToggle", "layout_layoutRecovery",
                                       "deviceProperties_canvasSettings", "deviceProperties_manual",
                                       "deviceProperties_tcpConnections", "deviceProperties_httpSessions"};
        for (const QString &function : functions) {
            auto *box = modal->findChild<QCheckBox *>(QStringLiteral("function_") + function);
            QVERIFY2(box, qPrintable(function));
            QVERIFY(!box->isChecked());
        }
        test::saveScreenshot(f.window(), QStringLiteral("layout_device_user_lock"));
        modal->findChild<QAbstractButton *>(QStringLiteral("cancelButton"))->click();
        QTRY_VERIFY(!page->findChild<UserLockModal *>());

        test::type(page->nameField(), QStringLiteral("Meeting room"));
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        const std::optional<DeviceItem> stored = f.storedByName(QStringLiteral("Meeting room"));
        QVERIFY(stored);
        QCOMPARE(stored->kvId.get(), QStringLiteral("-2"));
        QCOMPARE(stored->modelid.get(), qint64(10002));
        // No layout is stored yet; the layout device page starts from the empty layout.
        QCOMPARE(stored->layoutData.get(), QString());

        // Opening it shows the page that says it is not in this version.
        home = qobject_cast<MyHomePage *>(f.navigator()->top());
        QTRY_COMPARE(test::homeRowCount(home), 1);
        test::clickHomeRow(home, 0);
        UnsupportedPage *unsupported = nullptr;
        QTRY_VERIFY((unsupported = f.navigator()->top()->findChild<UnsupportedPage *>())
                    || (unsupported = qobject_cast<UnsupportedPage *>(f.navigator()->top())));
        QCOMPARE(unsupported->findChild<QLabel *>(QStringLiteral("unsupportedText"))->text(), kUnsupportedText);
    }
};

QTEST_MAIN(TestLayoutDeviceSetup)
#include "tst_layout_device_setup.moc"
