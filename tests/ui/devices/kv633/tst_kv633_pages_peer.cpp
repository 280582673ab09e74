#include "core/devices/kv633/device.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/kv633/main_page.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv633;
using kelzo::test::FakeSxMatrix;

class TestKv633PagesPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The page opens against the fake as from the home list; each tab shows
    // the device, the display switches and audio switches send their lines,
    // a refused preset save says so, and leaving stores the record.
    void pages()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::Kv633);
        fake.groups[QStringLiteral("video_nf")] = {1, 1, 0, 1};
        fake.groups[QStringLiteral("video_mx")] = {0, 1, 1, 3};
        fake.names[QStringLiteral("outputs")] = QStringList{"Hall", "Stage", "Bar", "Lobby"};
        QVERIFY(fake.listen());
        test::DevicePageFixture env;
        DeviceItem record = test::sxRecord(fake.address(), QStringLiteral("633"));
        auto *page = env.open<MainPage>(record, QStringLiteral("/MainPageKV633"));
        QVERIFY(page);
        QTRY_VERIFY(fake.statusRequests > 0);
        QTRY_COMPARE(page->device()->outputPorts().at(0).name, QStringLiteral("Hall"));
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Audio", "EDID", "Status"}));

        auto *display = page->findChild<QPushButton *>(QStringLiteral("displayOutput1"));
        QVERIFY(display);
        QVERIFY(display->isChecked());
        display->click();
        QTRY_COMPARE(fake.lines().size(), 1);
        display->click();
        QTRY_COMPARE(fake.lines(), (QStringList{"#video_d out1 onoff=0", "#video_d out1 onoff=1"}));
        env.screenshot(QStringLiteral("kv633_operation_800x600"));

        page->selectTab(1);
        auto *hdmi = page->currentTab()->findChild<QCheckBox *>(QStringLiteral("hdmiAudio2"));
        QVERIFY(hdmi);
        hdmi->click();
        QTRY_COMPARE(fake.lines().value(2), QStringLiteral("#audio_d out2 hdmi=1"));
        env.screenshot(QStringLiteral("kv633_audio_800x600"));
        page->selectTab(2);
        env.screenshot(QStringLiteral("kv633_edid_800x600"));
        page->selectTab(3);
        env.screenshot(QStringLiteral("kv633_status_800x600"));

        fake.presetStatus = 500;
        test::waitTask(page->storePreset(2));
        QVERIFY(env.message().startsWith(QStringLiteral("Communication error")));
        fake.presetStatus = 200;
        test::waitTask(page->storePreset(2));
        QCOMPARE(env.message(), QStringLiteral("Preset saved: presets2"));

        env.navigator()->pop();
        QTRY_VERIFY(env.stored(33).savemodelist.get().contains(QStringLiteral("binary")));
    }
};

QTEST_MAIN(TestKv633PagesPeer)
#include "tst_kv633_pages_peer.moc"
