// A KV-633 added from its catalog entry and opened the way a user opens it: a
// tap on its row in the home list logs in to the fake matrix through the
// login dispatch; the page routes with Apply, switches a display and, once left, has
// stopped its poll and kept the device's state in the record.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv633/device.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "support/ui/home_rows.h"
#include "support/wait_task.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/kv633/main_page.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv633;
using kelzo::test::FakeSxMatrix;

namespace {

RoutingChip *kv633Chip(MatrixChipGrid *grid, const QString &name)
{
    for (RoutingChip *chip : grid->chips())
        if (chip->name() == name)
            return chip;
    return nullptr;
}

} // namespace

class TestKv633FromHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addedFromTheCatalogOpensAndOperates()
    {
        FakeSxMatrix fake(sxmatrix::SxFamily::kv633);
        fake.password = QStringLiteral("se cret");
        fake.groups[QStringLiteral("video_nf")] = {1, 1, 0, 1};
        fake.names[QStringLiteral("inputs")] = QStringList{"Cam", "PC", "Player", "Stage"};
        fake.names[QStringLiteral("outputs")] = QStringList{"Hall", "Stage", "Bar", "Lobby"};
        QVERIFY(fake.listen());

        // The add form takes a bare address; the fake listens on a port of
        // its own, which the stored record then gets.
        test::AddEditFixture f;
        QVERIFY(f.showHome());
        auto *add = f.open<AddEditPage>(QStringLiteral("633"), QStringLiteral("add"));
        QVERIFY(add);
        test::type(add->nameField(), QStringLiteral("Matrix 633"));
        test::type(add->ipField(), QStringLiteral("127.0.0.1"));
        test::type(add->userField(), QStringLiteral("admin"));
        test::type(add->passwordField(), fake.password);
        QTest::mouseClick(add->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        std::optional<DeviceItem> record = f.storedByName(QStringLiteral("Matrix 633"));
        QVERIFY(record);
        QCOMPARE(record->kvId.get(), QStringLiteral("633"));
        record->ipaddr = fake.address();
        QVERIFY(test::waitTask(f.devices().updateDevice(*record)));
        f.probePort = quint16(fake.address().section(u':', 1).toUInt());

        // The program started again: the home list reads the stored record.
        MyHomePage *homePage = f.showHome();
        QVERIFY(homePage);
        QTRY_COMPARE(test::homeRowCount(homePage), 1);
        test::clickHomeRow(homePage, 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.navigator()->top()->findChild<MainPage *>(), 15000);
        auto *page = f.navigator()->top()->findChild<MainPage *>();
        QCOMPARE(fake.loginBodies.value(0), QByteArray("#login id=YWRtaW4%3D psd=c2UgY3JldA%3D%3D"));
        QVERIFY(QRegularExpression(QStringLiteral("^/login\\.set\\d{13}$")).match(QString::fromLatin1(fake.loginTargets.value(0))).hasMatch());
        // The first poll comes one period (5 s) after the page opened.
        QTRY_COMPARE_WITH_TIMEOUT(page->device()->outputPorts().value(0).name, QStringLiteral("Hall"), 15000);

        // Four output chips and an input, then Apply: one line for all
        // outputs; three: a line each, in the order they were chosen.
        auto *operation = page->currentTab()->findChild<MatrixOperationTab *>();
        QVERIFY(operation);
        QTRY_VERIFY(kv633Chip(operation->outputs(), QStringLiteral("Lobby")));
        // Pressing Apply hides it again.
        const auto apply = [&](const QStringList &outputs, const QString &input) {
            for (const QString &name : outputs)
                kv633Chip(operation->outputs(), name)->tap();
            kv633Chip(operation->inputs(), input)->tap();
            if (!operation->applyButton()->isVisible())
                return false;
            QTest::mouseClick(operation->applyButton(), Qt::LeftButton);
            return !operation->applyButton()->isVisible();
        };
        QVERIFY(apply({"Bar", "Hall", "Lobby", "Stage"}, QStringLiteral("PC")));
        // Every output always shows an input: nothing to disconnect.
        QVERIFY(!operation->disconnectButton()->isVisible());
        QTRY_COMPARE(fake.lines(), QStringList{"#video_d out0 matrix=2 onoff=1"});
        QVERIFY(apply({"Bar", "Hall", "Lobby"}, QStringLiteral("Stage")));
        QTRY_COMPARE(fake.lines().mid(1), (QStringList{"#video_d out3 matrix=4 onoff=1", "#video_d out1 matrix=4 onoff=1",
                                                       "#video_d out4 matrix=4 onoff=1"}));
        QTRY_COMPARE(page->device()->outputPorts().value(2).feed, 4);
        QCOMPARE(fake.commands.value(0).cookie, QByteArray("sx_login_name=admin; sx_login_pwd=se%20cret"));

        // A display reported on, pressed twice: off, then on again.
        auto *display = page->currentTab()->findChild<QPushButton *>(QStringLiteral("displayOutput1"));
        QVERIFY(display && display->isChecked());
        display->click();
        QTRY_COMPARE(fake.lines().size(), 5);
        QVERIFY(!display->isChecked());
        display->click();
        QTRY_COMPARE(fake.lines().mid(4), (QStringList{"#video_d out1 onoff=0", "#video_d out1 onoff=1"}));
        test::saveScreenshot(f.window(), QStringLiteral("kv633_opened_from_home"));

        // Leaving stops the poll and keeps the state in the record.
        const DeviceObjectPtr device = page->deviceObject();
        QVERIFY(device->time);
        QVERIFY(f.navigator()->pop());
        test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
        QTRY_VERIFY(!device->time);
        const std::optional<DeviceItem> kept = f.stored(record->id.get());
        QVERIFY(kept);
        QVERIFY(kept->savemodelist.get().contains(QStringLiteral("\"binary\"")));
        QVERIFY(kept->portnamelist.get().contains(QStringLiteral("\"Lobby\"")));
    }
};

QTEST_MAIN(TestKv633FromHome)
#include "tst_kv633_from_home_peer.moc"
