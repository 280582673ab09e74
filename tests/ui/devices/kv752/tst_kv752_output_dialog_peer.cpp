// The KV-752 output dialog against the fake controller, opened from a tile
// of the page: a decoder's volume, audio input, LEDs and reboot, routing an
// encoder to it in both routing modes, and a video wall's presets, whole-wall
// source and chosen decoders. The poll is held while the dialog is open.
#include "core/common/line_session.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "peers/kv752/fake_kv752_controller.h"
#include "support/test_env.h"
#include "support/ui/home_rows.h"
#include "support/wait_task.h"
#include "support/ui/widget_steps.h"
#include "ui/devices/kinds/avip_controller/output_controls.h"
#include "ui/devices/kinds/avip_controller/output_dialog.h"
#include "ui/devices/kinds/avip_controller/routing_page.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kinds/avip_controller/tx_unit_selection_dialog.h"
#include "ui/devices/kinds/avip_controller/wall_target_grid.h"
#include "ui/devices/kv752/main_page.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/message_bars.h"
#include "menu_choice.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::FakeKv752Controller;

namespace {

// Clicks through the real page and dialog and checks each action by the commands that reach the
// fake controller. The usual pattern is to note the length of the fake's command log, act on a
// widget, then compare what was logged after that mark. The helpers find tiles, inputs and dialogs
// by the text they show, and return null when there is none. All cases work on one page and one
// controller, so they depend on the order in which they are declared. This constant is the upper
// limit for a single wait; a wait ends as soon as its condition holds.
constexpr int kDialogWait_ms = 15000;

// Returns the logged commands from index `from` on that start with the prefix, in the order they
// arrived. With the default prefix, "KVY APPLY" counts too, because applying a wall also changes
// the controller. Another prefix is taken literally: "KVY" alone lets through every command that
// begins with it. Whatever does not match is dropped, so other traffic does not disturb a
// comparison.
QStringList commandsSince(const FakeKv752Controller &fake, qsizetype from, const QString &prefix = QStringLiteral("KVY SET"))
{
    QStringList picked;
    const QStringList all = fake.commands();
    for (qsizetype i = from; i < all.size(); ++i)
        if (all[i].startsWith(prefix) || (prefix == QLatin1String("KVY SET") && all[i].startsWith(QLatin1String("KVY APPLY"))))
            picked << all[i];
    return picked;
}

// Opens the page by clicking the first home row, and clicks again if no page comes up. Five tries
// of 3000 ms each keep the whole attempt within one kDialogWait_ms. Returns null when the page
// never appears.
kv752::MainPage *openKv752Page(test::HomeFixture &home, MyHomePage *homePage)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        test::clickHomeRow(homePage, 0);
        if (QTest::qWaitFor([&] { return home.navigator()->top()->findChild<kv752::MainPage *>(); }, kDialogWait_ms / 5))
            return home.navigator()->top()->findChild<kv752::MainPage *>();
    }
    return nullptr;
}

// Looks the tile up in the grid on each call, so callers get the card that is there now and not
// one kept from before an update. The title must match exactly.
avip::OutputCard *tileNamed(kv752::MainPage *page, const QString &title)
{
    for (avip::OutputCard *card : page->routingPage()->grid()->cards())
        if (card->tile().title == title)
            return card;
    return nullptr;
}

// Clicks the named tile and waits until its dialog is really on screen, since the callers send
// mouse clicks to it next. The result of the wait is dropped because the pointer carries the
// outcome. Callers store it in a QPointer, as the dialog may be destroyed once it closes.
avip::TxUnitSelectionDialog *openDialog(test::HomeFixture &home, kv752::MainPage *page, const QString &title)
{
    avip::OutputCard *card = tileNamed(page, title);
    if (!card)
        return nullptr;
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    avip::TxUnitSelectionDialog *dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = home.window()->findChild<avip::TxUnitSelectionDialog *>()) && dialog->isVisible(); },
                    kDialogWait_ms);
    return dialog;
}

