// A KV-717 opened the way a user opens it: a tap on its row in the home list
// logs in to the fake splicer through the login dispatch, and the page works
// on that logged-in device, so the commands that need the session carry the
// login's cookie and the wall's go without one. Once left, the poll has
// stopped and the record keeps the splicer's sections.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv717/device.h"
#include "peers/kv717/fake_kv717_splicer.h"
#include "support/ui/home_rows.h"
#include "support/wait_task.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/devices/kv717/audio_tab.h"
#include "ui/devices/kv717/choice_box.h"
#include "ui/devices/kv717/main_page.h"
#include "ui/devices/kv717/wall_tab.h"

#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv717;
using kelzo::test::FakeKv717Splicer;

class TestKv717FromHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openedFromTheHomeList()
    {
        FakeKv717Splicer fake;
        fake.password = QStringLiteral("se cret");
        QVERIFY(fake.listen());
        test::AddEditFixture f;
        DeviceItem record = DeviceItem::fromMap(
            {{"id", -1},           {"tag", "Lobby wall"},   {"ipaddr", fake.address()}, {"username", "admin"},
             {"password", fake.password}, {"modelid", 717}, {"kvId", "717"},           {"kvIdAlt", ""},
             {"displayName", "KV-717"}, {"modenamelist", ""}, {"portnamelist", ""},   {"savemodelist", ""},
             {"data", "{}"},       {"layoutData", ""},      {"listorder", 0}});
        QVERIFY(test::waitTask(f.devices().insertDevice(record)));
        f.probePort = quint16(fake.address().section(u':', 1).toUInt());

        MyHomePage *home = f.showHome();
        QVERIFY(home);
        QTRY_COMPARE(test::homeRowCount(home), 1);
        test::clickHomeRow(home, 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.navigator()->top()->findChild<MainPage *>(), 15000);
        auto *page = f.navigator()->top()->findChild<MainPage *>();
        QCOMPARE(fake.loginBodies.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(fake.reads.size() >= 6, 15000);

        auto *wall = qobject_cast<WallTab *>(page->currentTab());
        QVERIFY(wall);
        wall->rowsBox()->setCurrentIndex(2);
        Q_EMIT wall->rowsBox()->activated(2);
        page->selectTab(2);
        auto *audio = qobject_cast<AudioTab *>(page->currentTab());
        QVERIFY(audio);
        audio->speakerButtons().at(0)->click();
        QTRY_COMPARE(fake.bodies(), (QStringList{"#splice h=2 v=3 c=1", "#audio_d out1 onoff=0"}));
        QCOMPARE(fake.commands.at(0).cookie, QByteArray());
        QCOMPARE(fake.commands.at(1).cookie, QByteArray("sx_login_name=YWRtaW4%3D; sx_login_pwd=c2UgY3JldA%3D%3D"));
        QVERIFY(fake.commands.at(1).applied);
        test::saveScreenshot(f.window(), QStringLiteral("kv717_opened_from_home"));

        const DeviceObjectPtr device = page->deviceObject();
        QVERIFY(device->time);
        QVERIFY(f.navigator()->pop());
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
        QTRY_VERIFY(!device->time);
        const std::optional<DeviceItem> kept = f.stored(record.id.get());
        QVERIFY(kept);
        QVERIFY(kept->savemodelist.get().contains(QStringLiteral("\"s_y1\":\"2\"")));
        QVERIFY(kept->portnamelist.get().contains(QStringLiteral("\"Output9\"")));
    }
};

QTEST_MAIN(TestKv717FromHome)
#include "tst_kv717_from_home_peer.moc"
