// The review before an import of scanned hosts: its words for one device and
// for several, and a row per device with its tag, product and address.
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/tools/network_scanner/import_review_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::scanner;

namespace {

QList<DeviceImportPreview> previews(int count)
{
    QList<DeviceImportPreview> list;
    ProductItem product;
    product.id = 735;
    product.modelName = QStringLiteral("KV-735");
    product.kvId = QStringLiteral("735");
    for (int i = 0; i < count; ++i) {
        auto host = std::make_shared<ScannedHost>(QStringLiteral("10.0.0.%1").arg(i + 10));
        host->tag = QStringLiteral("Rack %1").arg(i + 1);
        list << DeviceImportPreview{host, product};
    }
    return list;
}

} // namespace

class TestScannerImportReview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void wordsFitTheCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << "This device will be added to your home device list:";
        QTest::newRow("two") << 2 << "These 2 devices will be added to your home device list:";
        QTest::newRow("eleven") << 11 << "These 11 devices will be added to your home device list:";
    }
    void wordsFitTheCount()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        ImportReviewDialog review(previews(count));
        review.show();
        QCOMPARE(review.findChild<QLabel *>(QStringLiteral("messageText"))->text(), text);
        // A list of whole label texts, so looking for "Rack 1" is not satisfied by a label that
        // says "Rack 11".
        QStringList shown;
        for (QLabel *label : review.findChildren<QLabel *>())
            shown << label->text();
        for (int i = 0; i < count; ++i) {
            QVERIFY(shown.contains(QStringLiteral("Rack %1").arg(i + 1)));
            // The previews set no login, so "admin" here is what the review shows for a host left
            // without one.
            QVERIFY(shown.contains(QStringLiteral("10.0.0.%1 · admin").arg(i + 10)));
        }
        // Counted rather than searched for: the rows share one product, and a single label would
        // pass a plain lookup.
        QCOMPARE(shown.count(QStringLiteral("KV-735 (735)")), count);
        test::saveScreenshot(&review, QStringLiteral("scanner_import_review_%1").arg(count));
    }
};

QTEST_MAIN(TestScannerImportReview)
#include "tst_scanner_import_review.moc"