// Finds an encoder's card in the open dialog. The cards belong to that dialog, so look them up
// again after it has been reopened.
avip::InputCard *inputNamed(avip::TxUnitSelectionDialog *dialog, const QString &name)
{
    for (avip::InputCard *card : dialog->cards())
        if (card->tile().name == name)
            return card;
    return nullptr;
}

// Taps the card and picks the entry of the menu it opens.
bool chooseInput(avip::InputCard *card, const QString &entry)
{
    return test::chooseFromPopup(
        card, [card] { QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center()); }, entry);
}

// Hidden and destroyed both count as closed. The QPointer is taken by reference so that it turns
// null if the dialog is deleted during the wait; a plain pointer would dangle there.
bool waitClosed(const QPointer<avip::TxUnitSelectionDialog> &dialog)
{
    return QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, kDialogWait_ms);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and later cases build on what earlier
// ones leave behind. The decoder case turns audio routing on, which the wall case needs for its
// menu. The wall case needs the wall's number, which the case after it removes. Keep this order,
// or set up the state again, when adding or moving a case.
class TestKv752OutputDialog : public QObject
{
    Q_OBJECT

    struct Opened
    {
        // Members are destroyed in reverse order, so the home goes away before the controller it
        // is connected to.
        FakeKv752Controller fake;
        test::HomeFixture home;
        // Found in the navigator's widget tree and not owned here; do not use it after the page
        // has been popped.
        kv752::MainPage *page = nullptr;
        std::shared_ptr<DeviceObject> device;
    };

    // The order matters: the fake must be listening before its port and address are known, and the
    // record must be stored before the home is shown, or there would be no row to click. Returns
    // false at the first step that fails or times out.
    bool open(Opened &opened, const QStringList &options = {})
    {
        if (!opened.fake.listen(options))
            return false;
        opened.home.probePort = opened.fake.port();
        opened.home.store({test::kv752Record(opened.fake.address())});
        MyHomePage *homePage = opened.home.showHome();
        if (!homePage || !QTest::qWaitFor([&] { return test::homeRowCount(homePage) > 0; }, kDialogWait_ms))
            return false;
        opened.page = openKv752Page(opened.home, homePage);
        if (!opened.page)
            return false;
        opened.device = opened.page->deviceObject();
        // Two single decoders and the wall.
        return QTest::qWaitFor([&] { return opened.page->routingPage()->grid()->cards().size() == 3; }, kDialogWait_ms);
    }

    // One controller and page for all cases; its wall has handle 02 and preset 03.
    std::unique_ptr<Opened> m_opened;

private Q_SLOTS:
    void initTestCase()
    {
        m_opened = std::make_unique<Opened>();
        // Both numbers come back in the expected commands: 02 as the wall and 03 as the preset, as
        // in "KVY APPLY WALL 02 PRESET 03".
        QVERIFY(open(*m_opened, {QStringLiteral("--wall"), QStringLiteral("02"), QStringLiteral("03")}));
    }

    void cleanupTestCase()
    {
        // The page is closed first. The wait that follows uses the home's context, so it has to
        // finish before reset() destroys the home.
        QVERIFY(m_opened->home.navigator()->pop());
        test::waitTask(awaitPendingStandardDisposeWrite(m_opened->home.context()));
        m_opened.reset();
    }

