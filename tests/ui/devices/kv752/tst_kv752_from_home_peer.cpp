// A KV-752 opened from the home list against the fake controller with four
// single decoders and a wall: the grid, "All" in both routing modes, a
// preset, the filter, the unit names page, and the options and flags kept
// when the page closes and opens again.
#include "core/common/line_session.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv752/device.h"
#include "peers/kv752/fake_kv752_controller.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "support/ui/home_rows.h"
#include "support/wait_task.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kv752/main_page.h"
#include "ui/devices/kv752/names_setup_page.h"
#include "ui/devices/kinds/avip_controller/routing_page.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "menu_choice.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::FakeKv752Controller;

namespace {

constexpr int kWait_ms = 15000;

QStringList since(const FakeKv752Controller &fake, qsizetype from, const QString &prefix)
{
    QStringList picked;
    const QStringList all = fake.commands();
    for (qsizetype i = from; i < all.size(); ++i)
        if (all[i].startsWith(prefix))
            picked << all[i];
    return picked;
}

kv752::MainPage *openFromHome(test::HomeFixture &home, MyHomePage *homePage)
{
    // The home list takes a new open once the last one has finished.
    for (int attempt = 0; attempt < 5; ++attempt) {
        test::clickHomeRow(homePage, 0);
        if (QTest::qWaitFor([&] { return home.navigator()->top()->findChild<kv752::MainPage *>(); }, kWait_ms / 5))
            return home.navigator()->top()->findChild<kv752::MainPage *>();
    }
    return nullptr;
}

} // namespace

