// The form's Test and opening the device from the home list reach the same
// verdict in the same words: a KV-612 at an address where nothing answers,
// one whose port takes the connection and never answers, one that refuses
// the password and one that logs in. The form takes a bare address, so the
// switches listen on port 80 of their loopback addresses (ctest runs this
// test in a namespace of its own, where it may).
#include "core/devices/switch_cgi/switch_cgi_session.h"
#include "core/services/http/http_client.h"
#include "peers/kv612/fake_kv612_switch.h"
#include "peers/kv612/kv612_records.h"
#include "support/ui/home_rows.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/devices/add_edit/add_edit_page.h"

#include <QTcpServer>

using namespace kelzo;

namespace {

// Two logins of two requests each at most, each given up after the client's
// receive limit of silence, the pause between them, and the second Test
// waits before it tells.
const int kVerdict_ms = 4 * HttpClient::Defaults{}.receiveTimeout_ms + 3000;

bool covers(QWidget *bar, QWidget *button)
{
    const QRect buttonArea(button->mapTo(bar->parentWidget(), QPoint(0, 0)), button->size());
    return bar->geometry().intersects(buttonArea);
}

} // namespace

class TestAddEditTestVerdict : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void testSaysWhatOpeningSays_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("opening");
        QTest::newRow("nothing listens") << "none" << "The device at 127.0.0.2 refused the connection";
        QTest::newRow("silent port") << "silent" << "The device at 127.0.0.3 did not answer in time: it took the connection, then sent nothing.";
        QTest::newRow("wrong password") << "wrong password" << "refused the user name or password";
        QTest::newRow("logs in") << "switch" << "";
    }
    void testSaysWhatOpeningSays()
    {
        QFETCH(QString, device);
        QFETCH(QString, opening);
        test::FakeKv612Switch fake;
        QTcpServer silent; // takes connections and never answers
        QString address = QStringLiteral("127.0.0.2");
        if (device == QLatin1String("silent")) {
            address = QStringLiteral("127.0.0.3");
            QVERIFY2(silent.listen(QHostAddress(address), 80), qPrintable(silent.errorString()));
        } else if (device != QLatin1String("none")) {
            QVERIFY(fake.listen(test::FakeCgiSwitch::Binding::Port80));
            address = fake.address();
        }
        const QString password = device == QLatin1String("wrong password") ? QStringLiteral("nope") : QStringLiteral("admin");
        const DeviceItem record = test::kv612Record(address, QStringLiteral("612"), QStringLiteral("admin"), password);

        test::AddEditFixture f;
        f.store({record});
        MyHomePage *home = f.showHome();
        QVERIFY(home);
        QString opened = QStringLiteral("Device connected.");
        if (!opening.isEmpty()) {
            QTRY_COMPARE(test::homeRowCount(home), 1);
            test::clickHomeRow(home, 0);
            QTRY_VERIFY_WITH_TIMEOUT(!f.pageMessage(home).isEmpty(), kVerdict_ms);
            opened = f.pageMessage(home);
            QVERIFY2(opened.contains(opening), qPrintable(opened));
            QTRY_VERIFY(!home->controller()->isOpening);
        }

        auto *page = f.open<AddEditPage>(QStringLiteral("612"), QStringLiteral("edit"), record);
        QVERIFY(page);
        page->testButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.pageMessage(page).isEmpty(), kVerdict_ms);
        QCOMPARE(f.pageMessage(page), opened);
        QWidget *bar = pageMessageBar(page);
        QVERIFY(bar);
        for (QWidget *button : {static_cast<QWidget *>(page->testButton()), page->findChild<QWidget *>(QStringLiteral("helpButton")),
                                page->findChild<QWidget *>(QStringLiteral("saveButton"))}) {
            QVERIFY(button && button->isVisible());
            QVERIFY2(!covers(bar, button), qPrintable(button->objectName()));
        }
        if (device == QLatin1String("none"))
            for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
                f.window()->resize(size);
                QTRY_COMPARE(f.window()->size(), size);
                QTRY_VERIFY(!covers(bar, page->testButton()));
                test::saveScreenshot(f.window(), QStringLiteral("add_edit_page_after_test_%1x%2").arg(size.width()).arg(size.height()));
            }
    }
};

QTEST_MAIN(TestAddEditTestVerdict)
#include "tst_add_edit_test_verdict_peer.moc"