    // Leaves DEC-001 with video from ENC-002 and audio from ENC-003, and audio routing switched
    // on.
    void decoderControlsAndRoutes()
    {
        Opened &opened = *m_opened;
        FakeKv752Controller &fake = opened.fake;
        kv752::MainPage *page = opened.page;

        QPointer<avip::TxUnitSelectionDialog> dialog = openDialog(opened.home, page, QStringLiteral("DEC-001"));
        QVERIFY(dialog);
        QVERIFY(opened.device->pollingHeld());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Decoder: DEC-001"));
        QCOMPARE(dialog->cards().size(), 3);
        // The decoder's source: orange frame and the television badge.
        QCOMPARE(inputNamed(dialog, QStringLiteral("ENC-001"))->tile().feed, avip::InputTile::Feed::video);
        QVERIFY(inputNamed(dialog, QStringLiteral("ENC-001"))->tile().videoBadge);
        QVERIFY(!inputNamed(dialog, QStringLiteral("ENC-001"))->tile().audioBadge);
        QCOMPARE(inputNamed(dialog, QStringLiteral("ENC-002"))->tile().feed, avip::InputTile::Feed::none);
        test::saveScreenshot(dialog, QStringLiteral("kv752_output_decoder"));

        // Each control sends its command at once; a volume without a reading counts as 100.
        auto *volume = dialog->findChild<avip::OutputVolumeControls *>();
        auto *audio = dialog->findChild<avip::EncAudioSourceControls *>();
        auto *encoderTools = dialog->findChild<avip::UnitIdentifyTools *>(QStringLiteral("encoderTools"));
        auto *decoderTools = dialog->findChild<avip::UnitIdentifyTools *>(QStringLiteral("decoderTools"));
        QVERIFY(volume && audio && encoderTools && decoderTools);
        // The volume rows build on each other: the level starts at 100, up stays at the limit of
        // 100, and two steps down give 90 and 80. The audio and encoder buttons address ENC 001,
        // the decoder's current source, while the decoder's own tools address DEC 001.
        const QList<std::pair<QWidget *, QString>> steps{
            {volume->upButton(), "KVY SET DEC 001 AUOUTVOL 100"},   {volume->downButton(), "KVY SET DEC 001 AUOUTVOL 90"},
            {volume->downButton(), "KVY SET DEC 001 AUOUTVOL 80"},  {audio->analogButton(), "KVY SET ENC 001 AUDIO ANALOG"},
            {audio->hdmiButton(), "KVY SET ENC 001 AUDIO HDMI"},    {encoderTools->identifyButton(), "KVY SET ENC 001 LED ON"},
            {encoderTools->solidButton(), "KVY SET ENC 001 LED OFF"}, {decoderTools->identifyButton(), "KVY SET DEC 001 LED ON"},
        };
        for (const auto &[button, command] : steps) {
            // A new mark for each button, and its command is awaited before the next click, so the
            // list can be compared with exactly one command.
            const qsizetype mark = fake.commands().size();
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(commandsSince(fake, mark), QStringList{command}, kDialogWait_ms);
        }
        // The slider follows the buttons and not just its own drags.
        QCOMPARE(volume->slider()->value(), 80);
        // A drag sends once, where it ends, in steps of ten.
        qsizetype mark = fake.commands().size();
        QSlider *slider = volume->slider();
        // The drag is played on the slider itself: pressed, moved, released further down. While it
        // is still down the label already shows the rounded level, so 47 reads 50.0.
        slider->setSliderDown(true);
        slider->setSliderPosition(47);
        Q_EMIT slider->sliderMoved(47);
        QCOMPARE(volume->valueLabel()->text(), QStringLiteral("50.0"));
        // Gives a command sent too early the time to show up; without this the check for an empty
        // list would prove little.
        test::settle(slider);
        QVERIFY(commandsSince(fake, mark).isEmpty());
        // Letting go is what sends, and it sends the rounded 50, not 47.
        slider->setSliderDown(false);
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(fake, mark), QStringList{"KVY SET DEC 001 AUOUTVOL 50"}, kDialogWait_ms);

