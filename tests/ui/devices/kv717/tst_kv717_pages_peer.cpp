// The KV-717 page against the fake splicer, opened as the home list opens it
// (the login dispatch hands the page its logged-in device): the four tabs at
// the smallest and a wide window, the wall dragged and swapped from the
// keyboard, the lines every control sends with or without the login's
// cookie, one poll through every tab, "Refresh Data" joining a running
// read, the port names beside the sections in the record, and the demo.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv717/device.h"
#include "peers/kv717/fake_kv717_splicer.h"
#include "peers/sxmatrix/sx_records.h"
#include "core/services/service_provider.h"
#include "support/peer_write.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/kv717/audio_tab.h"
#include "ui/devices/kv717/choice_box.h"
#include "ui/devices/kv717/main_page.h"
#include "ui/devices/kv717/settings_tab.h"
#include "ui/devices/kv717/video_tab.h"
#include "ui/devices/kv717/wall_grid.h"
#include "ui/devices/kv717/wall_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv717;
using kelzo::test::FakeKv717Splicer;

namespace {

DeviceItem kv717PageRecord(const QString &address)
{
    DeviceItem record = test::sxRecord(address, QStringLiteral("717"));
    record.tag = QStringLiteral("Wall 717");
    return record;
}

template <typename Tab>
Tab *kv717Tab(MainPage *page, int index)
{
    page->selectTab(index);
    return qobject_cast<Tab *>(page->currentTab());
}

void kv717Choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

void kv717Submit(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

class TestKv717PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv717Splicer> m_fake;

    MainPage *open(test::DevicePageFixture &env)
    {
        m_fake = std::make_unique<FakeKv717Splicer>();
        if (!m_fake->listen())
            return nullptr;
        auto *page = env.open<MainPage>(kv717PageRecord(m_fake->address()), QStringLiteral("/MainPageKV717"));
        if (!page)
            return nullptr;
        // The page's first read.
        return QTest::qWaitFor([this] { return m_fake->reads.size() >= 6; }, 10000) && QTest::qWaitFor([page] {
                   return !page->device()->reading();
               }) ? page : nullptr;
    }

    // Every command but the wall's carries the login's cookie; the wall's none.
    bool cookiesAsTheTableSays() const
    {
        for (const FakeKv717Splicer::Command &c : m_fake->commands) {
            const QByteArray expected = c.path == QLatin1String("splicing_set") ? QByteArray() : m_fake->sessionCookie();
            if (c.cookie != expected || !c.applied)
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void cleanup() { m_fake.reset(); }

    void tabs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void tabs()
    {
        QFETCH(QSize, size);
        test::DevicePageFixture env(size);
        MainPage *page = open(env);
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Wall", "Video", "Audio", "Settings"}));
        QCOMPARE(page->menuLabels(),
                 (QStringList{"Product Manual", "Input/Output Setup", "Refresh Data", "Reboot", "About"}));
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        auto *wall = kv717Tab<WallTab>(page, 0);
        QVERIFY(wall);
        // The demo-like wall: 2 by 2, group 1, outputs 1 to 4 in order; positions 5 to 9 have no cell.
        QCOMPARE(wall->grid()->positionText(4), QStringLiteral("Out4"));
        QVERIFY(wall->grid()->positionRect(5).isEmpty());
        QVERIFY(wall->grid()->positionRect(1).width() > wall->grid()->width() / 2 - 4);
        env.screenshot(QStringLiteral("kv717_wall") + suffix);
        // Mid-drag: the card follows the pointer.
        WallGrid *grid = wall->grid();
        QTest::mousePress(grid, Qt::LeftButton, {}, grid->positionRect(1).center());
        QTest::mouseMove(grid, grid->positionRect(1).center() + QPoint(40, 30));
        QTest::mouseMove(grid, (grid->positionRect(1).center() + grid->positionRect(4).center()) / 2);
        QVERIFY(grid->dragging());
        env.screenshot(QStringLiteral("kv717_wall_mid_drag") + suffix);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->positionRect(4).center());
        QTRY_COMPARE(m_fake->bodies(), (QStringList{"#map out1 data=4", "#map out1 data=4"}));
        QVERIFY(kv717Tab<VideoTab>(page, 1));
        env.screenshot(QStringLiteral("kv717_video") + suffix);
        QVERIFY(kv717Tab<AudioTab>(page, 2));
        env.screenshot(QStringLiteral("kv717_audio") + suffix);
        QVERIFY(kv717Tab<SettingsTab>(page, 3));
        env.screenshot(QStringLiteral("kv717_settings") + suffix);
    }

    void wallShapeAndSwaps()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        auto *wall = kv717Tab<WallTab>(page, 0);
        QVERIFY(wall);
        kv717Choose(wall->rowsBox(), 2);
        QTRY_COMPARE(m_fake->bodies(), QStringList{"#splice h=2 v=3 c=1"});
        QCOMPARE(wall->grid()->positionText(6), QStringLiteral("Out6"));
        // Position 1 (output 1) dragged onto 3: swapped at once, the splicer told twice.
        WallGrid *grid = wall->grid();
        QTest::mousePress(grid, Qt::LeftButton, {}, grid->positionRect(1).center());
        QTest::mouseMove(grid, grid->positionRect(3).center() - QPoint(20, 0));
        QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->positionRect(3).center());
        QCOMPARE(page->device()->splicer().outputAt(1), 2);
        QCOMPARE(page->device()->splicer().outputAt(3), 0);
        QCOMPARE(grid->positionText(3), QStringLiteral("Out1"));
        QVERIFY(page->device()->pollingHeld());
        QTRY_COMPARE(m_fake->bodies().mid(1), (QStringList{"#map out1 data=3", "#map out1 data=3"}));
        // From the keyboard: Space on position 1, Right, Space swaps 1 and 2.
        QCOMPARE(grid->focusedPosition(), 3);
        QTest::keyClick(grid, Qt::Key_Left); // no position left of it
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->focusedPosition(), 1);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(grid->heldPosition(), 1);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(grid->heldPosition(), 0);
        QTRY_COMPARE(m_fake->bodies().mid(3), (QStringList{"#map out3 data=2", "#map out3 data=2"}));
        kv717Choose(wall->inputBox(), 3);
        QTRY_COMPARE(m_fake->bodies().value(5), QStringLiteral("#splice input=4"));
        QVERIFY(cookiesAsTheTableSays());
    }

    // The other tabs send their rows to their paths with the cookie, and the
    // one poll goes on after every tab was shown.
    void otherTabsAndThePoll()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        auto *video = kv717Tab<VideoTab>(page, 1);
        QVERIFY(video);
        QCOMPARE(video->selectedMirror(), 0);
        // Each change goes out as a request of its own, side by side with the
        // one before: the next change waits until the last has arrived, so the
        // splicer's order is the user's.
        video->mirrorOptions().at(2)->click();
        QCOMPARE(video->selectedMirror(), 2);
        QTRY_COMPARE(m_fake->bodies().size(), 1);
        kv717Submit(video->edgeField(QLatin1Char('x')), QStringLiteral("1a5"));
        QTRY_COMPARE(m_fake->bodies().size(), 2);
        kv717Submit(video->edgeField(QLatin1Char('y')), QString());
        video->rotateButtons().at(2)->click();
        QTRY_COMPARE(m_fake->bodies().size(), 3);
        kv717Choose(video->rotateAllBox(), 2);
        QTRY_COMPARE(m_fake->bodies(),
                     (QStringList{"#mirror mode=2", "#edge x=15", "#rotate out3 data=1", "#rotate out0 data=1"}));
        QCOMPARE(video->rotateAllBox()->currentIndex(), -1);
        QVERIFY(video->rotateButtons().at(8)->isChecked());

        auto *audio = kv717Tab<AudioTab>(page, 2);
        QVERIFY(audio);
        audio->speakerButtons().at(1)->click();
        QTRY_COMPARE(m_fake->bodies().size(), 5);
        kv717Submit(audio->delayFields().at(3), QStringLiteral("55"));
        QTRY_COMPARE(m_fake->bodies().size(), 6);
        audio->surroundButton()->click();
        QTRY_COMPARE(m_fake->bodies().mid(4),
                     (QStringList{"#audio_d out2 onoff=0", "#audio_d out4 delay=55", "#channel_d in4 data=1"}));
        QVERIFY(audio->surroundButton()->isChecked());
        QCOMPARE(audio->delayFields().at(3)->placeholderText(), QStringLiteral("55"));

        auto *settings = kv717Tab<SettingsTab>(page, 3);
        QVERIFY(settings);
        QCOMPARE(settings->formatBoxes().at(0)->currentText(), QStringLiteral("Auto"));
        kv717Choose(settings->formatBoxes().at(6), 1);
        QTRY_COMPARE(m_fake->bodies().size(), 8);
        kv717Choose(settings->edidBoxes().at(2), 1);
        QTRY_COMPARE(m_fake->bodies().mid(7), (QStringList{"#video_d out7 format=1", "#edid_d in4 data=1"}));
        QVERIFY(cookiesAsTheTableSays());
        const QStringList paths{"mirror_set", "edge_set", "rotate.set", "rotate.set", "audio_set", "audio_set",
                                "audio_set", "format_set", "format_set"};
        for (int i = 0; i < paths.size(); ++i)
            QCOMPARE(m_fake->commands.value(i).path, paths[i]);

        // Back on the Wall tab, the page's one poll reads the splicer again.
        QVERIFY(kv717Tab<WallTab>(page, 0));
        const qsizetype before = m_fake->reads.size();
        QTRY_VERIFY_WITH_TIMEOUT(m_fake->reads.size() >= before + 6, 30000);
        QVERIFY(page->device()->time);
    }

    void refreshDataJoinsTheRunningRead()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        const qsizetype before = m_fake->reads.size();
        auto polling = page->device()->getAllSettings();
        QVERIFY(page->device()->reading());
        test::waitTask(page->runMenuEntry(QStringLiteral("Refresh Data")));
        test::waitTask(std::move(polling));
        QCOMPARE(m_fake->reads.size(), before + 6);
    }

    // Renaming ports keeps the sections; leaving stops the poll and stores both.
    void namesBesideTheSections()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        auto *wall = kv717Tab<WallTab>(page, 0);
        kv717Choose(wall->columnsBox(), 3);
        QTRY_COMPARE(m_fake->bodies(), QStringList{"#splice h=4 v=2 c=1"});
        page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        PortNamesDialog *names = nullptr;
        QTRY_VERIFY((names = page->window()->findChild<PortNamesDialog *>()) && names->isVisible());
        QCOMPARE(names->fields().size(), kInputs + kOutputs);
        names->fields().at(kInputs + 8)->setText(QStringLiteral("Lobby"));
        test::saveScreenshot(names, QStringLiteral("kv717_port_names"));
        QVERIFY(test::waitTask(names->save()));
        QCOMPARE(page->device()->outputPorts().at(8).name, QStringLiteral("Lobby"));
        const qint64 id = page->device()->item.id.get();
        DeviceItem stored = env.stored(id);
        QVERIFY(stored.portnamelist.get().contains(QStringLiteral("\"Lobby\"")));
        QVERIFY(stored.savemodelist.get().contains(QStringLiteral("\"s_x1\":\"3\"")));

        const DeviceObjectPtr device = page->deviceObject();
        QVERIFY(env.navigator()->pop());
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
        QTRY_VERIFY(!device->time);
        stored = env.stored(id);
        QVERIFY(stored.savemodelist.get().contains(QStringLiteral("\"splicing.get\"")));
        QVERIFY(stored.portnamelist.get().contains(QStringLiteral("\"Lobby\"")));
    }

    // The user names a screen, a peer renames an input, then the user puts the
    // screen's first name back: both names land and show, and stay so once
    // the page is left.
    void aNamePutBackBesideAPeersRename()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        const qint64 id = page->device()->item.id.get();
        const auto namesDialog = [page]() -> PortNamesDialog * {
            page->runMenuEntry(QStringLiteral("Input/Output Setup"));
            PortNamesDialog *names = nullptr;
            return QTest::qWaitFor([&] { return (names = page->window()->findChild<PortNamesDialog *>()) && names->isVisible(); })
                       ? names
                       : nullptr;
        };
        const auto storedName = [&env, id](const char *side, int number) {
            return jsonText(test::storedMap(env.devices(), id, "portnamelist")[side][std::to_string(number)], "name");
        };
        const QString first = page->device()->outputPorts().at(8).name;
        const QString input2 = page->device()->inputPorts().at(1).name;

        PortNamesDialog *names = namesDialog();
        QVERIFY(names);
        names->fields().at(kInputs + 8)->setText(QStringLiteral("Lobby"));
        QVERIFY(test::waitTask(names->save()));
        QTRY_VERIFY(!page->window()->findChild<PortNamesDialog *>());
        QCOMPARE(storedName("outputs", 9), QStringLiteral("Lobby"));

        QVERIFY(test::peerChangesStoredMap(env.devices(), id, "portnamelist",
                                           [](Json &ports) { ports["inputs"]["2"]["name"] = "Peer cam"; }));
        names = namesDialog();
        QVERIFY(names);
        // The page has not heard of the peer's rename yet.
        QCOMPARE(names->fields().at(1)->text(), input2);
        names->fields().at(kInputs + 8)->setText(first);
        test::saveScreenshot(names, QStringLiteral("kv717_port_names_put_back"));
        QVERIFY(test::waitTask(names->save()));
        QCOMPARE(page->device()->outputPorts().at(8).name, first);
        QCOMPARE(page->device()->inputPorts().at(1).name, QStringLiteral("Peer cam"));
        QCOMPARE(storedName("outputs", 9), first);
        QCOMPARE(storedName("inputs", 2), QStringLiteral("Peer cam"));

        QVERIFY(env.navigator()->pop());
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
        QCOMPARE(storedName("outputs", 9), first);
        QCOMPARE(storedName("inputs", 2), QStringLiteral("Peer cam"));
    }

    // The demo record: the page logs in to the demo and works on its state
    // inside the program, and the record is not written back.
    void theDemoStaysInTheProgram()
    {
        test::DevicePageFixture env;
        DeviceItem record = kv717PageRecord(QStringLiteral("999.999.999.999"));
        QVERIFY(test::waitTask(env.devices().insertDevice(record)));
        DevicePageArguments arguments;
        arguments.deviceItem = record;
        auto page = std::make_unique<MainPage>(servicesOf(env.context()), arguments);
        QTRY_VERIFY(page->device()->transport().demo());
        QTRY_VERIFY(!page->device()->reading());
        auto *wall = kv717Tab<WallTab>(page.get(), 0);
        QVERIFY(wall);
        QCOMPARE(wall->inputBox()->currentText(), QStringLiteral("DP"));
        kv717Choose(wall->rowsBox(), 2);
        QCOMPARE(page->device()->splicer().rows(), 3);
        auto *settings = kv717Tab<SettingsTab>(page.get(), 3);
        kv717Choose(settings->formatBoxes().at(0), 0);
        test::waitTask(page->runMenuEntry(QStringLiteral("Refresh Data")));
        QCOMPARE(page->device()->splicer().rows(), 3);
        QCOMPARE(page->device()->splicer().format(1), 0);
        const qint64 id = record.id.get();
        page.reset();
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
        QCOMPARE(env.stored(id).savemodelist.get(), QString());
    }
};

QTEST_MAIN(TestKv717PagesPeer)
#include "tst_kv717_pages_peer.moc"