class TestKv752FromHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routeFilterNameAndReopen()
    {
        FakeKv752Controller fake;
        QVERIFY(fake.listen({QStringLiteral("--units"), QStringLiteral("3"), QStringLiteral("6")}));
        test::HomeFixture home;
        home.probePort = fake.port();
        home.store({test::kv752Record(fake.address())});
        MyHomePage *homePage = home.showHome();
        QVERIFY(homePage);
        QTRY_VERIFY(test::homeRowCount(homePage) > 0);
        kv752::MainPage *page = openFromHome(home, homePage);
        QVERIFY(page);
        std::shared_ptr<DeviceObject> device = page->deviceObject();
        auto *grid = page->routingPage()->grid();

        // Four single decoders, then the wall: equal tiles in reading order, in
        // as many columns as let them all show.
        QTRY_COMPARE_WITH_TIMEOUT(grid->cards().size(), 5, kWait_ms);
        const auto cards = grid->cards();
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(cards[i]->size(), cards[0]->size());
            QVERIFY(cards[i]->y() > cards[i - 1]->y()
                    || (cards[i]->y() == cards[i - 1]->y() && cards[i]->x() > cards[i - 1]->x()));
        }
        QCOMPARE(cards[4]->tile().title, QStringLiteral("Wall-01"));
        test::saveScreenshot(home.window(), QStringLiteral("kv752_grid"));

        // "All": one switch per single decoder, none for the wall's.
        qsizetype mark = fake.commands().size();
        QVERIFY(test::chooseFromMenu(page->routingPage()->allButton(), QStringLiteral("ENC-002")));
        QTRY_COMPARE_WITH_TIMEOUT(since(fake, mark, QStringLiteral("KVY SET DEC")).size(), 4, kWait_ms);
        QCOMPARE(since(fake, mark, QStringLiteral("KVY SET DEC")),
                 (QStringList{"KVY SET DEC 001 SWITCH 002 ALL USER admin", "KVY SET DEC 002 SWITCH 002 ALL USER admin",
                              "KVY SET DEC 005 SWITCH 002 ALL USER admin", "KVY SET DEC 006 SWITCH 002 ALL USER admin"}));

        // With audio routing on, audio-only switches.
        QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Audio Routing")));
        mark = fake.commands().size();
        QVERIFY(test::chooseFromMenu(page->routingPage()->allButton(), QStringLiteral("ENC-001")));
        QTRY_COMPARE_WITH_TIMEOUT(since(fake, mark, QStringLiteral("KVY SET DEC")).size(), 4, kWait_ms);
        for (const QString &command : since(fake, mark, QStringLiteral("KVY SET DEC")))
            QVERIFY2(command.endsWith(QLatin1String(" SWITCH 001 AUDIO")), qPrintable(command));

        // The preset entry 03: store the slot, then apply it.
        mark = fake.commands().size();
        QVERIFY(test::chooseFromMenu(page->routingPage()->presetsButton(), QStringLiteral("Matrix Preset 03")));
        QTRY_COMPARE_WITH_TIMEOUT(since(fake, mark, QStringLiteral("KVY APPLY")).size(), 1, kWait_ms);
        QCOMPARE(since(fake, mark, QStringLiteral("KVY ")).filter(QStringLiteral("PRESET")),
                 (QStringList{"KVY CREATE MATRIX PRESET 03", "KVY APPLY MATRIX PRESET 03"}));

        // "Sync Controller" asks first: cancelled it sends nothing, continued it searches the units again.
        for (const bool proceed : {false, true}) {
            mark = fake.commands().size();
            test::LogCapture log;
            QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Sync Controller")));
            QDialog *confirm = nullptr;
            QTRY_VERIFY((confirm = home.window()->findChild<QDialog *>(QStringLiteral("confirmDialog"))) && confirm->isVisible());
            QTest::mouseClick(confirm->findChild<QPushButton *>(proceed ? QStringLiteral("okButton") : QStringLiteral("cancelButton")),
                              Qt::LeftButton);
            if (proceed) {
                QTRY_COMPARE_WITH_TIMEOUT(since(fake, mark, QStringLiteral("KVY SEARCH")).size(), 1, kWait_ms);
                // The sync empties the unit lists first and fills them at its end.
                QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("KV752: Force refresh completed")), kWait_ms);
            } else
                test::settle(page);
            QCOMPARE(since(fake, mark, QStringLiteral("KVY")).isEmpty(), !proceed);
        }
        QTRY_COMPARE_WITH_TIMEOUT(grid->cards().size(), 5, kWait_ms);

        // The filter: the first decoder hidden, a tick at a time.
        QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Filter")));
        FilterDialog *filter = nullptr;
        QTRY_VERIFY((filter = home.window()->findChild<FilterDialog *>()) && filter->isVisible());
        QCOMPARE(filter->flags(QStringLiteral("outputs")).size(), 6);
        QCOMPARE(filter->flags(QStringLiteral("videoWalls")).size(), 1);
        QVERIFY(device->pollingHeld());
        QCheckBox *first = filter->box(PortSide::outputs, QStringLiteral("0"));
        QVERIFY(first);
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(8, first->height() / 2));
        QVERIFY(!first->isChecked());
        test::saveScreenshot(filter, QStringLiteral("kv752_filter"));
        QTest::mouseClick(filter->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        QTRY_COMPARE(grid->cards().size(), 4);
        QTRY_VERIFY(!device->pollingHeld());

        // Names page: spaces before, between and after become one name.
        QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Unit Names")));
        kv752::NamesSetupPage *names = nullptr;
        QTRY_VERIFY((names = qobject_cast<kv752::NamesSetupPage *>(home.navigator()->top())));
        QTRY_COMPARE_WITH_TIMEOUT(names->status(), QStringLiteral("Synced 3 encoder(s), 6 decoder(s)."), kWait_ms);
        QLineEdit *field = names->field(QStringLiteral("dec:002"));
        QVERIFY(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("  Main   Hall  "));
        test::saveScreenshot(home.window(), QStringLiteral("kv752_names"));
        mark = fake.commands().size();
        QTest::mouseClick(names->applyButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(names->status(), QStringLiteral("Applied 1 name(s)."), kWait_ms);
        QCOMPARE(since(fake, mark, QStringLiteral("KVY SET")), QStringList{"KVY SET DEC 002 NAME Main_Hall"});
        QTest::mouseClick(names->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(names->status(), QStringLiteral("No name changes to apply."));
        QVERIFY(home.navigator()->pop());
        QTRY_VERIFY(std::any_of(grid->cards().cbegin(), grid->cards().cend(),
                                [](const avip::OutputCard *card) { return card->tile().title == QLatin1String("Main_Hall"); }));

        // A long press on a tile's name renames that decoder, trimmed.
        avip::OutputCard *renamed = nullptr;
        for (avip::OutputCard *card : grid->cards())
            if (card->tile().title == QLatin1String("Main_Hall"))
                renamed = card;
        QVERIFY(renamed);
        const QPoint onTitle = renamed->titleRect().center();
        QTest::mousePress(renamed, Qt::LeftButton, {}, onTitle);
        // Held until the long press opens the rename.
        QLineEdit *nameField = nullptr;
        QTRY_VERIFY((nameField = home.window()->findChild<QLineEdit *>(QStringLiteral("nameField"))) && nameField->isVisible());
        QTest::mouseRelease(renamed, Qt::LeftButton, {}, onTitle);
        QCOMPARE(nameField->text(), QStringLiteral("Main_Hall"));
        test::saveScreenshot(nameField->window(), QStringLiteral("kv752_rename"));
        nameField->selectAll();
        QTest::keyClicks(nameField, QStringLiteral(" Stage  Left "));
        mark = fake.commands().size();
        QTest::keyClick(nameField, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(since(fake, mark, QStringLiteral("KVY SET")), QStringList{"KVY SET DEC 002 NAME Stage_Left"},
                                  kWait_ms);
        QTRY_VERIFY(std::any_of(grid->cards().cbegin(), grid->cards().cend(),
                                [](const avip::OutputCard *card) { return card->tile().title == QLatin1String("Stage_Left"); }));

        // Leaving: the poll stops and the session closes.
        auto *kv752Device = static_cast<kv752::Device *>(device.get());
        QVERIFY(home.navigator()->pop());
        test::waitTask(awaitPendingStandardDisposeWrite(home.context()));
        QTRY_VERIFY(!device->time);
        QTRY_VERIFY(!kv752Device->session().isConnected());
        device.reset();

        // Opened again: the option and the filter are still there.
        page = openFromHome(home, homePage);
        QVERIFY(page);
        auto *again = static_cast<kv752::Device *>(page->deviceObject().get());
        QVERIFY(again->settings["settings"].value("audioRouting", false));
        QTRY_COMPARE_WITH_TIMEOUT(page->routingPage()->grid()->cards().size(), 4, kWait_ms);
        QVERIFY(!again->ports["outputs"][0].value("show", true));
        QVERIFY(home.navigator()->pop());
        test::waitTask(awaitPendingStandardDisposeWrite(home.context()));
    }
};

QTEST_MAIN(TestKv752FromHome)
#include "tst_kv752_from_home_peer.moc"