        // Reboot asks first: cancelled it sends nothing.
        for (const bool confirm : {false, true}) {
            // Cancel is tried first, so the second round also shows that the button asks again
            // after a refusal.
            mark = fake.commands().size();
            QTest::mouseClick(decoderTools->rebootButton(), Qt::LeftButton);
            QDialog *ask = nullptr;
            QTRY_VERIFY((ask = dialog->window()->findChild<QDialog *>(QStringLiteral("rebootDialog"))) && ask->isVisible());
            if (confirm)
                test::saveScreenshot(ask, QStringLiteral("kv752_output_reboot"));
            QTest::mouseClick(ask->findChild<QPushButton *>(confirm ? QStringLiteral("okButton") : QStringLiteral("cancelButton")),
                              Qt::LeftButton);
            if (confirm) {
                QTRY_COMPARE_WITH_TIMEOUT(commandsSince(fake, mark), QStringList{"KVY SET DEC 001 REBOOT"}, kDialogWait_ms);
            } else {
                // Nothing to wait for here, so let the events run before checking that no command
                // came.
                test::settle(dialog);
                QVERIFY(commandsSince(fake, mark).isEmpty());
            }
        }

        // Tapping an encoder routes it, shows it on the tile at once and closes.
        mark = fake.commands().size();
        QTest::mouseClick(inputNamed(dialog, QStringLiteral("ENC-002")), Qt::LeftButton);
        QVERIFY(waitClosed(dialog));
        // Compared without a retry: the tile must already show the new route when the dialog has
        // closed, not only after the controller has been read again.
        QCOMPARE(tileNamed(page, QStringLiteral("DEC-001"))->tile().route, QStringLiteral("V: ENC-002"));
        // With audio routing off, a plain tap routes everything, hence ALL.
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(fake, mark), QStringList{"KVY SET DEC 001 SWITCH 002 ALL USER admin"}, kDialogWait_ms);
        // The hold must end with the dialog, or the page would stop following the controller.
        QTRY_VERIFY_WITH_TIMEOUT(!opened.device->pollingHeld(), kDialogWait_ms);

        // Closed by "Close" or Escape: nothing sent and the poll goes on.
        for (const bool escape : {false, true}) {
            dialog = openDialog(opened.home, page, QStringLiteral("DEC-002"));
            QVERIFY(dialog);
            // Each opening takes the hold anew, also after an earlier dialog has released it.
            QVERIFY(opened.device->pollingHeld());
            mark = fake.commands().size();
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
            QVERIFY(waitClosed(dialog));
            QTRY_VERIFY(!opened.device->pollingHeld());
            QVERIFY(commandsSince(fake, mark).isEmpty());
        }

        // With audio routing on a tap offers a menu; "Only Audio" switches the audio alone.
        QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Audio Routing")));
        dialog = openDialog(opened.home, page, QStringLiteral("DEC-001"));
        QVERIFY(dialog);
        mark = fake.commands().size();
        // Audio alone goes out as "SWITCH 003 AUDIO", without the USER part that a full switch
        // carries.
        QVERIFY(chooseInput(inputNamed(dialog, QStringLiteral("ENC-003")), QStringLiteral("Only Audio")));
        QVERIFY(waitClosed(dialog));
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(fake, mark), QStringList{"KVY SET DEC 001 SWITCH 003 AUDIO"}, kDialogWait_ms);
        auto *device = static_cast<kv752::Device *>(opened.device.get());
        // The device's own record must change in the audio source only: ENC-003 is new, while
        // ENC-002 is still the video source from the tap above.
        const Json decoder = device->findUnitByAlias(QStringLiteral("DEC-001"), false);
        QCOMPARE(json::memberLooseText(decoder, "inputAudio"), QStringLiteral("ENC-003"));
        QCOMPARE(json::memberLooseText(decoder, "inputVideo"), QStringLiteral("ENC-002"));
        // An audio source that differs from the video source gets its own line among the tile's
        // notes.
        QCOMPARE(tileNamed(page, QStringLiteral("DEC-001"))->tile().notes, QStringList{"A: ENC-003"});
        // Opened again, that encoder is marked as the audio source.
        dialog = openDialog(opened.home, page, QStringLiteral("DEC-001"));
        QVERIFY(dialog);
        const avip::InputTile audioSource = inputNamed(dialog, QStringLiteral("ENC-003"))->tile();
        QCOMPARE(audioSource.feed, avip::InputTile::Feed::audio);
        QVERIFY(audioSource.audioBadge && !audioSource.videoBadge);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QVERIFY(waitClosed(dialog));
    }

    // Expects audio routing to be on and the wall to have its number still. Covers the two ways a
    // wall is routed: as a whole through its window and preset, or decoder by decoder.
    void wallTargetsAndSource()
    {
        Opened &opened = *m_opened;
        FakeKv752Controller &fake = opened.fake;
        kv752::MainPage *page = opened.page;

        QPointer<avip::TxUnitSelectionDialog> dialog = openDialog(opened.home, page, QStringLiteral("Wall-01"));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Video Wall: Wall-01"));
        auto *grid = dialog->findChild<avip::WallTargetGrid *>();
        QVERIFY(grid);
        // Fresh: the whole wall is chosen.
        QVERIFY(grid->isSelected(QStringLiteral("Wall-01")));
        // The wall's own decoders have no tile on the page; they can be picked only here, in the
        // wall's grid.
        QVERIFY(grid->decoderCell(QStringLiteral("DEC-003")) && grid->decoderCell(QStringLiteral("DEC-004")));
        test::saveScreenshot(dialog, QStringLiteral("kv752_output_wall"));

        // A preset button recalls that preset of this wall.
        qsizetype mark = fake.commands().size();
        // The number in the button's name is the preset that is applied, here 05, whatever preset
        // the wall is in.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("wallPreset05")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(fake, mark), QStringList{"KVY APPLY WALL 02 PRESET 05"}, kDialogWait_ms);

        // Decoders replace the whole wall; the last one taken off brings it back.
        const auto tap = [&](QWidget *cell) { QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center()); };
        QWidget *left = grid->decoderCell(QStringLiteral("DEC-003"));
        QWidget *right = grid->decoderCell(QStringLiteral("DEC-004"));
        struct Step
        {
            QWidget *cell;
            // The expected names are listed in the order the loop below asks for them: the wall
            // first, then DEC-003 and DEC-004.
            QStringList selected;
        };
        // A tap on a decoder toggles it, and each row starts from the selection the row before it
        // left. The fourth row takes off the last decoder, which brings the wall back. The last
        // row picks the wall by its own card while DEC-003 is chosen, which must clear that
        // decoder.
        const QList<Step> steps{{left, {"DEC-003"}}, {right, {"DEC-003", "DEC-004"}}, {left, {"DEC-004"}},
                                {right, {"Wall-01"}}, {left, {"DEC-003"}}, {grid->wallCard(), {"Wall-01"}}};
        for (const Step &step : steps) {
            tap(step.cell);
            QStringList selected;
            for (const QString &name : {QStringLiteral("Wall-01"), QStringLiteral("DEC-003"), QStringLiteral("DEC-004")})
                if (grid->isSelected(name))
                    selected << name;
            QCOMPARE(selected, step.selected);
        }

        // The whole wall: its window source, then the wall applied, in the wall's current preset.
        // (Audio routing is still on: a tap asks what to route.)
        mark = fake.commands().size();
        QVERIFY(chooseInput(inputNamed(dialog, QStringLiteral("ENC-002")), QStringLiteral("Video+Audio")));
        QVERIFY(waitClosed(dialog));
        // Wait for the count first, then compare once, so a wrong command shows up in the
        // comparison's output. The order is part of the check: the source has to be set before the
        // wall is applied. The preset is the 03 the fake was started with; the press on 05 above
        // does not change it.
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(fake, mark).size(), 2, kDialogWait_ms);
        QCOMPARE(commandsSince(fake, mark), (QStringList{"KVY SET WALL 02 PRESET 03 WND 01 SOURCE 002", "KVY APPLY WALL 02 PRESET 03"}));

        // Two of its decoders: switched one by one, no wall command.
        dialog = openDialog(opened.home, page, QStringLiteral("Wall-01"));
        QVERIFY(dialog);
        // The earlier grid and its cells belonged to the dialog that has closed, so they are
        // fetched again. The new dialog starts with the whole wall chosen, which is why one tap on
        // each decoder selects exactly these two.
        grid = dialog->findChild<avip::WallTargetGrid *>();
        tap(grid->decoderCell(QStringLiteral("DEC-003")));
        tap(grid->decoderCell(QStringLiteral("DEC-004")));
        mark = fake.commands().size();
        QVERIFY(chooseInput(inputNamed(dialog, QStringLiteral("ENC-001")), QStringLiteral("Video+Audio")));
        QVERIFY(waitClosed(dialog));
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(fake, mark).size(), 2, kDialogWait_ms);
        QCOMPARE(commandsSince(fake, mark),
                 (QStringList{"KVY SET DEC 003 SWITCH 001 ALL USER admin", "KVY SET DEC 004 SWITCH 001 ALL USER admin"}));
        // Makes sure the next case does not start with the poll still held.
        QTRY_VERIFY_WITH_TIMEOUT(!opened.device->pollingHeld(), kDialogWait_ms);
    }

    // A wall known only by a name without digits cannot be addressed: the
    // name's words would go into the command. Nothing is sent and the user
    // is told what to do.
    void wallWithoutNumberIsRefused()
    {
        Opened &opened = *m_opened;
        auto device = std::static_pointer_cast<kv752::Device>(opened.device);
        // A reference into the live device, so the edits below change what the page's own device
        // knows about the wall.
        Json &wall = device->ports["videoWalls"][0];
        // The handle is erased and both names lose their digits, so that no field is left to take
        // a number from.
        wall.erase("wallHandle");
        wall["videoWallName"] = "Main Hall";
        wall["name"] = "Main Hall";
        // A copy, taken after the edits and before the selection, to compare with afterwards.
        const Json before = wall;
        // Read after the edits, so the wall handed to the model already carries the new name.
        const avip::ControllerState state = device->controllerState();
        // The model is used without its window: handleSelection() is called directly, as a choice
        // of input for the whole wall.
        avip::OutputDialog model(device, opened.home.context().streamEngines(), state.walls.first(), opened.page);
        const qsizetype mark = opened.fake.commands().size();
        model.handleSelection(avip::RouteMode::all, *state.encoderNamed(QStringLiteral("ENC-002")));
        // Recalling a preset needs the same number, so it is refused too and says so in its return
        // value.
        QCOMPARE(device->recallWallPreset(QStringLiteral("Main Hall"), QStringLiteral("02")), avip::WallSend::noNumber);
        // Lets the session send whatever might be queued; only then does an empty list mean that
        // nothing was sent.
        QVERIFY(test::waitTask(device->session().waitIdle(kDialogWait_ms)));
        QCOMPARE(commandsSince(opened.fake, mark), QStringList());
        // The wall's stored source must not change either, or the page would show a route the
        // controller never got.
        QCOMPARE(device->ports["videoWalls"][0]["tx"], before["tx"]);
        QVERIFY(pageMessageBar(opened.page));
    }

    // An encoder without a number changes neither a wall nor a decoder.
    void encoderWithoutNumberChangesNothing()
    {
        Opened &opened = *m_opened;
        auto device = std::static_pointer_cast<kv752::Device>(opened.device);
        // A copy of the record, so that later changes to the device do not reach it.
        const Json wall = device->ports["videoWalls"][0];
        avip::OutputDialog model(device, opened.home.context().streamEngines(), device->controllerState().walls.first(),
                                 opened.page);
        const qsizetype mark = opened.fake.commands().size();
        // A unit whose name, alias and record give no encoder number.
        avip::Encoder unit;
        unit.alias = unit.trueName = QStringLiteral("Lobby camera");
        // The address does contain digits, but they must not be taken for an encoder number.
        unit.ip = QStringLiteral("10.0.0.77");
        model.handleSelection(avip::RouteMode::all, unit);
        // Nor does a decoder show a route that could not be sent.
        const Json before = device->findUnitByAlias(QStringLiteral("DEC-002"), false);
        avip::OutputDialog single(device, opened.home.context().streamEngines(),
                                  *device->controllerState().decoderNamed(QStringLiteral("DEC-002")), opened.page);
        single.handleSelection(avip::RouteMode::all, unit);
        QCOMPARE(device->findUnitByAlias(QStringLiteral("DEC-002"), false), before);
        QVERIFY(test::waitTask(device->session().waitIdle(kDialogWait_ms)));
        QCOMPARE(commandsSince(opened.fake, mark), QStringList());
        // Read with a default, as the wall may have no source yet; a missing entry on both sides
        // compares equal.
        QCOMPARE(device->ports["videoWalls"][0].value("tx", Json()), wall.value("tx", Json()));
        QVERIFY(pageMessageBar(opened.page));
    }

    // A controller whose answer stops after a byte: the LED press behind it
    // waits, goes out once the stuck command is given up and the session
    // opened again, and the page says which command got no answer.
    void stuckAnswerIsToldAndThePressGoes()
    {
        Opened &opened = *m_opened;
        auto device = std::static_pointer_cast<kv752::Device>(opened.device);
        // The device is shared by the cases, so its timing is saved here and put back at the end.
        const LineSession::Timing shipped = device->session().timing();
        LineSession::Timing quick = shipped;
        // Only the wait for a reply is shortened. At 3000 ms the stalled command is given up well
        // within the kDialogWait_ms that the checks below allow.
        quick.reply_ms = 3000;
        device->session().setTiming(quick);
        // Nothing else may be under way, or the stalled command would have to queue and the count
        // below would be off.
        QVERIFY(test::waitTask(device->session().waitIdle(kDialogWait_ms)));
        QPointer<avip::TxUnitSelectionDialog> dialog = openDialog(opened.home, opened.page, QStringLiteral("DEC-001"));
        QVERIFY(dialog);
        auto *decoderTools = dialog->findChild<avip::UnitIdentifyTools *>(QStringLiteral("decoderTools"));
        QVERIFY(decoderTools);
        const qsizetype mark = opened.fake.commands().size();
        // The session is idle, so this command goes out at once and does not count as queued.
        QCOMPARE(device->writeCommand(QStringLiteral("KVY TEST STALL")), avip::Press::sent);
        QTest::mouseClick(decoderTools->identifyButton(), Qt::LeftButton);
        // Just the LED press is waiting. The open dialog holds the poll, which keeps its requests
        // out of the queue.
        QCOMPARE(device->session().queued(), 1);
        // The wider prefix is needed to see the stalled command, which is neither a SET nor an
        // APPLY. The LED command must follow it exactly once: the press is neither lost nor
        // repeated.
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, mark, QStringLiteral("KVY")),
                                  (QStringList{"KVY TEST STALL", "KVY SET DEC 001 LED ON"}), kDialogWait_ms);
        // The message has to quote the command that got no answer, not the press that waited
        // behind it.
        QTRY_VERIFY_WITH_TIMEOUT(test::shownMessages(opened.page).join(QLatin1Char('\n')).contains(QLatin1String("\"KVY TEST STALL\"")),
                                 kDialogWait_ms);
        test::saveScreenshot(opened.page->window(), QStringLiteral("kv752_stuck_answer_told"));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QVERIFY(waitClosed(dialog));
        device->session().setTiming(shipped);
    }
};

QTEST_MAIN(TestKv752OutputDialog)
#include "tst_kv752_output_dialog_peer.moc"
