/*
 * Tests the page that edits a device's stream addresses, with no peer involved: the test fills the
 * device's JSON by hand and builds the page on it. The JSON has to be in place before the page is
 * made, because the tests expect the fields to show it straight after construction. An address
 * lives in two places, as input_N under settings["streams"] and as streamUrl in port record N, so
 * the saving tests look at both. Edits go through the fields, a save through the button or the
 * action, and the outcome is read from the JSON, the signals and the field errors.
 */
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/stream_settings.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/devices/kv719/stream_settings_page.h"
#include "ui/widgets/message_bars.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv719;

namespace {
// Records are keyed by input number as text. Only "1" starts with a streamUrl, so clearing field 1
// must remove a key while filling field 0 must add one.
Json portRecords()
{
    return Json{{"0", {{"descp", "Camera"}}}, {"1", {{"descp", "Laptop"}, {"streamUrl", "rtsp://10.0.0.2/old"}}},
                {"2", {{"descp", "Player"}}}};
}
} // namespace

class TestStreamSettingsPage : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
private Q_SLOTS:
    void inputsFollowThePortCount_data()
    {
        QTest::addColumn<int>("portCount");
        QTest::addColumn<int>("inputs");
        // Both rows fit half the port count less one: 24 / 2 - 1 = 11 and 48 / 2 - 1 = 23.
        QTest::newRow("24-port switch") << 24 << 11;
        QTest::newRow("48-port switch") << 48 << 23;
    }
    void inputsFollowThePortCount()
    {
        QFETCH(int, portCount);
        QFETCH(int, inputs);
        Device device(m_sandbox.context());
        device.portCount = portCount;
        // Without a "streams" key the page still has to open, and it is expected to leave an empty
        // object there.
        device.settings = Json::object();
        StreamSettingsPage page(&device);
        QCOMPARE(page.inputCount(), inputs);
        QVERIFY(device.settings["streams"].is_object());
        QVERIFY(device.settings["streams"].empty());
        for (int n = 0; n < inputs; ++n)
            QVERIFY(page.field(n)->text().isEmpty());
    }

    void saveStoresTrimmedAddressesAndRemovesEmptiedOnes()
    {
        Device device(m_sandbox.context());
        device.settings = Json{{"streams", {{"input_1", "rtsp://10.0.0.2/old"}, {"input_2", "http://10.0.0.3/a.m3u8"}}}};
        device.ports = portRecords();
        StreamSettingsPage page(&device);
        QCOMPARE(page.field(1)->text(), QStringLiteral("rtsp://10.0.0.2/old"));
        page.field(0)->setText(QStringLiteral("  rtsp://10.0.0.1/cam  "));
        page.field(1)->setText(QString());
        // Blanks alone count as empty once trimmed, so input_2 goes from the settings although the
        // field is not empty.
        page.field(2)->setText(QStringLiteral("   "));
        // Watched from here on, so the counts below cover the click and not the edits before it.
        QSignalSpy changes(&device, &DeviceObject::changed);
        QSignalSpy saved(&page, &StreamSettingsPage::saved);
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::status));
        QCOMPARE(device.settings["streams"], (Json{{"input_0", "rtsp://10.0.0.1/cam"}}));
        QCOMPARE(device.ports["0"]["streamUrl"], Json("rtsp://10.0.0.1/cam"));
        QVERIFY(!device.ports["1"].contains("streamUrl"));
        QVERIFY(!device.ports["2"].contains("streamUrl"));
        QVERIFY(!device.ports.contains("3")); // no record is made for an input without one
    }

    void invalidAddressKeepsEverything_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no scheme") << "192.168.1.50/live";
        QTest::newRow("host and port only") << "192.168.1.50:554";
        QTest::newRow("not an address") << "rtsp://exa mple/%zz";
    }
    void invalidAddressKeepsEverything()
    {
        QFETCH(QString, text);
        Device device(m_sandbox.context());
        device.settings = Json{{"streams", {{"input_1", "rtsp://10.0.0.2/old"}}}};
        device.ports = portRecords();
        const Json settingsBefore = device.settings, portsBefore = device.ports;
        StreamSettingsPage page(&device);
        // A good address beside the bad one: it gets no error of its own, yet it must not be
        // stored either, since one bad field holds back the whole save.
        page.field(0)->setText(QStringLiteral("rtsp://10.0.0.1/cam"));
        page.field(2)->setText(text);
        QSignalSpy saved(&page, &StreamSettingsPage::saved);
        page.findChild<QToolButton *>(QStringLiteral("saveAction"))->click();
        QCOMPARE(saved.count(), 0);
        QCOMPARE(page.fieldError(2), QStringLiteral("Please enter a valid URL"));
        QVERIFY(page.fieldError(0).isEmpty());
        QCOMPARE(device.settings, settingsBefore);
        QCOMPARE(device.ports, portsBefore);
    }

    void clearButtonFollowsTheLastRedraw()
    {
        Device device(m_sandbox.context());
        device.settings = Json{{"streams", {{"input_0", "rtsp://10.0.0.1/cam"}}}};
        StreamSettingsPage page(&device);
        page.resize(480, 640);
        // isVisible() is false for children of a page that is not shown, so the checks below need
        // this.
        page.show();
        auto clearOf = [&page](int n) { return page.field(n)->parentWidget()->findChild<QToolButton *>(); };
        QVERIFY(clearOf(0)->isVisible());
        QVERIFY(!clearOf(1)->isVisible());
        test::saveScreenshot(&page, QStringLiteral("kv719_stream_settings"));
        // Typing alone does not bring the button; Return does.
        QTest::keyClicks(page.field(1), QStringLiteral("rtsp://x/y"));
        QVERIFY(!clearOf(1)->isVisible());
        QTest::keyClick(page.field(1), Qt::Key_Return);
        QVERIFY(clearOf(1)->isVisible());
        clearOf(0)->click();
        QVERIFY(page.field(0)->text().isEmpty());
        QVERIFY(!clearOf(0)->isVisible());
    }
};

QTEST_MAIN(TestStreamSettingsPage)
#include "tst_stream_settings_page.moc"
