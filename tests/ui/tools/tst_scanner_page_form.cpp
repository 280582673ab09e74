// The scanner page's form as a new user meets it (no network): a refused
// range marks the end that is wrong and says how large a range was, the range
// comes from the computer's Wi-Fi or wired address or stays empty, Enter in
// an address field starts the scan, and the product lists show names, never
// the catalog's internal numbers.
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/tools/network_scanner/fixed_network_info.h"
#include "core/tools/network_scanner/network_scanner_controller.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/tools/network_scanner/host_result_tile.h"
#include "ui/tools/network_scanner/import_review_dialog.h"
#include "ui/tools/network_scanner/network_scanner_page.h"
#include "ui/tools/network_scanner/scan_result_list.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::scanner;
using test::waitTask;

namespace {

// Drives the scanner page with a probe that reports any address as reachable and with a network
// description chosen by the test. Each page test makes its own sandbox, opens the device database
// before building the page and waits for the products, then types or clicks and reads the labels
// by object name. The network object is passed as a raw pointer and stays the test's own; it is
// declared before the page and so outlives it. Null stands for no such object.
NetworkScannerServices offlineServices(test::Sandbox &sandbox, const NetworkInfo *network)
{
    NetworkScannerServices services = NetworkScannerPage::servicesFor(sandbox.context());
    services.localNetworkPermission = nullptr;
    services.network = network;
    // Answers without waiting for anything, so a sweep over an accepted range ends without traffic
    // and finds each address alive.
    services.probe = [](QString) -> QCoro::Task<HostProbeResult> { co_return HostProbeResult{true, 4}; };
    return services;
}

// Sends real key events instead of calling setText(), which would not emit textEdited. The old
// content is selected and deleted first, so the new text replaces it; the page sees one edit per
// key.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Gives an empty string for a missing label, a hidden one and a blank one alike, so comparing with
// "" means that the user sees no text there. Visibility is judged relative to the page, whether or
// not the page itself is on screen.
QString shownText(QWidget *page, const QString &name)
{
    auto *label = page->findChild<QLabel *>(name);
    return label && label->isVisibleTo(page) ? label->text() : QString();
}

} // namespace

class TestScannerPageForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    // Qt Test runs the function below once per row. An empty startError or endError means that
    // this field must carry no mark.
    void refusedRangeMarksItsFields_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("startError");
        QTest::addColumn<QString>("endError");
        const QString tooMany = QString::fromUtf8("10.0.0.1 – 10.0.15.254 holds 4,094 addresses.");
        QTest::newRow("too many, 800x600") << QSize(800, 600) << "10.0.0.1" << "10.0.15.254" << tooMany
                                           << "4,094 addresses (max 1025)" << "4,094 addresses (max 1025)";
        QTest::newRow("too many, 1280x800") << QSize(1280, 800) << "10.0.0.1" << "10.0.15.254" << tooMany
                                            << "4,094 addresses (max 1025)" << "4,094 addresses (max 1025)";
        // Both addresses are well formed and differ in the last number, 200 against 20, so the
        // order is what is refused and the end alone is marked.
        QTest::newRow("end before start") << QSize(800, 600) << "192.168.1.200" << "192.168.1.20"
                                          << "End IP 192.168.1.20 comes before Start IP 192.168.1.200." << ""
                                          << "Below the start address";
        // 300 does not fit in one byte of an IPv4 address, whose largest value is 255.
        QTest::newRow("end not an address") << QSize(800, 600) << "192.168.1.1" << "192.168.1.300"
                                            << "End IP \"192.168.1.300\" is not an IPv4 address." << ""
                                            << "Not an IPv4 address";
    }
    void refusedRangeMarksItsFields()
    {
        QFETCH(QSize, size);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, detail);
        QFETCH(QString, startError);
        QFETCH(QString, endError);
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        NetworkScannerPage page(sandbox.context(), offlineServices(sandbox, nullptr));
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The products arrive after the page is shown; waiting for them keeps the typing from
        // overlapping with the page's loading.
        QTRY_VERIFY(!page.controller().products().isEmpty());
        auto *startField = page.findChild<QLineEdit *>(QStringLiteral("startIp"));
        auto *endField = page.findChild<QLineEdit *>(QStringLiteral("endIp"));
        typeInto(startField, start);
        typeInto(endField, end);
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("startScan")), Qt::LeftButton);

        QTRY_COMPARE(shownText(&page, QStringLiteral("errorText")),
                     QStringLiteral("Enter a valid IP range (max 1025 addresses). ") + detail);
        // A refused range must not leave a scan running behind the message.
        QVERIFY(!page.controller().isScanning());
        QCOMPARE(shownText(&page, QStringLiteral("startIpError")), startError);
        QCOMPARE(shownText(&page, QStringLiteral("endIpError")), endError);
        // The tooltip repeats the mark's text, and is empty for a field that is not marked.
        QCOMPARE(startField->toolTip(), startError);
        QCOMPARE(endField->toolTip(), endError);
        // The part of the row's name before the comma is used, as the size is added separately:
        // "too many, 800x600" becomes scanner_range_refused_too_many_800x600.
        test::saveScreenshot(&page, QStringLiteral("scanner_range_refused_%1_%2x%3")
                                        .arg(QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0).replace(u' ', u'_'))
                                        .arg(size.width())
                                        .arg(size.height()));

        // Editing the range takes the marks away; the message stays until dismissed.
        QTest::keyClick(endField, Qt::Key_Backspace);
        QTRY_VERIFY(shownText(&page, QStringLiteral("endIpError")).isEmpty());
        QVERIFY(shownText(&page, QStringLiteral("startIpError")).isEmpty());
        QVERIFY(!shownText(&page, QStringLiteral("errorText")).isEmpty());
    }

    // Enter in either address field asks for the scan as the button does: a
    // range too large is refused with the same words.
    void enterInAnAddressFieldStartsTheScan_data()
    {
        // The column holds the object name by which the field is looked up.
        QTest::addColumn<QString>("field");
        QTest::newRow("Start IP") << QStringLiteral("startIp");
        QTest::newRow("End IP") << QStringLiteral("endIp");
    }
    void enterInAnAddressFieldStartsTheScan()
    {
        QFETCH(QString, field);
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        NetworkScannerPage page(sandbox.context(), offlineServices(sandbox, nullptr));
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(!page.controller().products().isEmpty());
        typeInto(page.findChild<QLineEdit *>(QStringLiteral("startIp")), QStringLiteral("10.0.0.1"));
        typeInto(page.findChild<QLineEdit *>(QStringLiteral("endIp")), QStringLiteral("10.0.15.254"));
        auto *typed = page.findChild<QLineEdit *>(field);
        // Typing has left the focus in the End IP field, so it is moved to the field of this row
        // before Return is sent.
        typed->setFocus();
        QTest::keyClick(typed, Qt::Key_Return);
        QTRY_COMPARE(shownText(&page, QStringLiteral("errorText")),
                     QStringLiteral("Enter a valid IP range (max 1025 addresses). ")
                         + QString::fromUtf8("10.0.0.1 – 10.0.15.254 holds 4,094 addresses."));
        QCOMPARE(shownText(&page, QStringLiteral("startIpError")), QStringLiteral("4,094 addresses (max 1025)"));
    }

    // The range comes from the computer's own network; with neither Wi-Fi nor
    // a wired address it stays empty and the page says why.
    void rangeFromTheComputersNetwork_data()
    {
        QTest::addColumn<bool>("wired");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("status");
        QTest::newRow("wired only") << true << "10.40.0.1" << "10.40.0.254"
                                    << QStringLiteral("Using subnet from 10.40.0.17");
        // The hyphen in "Wi-Fi" is the non-breaking one (U+2011), so a label written with an
        // ordinary hyphen would not compare equal.
        QTest::newRow("no address") << false << "" << ""
                                    << QString::fromUtf8("No Wi\u2011Fi or wired network address found on this "
                                                         "computer — enter the range to scan");
    }
    void rangeFromTheComputersNetwork()
    {
        QFETCH(bool, wired);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, status);
        test::FixedNetworkInfo network;
        // The loopback address is there in both rows. In the row without a wired address it is the
        // sole entry, and the range must still stay empty, so loopback does not count as a network
        // to scan.
        InterfaceAddress loop = test::interfaceAddress("127.0.0.1", false);
        loop.loopback = true;
        network.addresses = {loop};
        if (wired)
            network.addresses.append(test::interfaceAddress("10.40.0.17", false));
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        NetworkScannerPage page(sandbox.context(), offlineServices(sandbox, &network));
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(!page.controller().products().isEmpty());
        auto *startField = page.findChild<QLineEdit *>(QStringLiteral("startIp"));
        auto *endField = page.findChild<QLineEdit *>(QStringLiteral("endIp"));
        // The start is polled and the end compared at once, which requires the page to fill both
        // in the same step.
        QTRY_COMPARE(startField->text(), start);
        QCOMPARE(endField->text(), end);
        QTRY_COMPARE(shownText(&page, QStringLiteral("statusLine")), status);
        if (!wired) {
            QVERIFY(!startField->placeholderText().isEmpty());
            // The button asks again and still finds nothing to fill in.
            QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("useWifiSubnet")), Qt::LeftButton);
            QCOMPARE(startField->text(), QString());
            QCOMPARE(shownText(&page, QStringLiteral("statusLine")), status);
        }
        test::saveScreenshot(&page, QStringLiteral("scanner_range_%1").arg(wired ? QStringLiteral("wired")
                                                                                 : QStringLiteral("no_address")));
    }

    // The product chooser of a marked host and the import review name each
    // product; only the maker's models carry their catalog number.
    void productsByName()
    {
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        NetworkScannerPage page(sandbox.context(), offlineServices(sandbox, nullptr));
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        NetworkScannerController &c = page.controller();
        QTRY_VERIFY(!c.products().isEmpty());
        c.setAutoEnrich(false);
        // Start and end are equal, so the range holds exactly one address and one tile is
        // expected.
        c.setStartIp(QStringLiteral("127.0.0.1"));
        c.setEndIp(QStringLiteral("127.0.0.1"));
        // Runs the scan to its end; the tile is still polled for, since the list is updated
        // separately from the task.
        waitTask(c.startScan());
        QTRY_VERIFY(page.results()->tileFor(QStringLiteral("127.0.0.1")));
        HostResultTile *tile = page.results()->tileFor(QStringLiteral("127.0.0.1"));
        c.toggleManaged(tile->host(), true);
        auto *chooser = tile->findChild<QComboBox *>(QStringLiteral("productChooser"));
        // The chooser is filled after the host is marked, with one entry for each product the
        // controller knows.
        QTRY_COMPARE(chooser->count(), int(c.products().size()));
        QStringList items;
        for (int i = 0; i < chooser->count(); ++i)
            items << chooser->itemText(i);
        // Models with a catalog number read like "KV-735 (735)", so an opening bracket followed by
        // a minus sign would be a negative number showing through.
        for (const QString &item : std::as_const(items))
            QVERIFY2(!item.contains(QStringLiteral("(-")), qPrintable(item));
        QVERIFY(items.contains(QStringLiteral("Apple TV")));
        QVERIFY(items.contains(QStringLiteral("Layout Device")));
        QVERIFY(items.contains(QStringLiteral("KV-735 (735)")));

        // Stays empty when the catalog has no such product, and the check after the loop then ends
        // the test before the value is used.
        std::optional<ProductItem> appleTv;
        for (const ProductItem &p : c.products())
            if (p.modelName == QStringLiteral("Apple TV"))
                appleTv = p;
        QVERIFY(appleTv);
        // Set through the controller and not through the chooser, so the comparison below shows
        // that the tile follows the controller's state.
        c.setHostProduct(tile->host(), *appleTv);
        c.setHostTag(tile->host(), QStringLiteral("Lobby"));
        QTRY_COMPARE(chooser->currentText(), QStringLiteral("Apple TV"));
        test::settle(&page);
        // The tile may lie below the visible part of an 800 x 600 page; scrolling to it matters
        // for the screenshot and not for the checks.
        page.findChild<QScrollArea *>(QStringLiteral("scannerScroll"))->ensureWidgetVisible(chooser);
        test::saveScreenshot(&page, QStringLiteral("scanner_product_chosen"));
        // Uses the controller's own previews, so the product name has passed through the whole
        // choice. The dialog has the page as its parent but lives on the stack: declared after the
        // page, it is destroyed first and the page does not try to delete it.
        ImportReviewDialog review(c.importPreviews(), &page);
        review.show();
        QStringList texts;
        for (QLabel *label : review.findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(QStringLiteral("Apple TV")), qPrintable(texts.join(u'|')));
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!text.contains(QStringLiteral("(-")), qPrintable(text));
        test::saveScreenshot(&review, QStringLiteral("scanner_import_review_names"));
    }
};

QTEST_MAIN(TestScannerPageForm)
#include "tst_scanner_page_form.moc"
