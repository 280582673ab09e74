// The KV-670 output dialog against the fake controller, opened from a tile
// of the page, with the decoders' wall reset answered by a loopback peer: a
// decoder's levels, display power and reboot, routing to it in each mode, an
// encoder without an alias, a wall's scenes, the whole wall and two of its
// decoders, locked controls, the poll held while the dialog is open, and
// the keyboard: Tab through controls, cards and "Close", Space or Enter on a card.
#include "core/devices/kv670/device.h"
#include "peers/http_peer.h"
#include "peers/kv670/fake_kv670_controller.h"
#include "support/test_env.h"
#include "support/ui/device_page_fixture.h"
#include "ui/base/focus_ring.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kinds/avip_controller/tx_unit_selection_dialog.h"
#include "ui/devices/kinds/avip_controller/wall_target_grid.h"
#include "ui/devices/kv670/decoder_controls.h"
#include "ui/devices/kv670/level_slider.h"
#include "ui/devices/kv670/main_page.h"
#include "ui/devices/kv670/routing_page.h"
#include "ui/devices/kv670/scenes_column.h"
#include "ui/devices/kv752/menu_choice.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::FakeKv670Controller;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;

namespace {

// Upper bound for the waits below. They return as soon as their condition holds, so its length
// costs time only when a check fails.
constexpr int kDialogWait_ms = 20000;
// Also the size the fixture opens with, and the size shoot() returns the window to.
const QSize kDialogSmall(800, 600);
const QSize kDialogLarge(1920, 1080);
// Compared with startsWith, so a request target may carry more text after this part.
const QString kReset = QStringLiteral("/cgi-bin/query.cgi?cmd=e+e_vw_refresh_pos_idx_x_x");

// Keeps the order in which the fake recorded the lines. `from` is a length of the same list noted
// earlier, so line `from` is the first one recorded after that moment; a mark equal to the current
// length gives an empty result. The prefix is plain text: "matrix set" does not match "matrix
// audio set Camera Screen", while "matrix" does.
QStringList commandsSince(const FakeKv670Controller &fake, qsizetype from, const QString &prefix)
{
    QStringList picked;
    const QStringList all = fake.commands();
    for (qsizetype i = from; i < all.size(); ++i)
        if (all[i].startsWith(prefix))
            picked << all[i];
    return picked;
}

// The page's poll and the dialog's own lines apart.
bool isPoll(const QString &line)
{
    // "matrix get" matches by its end and "config get device status" by its start; "matrix set
    // Camera Screen" matches neither.
    return line.endsWith(QLatin1String(" get")) || line.startsWith(QLatin1String("config get"));
}

// An empty result also stands for a grid without cards, which Opened::open() uses to tell that the
// tiles have not come yet.
QString tileTitles(avip::TileGrid *grid)
{
    QStringList names;
    for (const avip::OutputCard *card : grid->cards())
        names << card->tile().title;
    return names.join(QLatin1Char(','));
}

// Matches the name shown on the card, which is the alias or, when the alias is empty, the
// encoder's own name, as encoderWithoutAlias() shows. Null when no card has it.
avip::InputCard *inputNamed(avip::TxUnitSelectionDialog *dialog, const QString &name)
{
    for (avip::InputCard *card : dialog->cards())
        if (card->tile().name == name)
            return card;
    return nullptr;
}

// The dialog and, when given, the menu open over it, in one picture.
void shootDialog(QWidget *dialog, const QString &name, QMenu *menu = nullptr)
{
    // Reads null if the menu has been deleted by the time the first picture is saved; the plain
    // picture then stays as it is.
    const QPointer<QMenu> over(menu);
    const QString path = test::saveScreenshot(dialog, name);
    if (path.isEmpty() || !over)
        return;
    // A popup menu is a window of its own, so grabbing the dialog does not include it. Its picture
    // is painted on top, with its global position mapped into the dialog's coordinates, and the
    // file saved above is overwritten.
    QImage picture = dialog->grab().toImage();
    QPainter painter(&picture);
    painter.drawPixmap(dialog->mapFromGlobal(over->geometry().topLeft()), over->grab());
    painter.end();
    // A failure here marks the test as failed but returns only from this helper; the calling test
    // runs on.
    QVERIFY(picture.save(path));
}

// The fake controller, the peer that stands in for the decoders, and the page that talks to both.
// Members are destroyed in reverse order, so the fixture with its page goes before the two
// servers. The peer's handler captures `this`, so an Opened has to stay where it was built.
struct Opened
{
    FakeKv670Controller fake;
    HttpPeer decoders;
    // One request target per request the decoder peer received, in order of arrival.
    QList<QByteArray> resets;
    std::unique_ptr<test::DevicePageFixture> fixture;
    // Set by open(). device() and grid() use it without a check, so they may be called only after
    // open() got as far as a page.
    kv670::MainPage *page = nullptr;

    // Starts the peers, then the page, and returns false at the first step that fails. `adjust`
    // changes the record before the page is opened, so the page sees the changed settings from the
    // start.
    bool open(const std::function<void(DeviceItem &)> &adjust = {})
    {
        // Comes first because the port used in the decoder address below is known only once the
        // peer listens.
        if (!decoders.listen())
            return false;
        decoders.setHandler([this](const test::HttpPeerRequest &request) {
            resets << request.target;
            return HttpPeerReply::text(200, "ok", "text/plain");
        });
        // All three decoders get this one address, so a single peer answers for them and `resets`
        // counts requests across all of them.
        const QString ip = QStringLiteral("127.0.0.1:%1").arg(decoders.port());
        fake.setDecoderIps({ip, ip, ip});
        // Listens only after the decoder addresses are set, so no client can connect and read the
        // controller without them.
        if (!fake.listen())
            return false;
        fixture = std::make_unique<test::DevicePageFixture>(kDialogSmall);
        DeviceItem record = test::kv670Record(fake.address());
        if (adjust)
            adjust(record);
        page = fixture->open<kv670::MainPage>(record, QStringLiteral("/MainPageKV670"));
        // A page alone is not enough: the tests need the controller's three decoders read and the
        // grid filled. A null page ends the expression before the wait, whose condition would use
        // it.
        return page && QTest::qWaitFor([this] { return device()->controllerState().decoders.size() == 3 && !tileTitles(grid()).isEmpty(); },
                                       kDialogWait_ms);
    }
    kv670::Device *device() const { return page->device(); }
    avip::TileGrid *grid() const { return page->routingPage()->grid(); }

    // Opens the dialog as a user does, by a click on the tile with this title. The wait covers
    // tiles that appear only after a group change. Null when the tile or the dialog does not turn
    // up in time.
    avip::TxUnitSelectionDialog *openDialog(const QString &title)
    {
        avip::OutputCard *card = nullptr;
        if (!QTest::qWaitFor([&] {
                for (avip::OutputCard *each : grid()->cards())
                    if (each->tile().title == title)
                        card = each;
                return card != nullptr;
            }, kDialogWait_ms))
            return nullptr;
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        avip::TxUnitSelectionDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = fixture->window()->findChild<avip::TxUnitSelectionDialog *>()) && dialog->isVisible(); },
                              kDialogWait_ms);
        return dialog;
    }

    // Takes one picture per window size, with the dialog at nine tenths of it: 800x600 gives a
    // dialog of 720x540, and the size in the file name is the window's.
    void shoot(QWidget *dialog, const QString &name)
    {
        for (const QSize size : {kDialogSmall, kDialogLarge}) {
            fixture->resize(size);
            dialog->resize(size * 0.9);
            // Lets the layout and painting for the new size happen before the grab.
            QCoreApplication::processEvents();
            shootDialog(dialog, QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        // The steps that follow run at the window size the fixture started with.
        fixture->resize(kDialogSmall);
    }
};

// A tab stop by its object name; a card also by its encoder.
QString stopName(const QWidget *stop)
{
    // The cast of a null pointer gives null, so a missing focus widget falls through to "(none)"
    // and shows up in the compared list instead of crashing the test.
    if (const auto *card = qobject_cast<const avip::InputCard *>(stop))
        return QStringLiteral("inputCard:") + card->tile().name;
    return stop ? stop->objectName() : QStringLiteral("(none)");
}

// The QPointer is taken by reference so that the wait sees it turn null if the dialog is deleted
// meanwhile; a dialog that is only hidden counts as closed too.
bool waitClosed(const QPointer<avip::TxUnitSelectionDialog> &dialog)
{
    return QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, kDialogWait_ms);
}

} // namespace

// Each test, and each data row, builds its own Opened, so no routing, selection or recorded
// command carries over. Checks on commands mostly start from a noted length of the fake's list,
// which separates the traffic of opening the page from what a step causes.
class TestKv670OutputDialogPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Levels, power and reboot leave the dialog open, so they share one dialog and one mark;
    // routing comes last because it closes the dialog.
    void decoderControlsAndRoute()
    {
        Opened opened;
        QVERIFY(opened.open());
        kv670::Device *device = opened.device();
        QPointer<avip::TxUnitSelectionDialog> dialog = opened.openDialog(QStringLiteral("Screen"));
        QVERIFY(dialog);
        QVERIFY(device->pollingHeld());
        // Taken with the poll already held, so the lines after it, up to the closing of the
        // dialog, come from the dialog's own controls.
        const qsizetype opening = opened.fake.commands().size();
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Decoder: Screen"));
        QCOMPARE(dialog->cards().size(), 2);
        const avip::InputTile laptop = inputNamed(dialog, QStringLiteral("Laptop"))->tile();
        QCOMPARE(laptop.feed, avip::InputTile::Feed::video);
        QVERIFY(laptop.videoBadge && !laptop.audioBadge);
        // At the start Screen shows Laptop, so Camera feeds nothing here; the route at the end of
        // the test changes that.
        QCOMPARE(inputNamed(dialog, QStringLiteral("Camera"))->tile().feed, avip::InputTile::Feed::none);
        auto *controls = dialog->findChild<kv670::DecoderControls *>();
        QVERIFY(controls);
        opened.shoot(dialog, QStringLiteral("kv670_dialog_decoder"));

        // The levels: sent on the key's release, as integers; "up" at the top still steps.
        kv670::LevelSlider *output = controls->outputSlider();
        QVERIFY(!output->touched());
        // Setting the value from code sends nothing by itself: the list below has to hold just the
        // line for 40, which is 50 less the key's step of 10.
        output->setValue(50);
        output->setFocus();
        QTest::keyClick(output, Qt::Key_Left);
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, opening, QStringLiteral("command Screen echo")),
                                  QStringList{"command Screen echo 40 > /sys/devices/platform/1500_i2s/analog_out_vol"}, kDialogWait_ms);
        QVERIFY(output->touched());
        // From 40, seven presses must end at 100 and send seven lines. If a press adds 10, as the
        // key takes off 10, the sixth reaches 100 and the seventh leaves the value there but still
        // sends its command.
        for (int press = 0; press < 7; ++press)
            QTest::mouseClick(controls->upButton(), Qt::LeftButton);
        QCOMPARE(output->value(), 100);
        // Checked without waiting: the poll is held, so the new level can only come from the
        // device updating its own state on the press.
        QCOMPARE(device->controllerState().decoderNamed(QStringLiteral("Screen"))->volume, std::optional<int>(100));
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, opening, QStringLiteral("command Screen gbconfig")).size(), 7, kDialogWait_ms);
        QCOMPARE(commandsSince(opened.fake, opening, QStringLiteral("command Screen gbconfig")).last(),
                 QStringLiteral("command Screen gbconfig --line-out=all --level-up"));
        // The input level belongs to the source, so the command names Laptop, the encoder Screen
        // shows, and not Screen.
        QTest::keyClick(controls->inputSlider(), Qt::Key_Left);
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, opening, QStringLiteral("command Laptop")),
                                  QStringList{"command Laptop echo 90 > /sys/devices/platform/1500_i2s/analog_in_vol"}, kDialogWait_ms);

        // Display power at once; the reboot only once confirmed.
        QTest::mouseClick(controls->cecOnButton(), Qt::LeftButton);
        QTest::mouseClick(controls->cecOffButton(), Qt::LeftButton);
        // Cancel goes first. The exact list compared after the loop has a single reboot line, so a
        // command sent by the cancelled round would make it one too long.
        for (const QString &button : {QStringLiteral("cancelButton"), QStringLiteral("okButton")}) {
            QTest::mouseClick(controls->rebootButton(), Qt::LeftButton);
            QDialog *ask = nullptr;
            QTRY_VERIFY((ask = opened.fixture->window()->findChild<QDialog *>(QStringLiteral("rebootDialog"))) && ask->isVisible());
            QCOMPARE(ask->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                     QStringLiteral("Are you sure you want to reboot the decoder?"));
            QTest::mouseClick(ask->findChild<QPushButton *>(button), Qt::LeftButton);
            // The old question must be gone before the next round, or findChild could return it
            // instead of the new one.
            QTRY_VERIFY(!opened.fixture->window()->findChild<QDialog *>(QStringLiteral("rebootDialog")));
        }
        // Compared character by character, including the two spaces after "reboot". These lines
        // name the decoder by its own name, while the level commands use its alias, Screen.
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, opening, QStringLiteral("config set device")),
                                  (QStringList{"config set device cec onetouchplay NCD7200-02D4E6F00201",
                                               "config set device cec standby NCD7200-02D4E6F00201",
                                               "config set device reboot  NCD7200-02D4E6F00201"}),
                                  kDialogWait_ms);

        // A tap routes Camera: one reset, one route, the tile shows it at once, the dialog ends.
        QTest::mouseClick(inputNamed(dialog, QStringLiteral("Camera")), Qt::LeftButton);
        QVERIFY(waitClosed(dialog));
        QCOMPARE(opened.grid()->cards()[0]->tile().route, QStringLiteral("V: Camera"));
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, opening, QStringLiteral("matrix set")), QStringList{"matrix set Camera Screen"},
                                  kDialogWait_ms);
        // All three decoders share the peer's address, so one request in total means just one
        // reset was sent for this route.
        QTRY_COMPARE_WITH_TIMEOUT(opened.resets.size(), 1, kDialogWait_ms);
        QVERIFY(opened.resets[0].startsWith(kReset.toUtf8()));
        const QStringList whileOpen = opened.fake.commands().mid(opening);
        QVERIFY2(std::none_of(whileOpen.cbegin(), whileOpen.cend(), isPoll), qPrintable(whileOpen.join(QLatin1Char('|'))));
        // Closed, the poll asks again.
        const qsizetype closed = opened.fake.commands().size();
        QTRY_VERIFY_WITH_TIMEOUT(!device->pollingHeld(), kDialogWait_ms);
        // The released hold alone does not show that polling runs; a "matrix get" recorded after
        // the mark does.
        QTRY_VERIFY_WITH_TIMEOUT(!commandsSince(opened.fake, closed, QStringLiteral("matrix get")).isEmpty(), kDialogWait_ms);
    }

    // `escape` picks the way out: the Escape key, or a click on the close button.
    void closeAndEscapeResumeThePoll_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Close") << false;
        QTest::newRow("Escape") << true;
    }
    void closeAndEscapeResumeThePoll()
    {
        QFETCH(bool, escape);
        Opened opened;
        QVERIFY(opened.open());
        QPointer<avip::TxUnitSelectionDialog> dialog = opened.openDialog(QStringLiteral("Screen"));
        QVERIFY(dialog);
        QVERIFY(opened.device()->pollingHeld());
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QVERIFY(waitClosed(dialog));
        QTRY_VERIFY_WITH_TIMEOUT(!opened.device()->pollingHeld(), kDialogWait_ms);
        const qsizetype closed = opened.fake.commands().size();
        QTRY_VERIFY_WITH_TIMEOUT(!commandsSince(opened.fake, closed, QStringLiteral("matrix get")).isEmpty(), kDialogWait_ms);
        // Searched from the very first command: leaving the dialog without choosing a card must
        // not route anything.
        QVERIFY(commandsSince(opened.fake, 0, QStringLiteral("matrix set")).isEmpty());
    }

    // `video` and `audio` are the sources Screen must have afterwards. It starts with Laptop for
    // both, so "Only Video" has to leave the audio on Laptop, and "Only Audio" the video.
    void audioRoutingChoices_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::newRow("Video+Audio") << "Video+Audio" << "matrix set Camera Screen" << "Camera" << "Camera";
        QTest::newRow("Only Video") << "Only Video" << "matrix video set Camera Screen" << "Camera" << "Laptop";
        QTest::newRow("Only Audio") << "Only Audio" << "matrix audio set Camera Screen" << "Laptop" << "Camera";
    }
    void audioRoutingChoices()
    {
        QFETCH(QString, choice);
        QFETCH(QString, command);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        Opened opened;
        QVERIFY(opened.open());
        // The mode is chosen on the page before the dialog opens. With it, a click on a card opens
        // a menu of the three choices instead of routing at once.
        QVERIFY(test::chooseFromMenu(opened.page->menuButton(), QStringLiteral("Audio Routing")));
        QPointer<avip::TxUnitSelectionDialog> dialog = opened.openDialog(QStringLiteral("Screen"));
        QVERIFY(dialog);
        const qsizetype opening = opened.fake.commands().size();
        avip::InputCard *camera = inputNamed(dialog, QStringLiteral("Camera"));
        // The menu's picture at each window size.
        const QSize size = choice == QLatin1String("Only Audio") ? kDialogSmall : kDialogLarge;
        // The "Video+Audio" row has the large size as well, so its picture would overwrite the one
        // from "Only Video" under the same name.
        const bool shoot = choice != QLatin1String("Video+Audio");
        if (shoot) {
            opened.fixture->resize(size);
            dialog->resize(size * 0.9);
        }
        // The picture is taken before the entry is picked: the pick closes the dialog.
        const auto picture = [&](QMenu *menu) {
            if (shoot && dialog)
                shootDialog(dialog, QStringLiteral("kv670_dialog_audio_menu_%1x%2").arg(size.width()).arg(size.height()), menu);
        };
        QVERIFY(test::chooseFromPopup(
            camera, [camera] { QTest::mouseClick(camera, Qt::LeftButton, {}, camera->rect().center()); }, choice,
            picture));
        // Shown at once, before the controller is read again.
        const avip::ControllerState state = opened.device()->controllerState();
        const avip::Decoder *screen = state.decoderNamed(QStringLiteral("Screen"));
        // A decoder without a source compares as an empty string, so the failure message shows
        // both values instead of the access throwing.
        QCOMPARE(screen->video.value_or(QString()), video);
        QCOMPARE(screen->audio.value_or(QString()), audio);
        QVERIFY(waitClosed(dialog));
        // The short prefix takes in the plain, the video and the audio form, so a command of the
        // wrong form fails the comparison.
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, opening, QStringLiteral("matrix")), QStringList{command}, kDialogWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(opened.resets.size(), 1, kDialogWait_ms);
    }

    void encoderWithoutAlias()
    {
        Opened opened;
        QVERIFY(opened.open());
        kv670::Device *device = opened.device();
        {
            // The controller's records as if Camera had an empty alias.
            auto hold = device->holdPolling();
            // Changes the device's own copy of the records, not the fake's. The hold taken above
            // lives to the end of this block and keeps a poll from reading the alias back before
            // the dialog has used the empty one.
            for (Json &entry : device->ports["inputs"])
                if (entry["aliasName"] == "Camera")
                    entry["aliasName"] = "";
            QPointer<avip::TxUnitSelectionDialog> dialog = opened.openDialog(QStringLiteral("Screen"));
            QVERIFY(dialog);
            avip::InputCard *camera = inputNamed(dialog, QStringLiteral("NCE7200-02D4E6F00102"));
            QVERIFY(camera);
            const qsizetype opening = opened.fake.commands().size();
            QTest::mouseClick(camera, Qt::LeftButton);
            QVERIFY(waitClosed(dialog));
            // With no alias to use, the route names the encoder by the same name its card shows.
            QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, opening, QStringLiteral("matrix")),
                                      QStringList{"matrix set NCE7200-02D4E6F00102 Screen"}, kDialogWait_ms);
        }
    }

    void wallScenesAndTargets()
    {
        Opened opened;
        QVERIFY(opened.open());
        // The wall is in the second group. value() gives null for a missing index where operator[]
        // would assert.
        QTest::mouseClick(opened.page->routingPage()->groupButtons().value(1), Qt::LeftButton);
        QPointer<avip::TxUnitSelectionDialog> dialog = opened.openDialog(QStringLiteral("2x1"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Video Wall: 2x1"));
        // A wall's dialog has the scenes column in place of a single decoder's controls.
        QVERIFY(!dialog->findChild<kv670::DecoderControls *>());
        qsizetype mark = opened.fake.commands().size();

        // The wall's one scene, activated only after "Select".
        auto *scenes = dialog->findChild<kv670::ScenesColumn *>();
        QVERIFY(scenes);
        QCOMPARE(scenes->buttons().size(), 1);
        // The button shows the short name, while the command further down carries the full one,
        // "Hall_2x1-Left-Wide". The wall likewise shows as "2x1" and is addressed as "Hall_2x1".
        QCOMPARE(scenes->buttons()[0]->text(), QStringLiteral("Wide"));
        for (const QString &button : {QStringLiteral("cancelButton"), QStringLiteral("okButton")}) {
            QTest::mouseClick(scenes->buttons()[0], Qt::LeftButton);
            QDialog *ask = nullptr;
            QTRY_VERIFY((ask = opened.fixture->window()->findChild<QDialog *>(QStringLiteral("sceneDialog"))) && ask->isVisible());
            QCOMPARE(ask->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                     QStringLiteral("Are you sure you want to select scene Wide? Your current routing for these receivers may be replaced"));
            if (button == QLatin1String("cancelButton")) {
                shootDialog(ask, QStringLiteral("kv670_dialog_scene_confirm"));
                QCOMPARE(ask->findChild<QPushButton *>(QStringLiteral("okButton"))->text(), QStringLiteral("Select"));
            }
            QTest::mouseClick(ask->findChild<QPushButton *>(button), Qt::LeftButton);
            QTRY_VERIFY(!opened.fixture->window()->findChild<QDialog *>(QStringLiteral("sceneDialog")));
            if (button == QLatin1String("cancelButton"))
                QVERIFY(commandsSince(opened.fake, mark, QStringLiteral("scene")).isEmpty());
        }
        // One entry for both rounds: a line sent late by the cancelled round would make the list
        // too long here.
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, mark, QStringLiteral("scene")), QStringList{"scene active Hall_2x1-Left-Wide"},
                                  kDialogWait_ms);

        // The whole wall: one wall change, nothing else.
        QTest::mouseClick(inputNamed(dialog, QStringLiteral("Laptop")), Qt::LeftButton);
        QVERIFY(waitClosed(dialog));
        // No cell was picked in this dialog, so the route goes to the wall as a whole.
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, mark, QStringLiteral("vw change")), QStringList{"vw change Hall_2x1 Laptop"}, kDialogWait_ms);

        // Two of its decoders: their reconnects and no wall change.
        dialog = opened.openDialog(QStringLiteral("2x1"));
        QVERIFY(dialog);
        // The mark moves on, so the wall change sent from the first dialog does not count against
        // the second.
        mark = opened.fake.commands().size();
        auto *targets = dialog->findChild<avip::WallTargetGrid *>();
        // A newly opened dialog starts with the whole wall selected, which is why the route above
        // needed no click on a target.
        QVERIFY(targets && targets->isSelected(QStringLiteral("Hall_2x1")));
        for (const QString &decoder : {QStringLiteral("Wall-L"), QStringLiteral("Wall-R")}) {
            QWidget *cell = targets->decoderCell(decoder);
            QVERIFY(cell);
            QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        }
        // Both must be selected at the same time: the second click adds a decoder to the selection
        // and does not replace the first.
        QTRY_VERIFY(targets->isSelected(QStringLiteral("Wall-L")) && targets->isSelected(QStringLiteral("Wall-R")));
        opened.shoot(dialog, QStringLiteral("kv670_dialog_wall_two"));
        QTest::mouseClick(inputNamed(dialog, QStringLiteral("Camera")), Qt::LeftButton);
        QVERIFY(waitClosed(dialog));
        // One line per selected decoder, each carrying 02D4E6F00102, the last part of Camera's own
        // name NCE7200-02D4E6F00102.
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, mark, QStringLiteral("command")),
                                  (QStringList{"command Wall-L e e_reconnect::02D4E6F00102::va",
                                               "command Wall-R e e_reconnect::02D4E6F00102::va"}),
                                  kDialogWait_ms);
        QVERIFY(commandsSince(opened.fake, mark, QStringLiteral("vw change")).isEmpty());
        // Covers the whole test: neither the scene, nor the wall change, nor the two reconnects
        // may send the reset that a route to a single decoder does.
        QVERIFY(opened.resets.isEmpty());
    }

    void tabOrder_data()
    {
        QTest::addColumn<QString>("output");
        // Index of the group button to press first; -1 stays on the group the page opens with.
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("controls");
        // Within the controls the dialogs' rule holds: the fields (the sliders), then the actions.
        QTest::newRow("decoder") << "Screen" << -1
                                 << QStringList{"inputVolumeSlider", "outputVolumeSlider", "volumeDownButton", "volumeUpButton",
                                                "cecOnButton",       "cecOffButton",       "rebootButton"};
        QTest::newRow("wall") << "2x1" << 1 << QStringList{"sceneButton"};
    }
    void tabOrder()
    {
        QFETCH(QString, output);
        QFETCH(int, group);
        QFETCH(QStringList, controls);
        // Installed before the page is opened, so the tracker is there for every focus change of
        // the test.
        FocusRingTracker *tracker = FocusRingTracker::install();
        Opened opened;
        QVERIFY(opened.open());
        if (group >= 0)
            QTest::mouseClick(opened.page->routingPage()->groupButtons().value(group), Qt::LeftButton);
        QPointer<avip::TxUnitSelectionDialog> dialog = opened.openDialog(output);
        QVERIFY(dialog);
        // QApplication::focusWidget() reports focus only within the active window, so the focus
        // checks need this first.
        QVERIFY(QTest::qWaitForWindowActive(dialog));

        // From "Close" once round: the controls, the cards in the grid's order, "Close" again.
        QStringList expected = controls;
        for (const avip::InputCard *card : dialog->cards())
            expected << stopName(card);
        expected << QStringLiteral("closeButton");
        // Starting on the last stop makes the first Tab wrap round to the first control, so the
        // wrap is tested too.
        dialog->closeButton()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), dialog->closeButton());
        QStringList stops;
        // Bounded by the expected count, so a wrong order ends in a failed comparison and not in
        // an endless loop. The decoder row takes ten presses: seven controls, two cards and
        // "Close".
        while (stops.size() < expected.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *stop = QApplication::focusWidget();
            stops << stopName(stop);
            if (auto *card = qobject_cast<avip::InputCard *>(stop)) {
                // Ringed, and the ring whole inside the grid.
                QCOMPARE(tracker->target(), card);
                QVERIFY(card->parentWidget()->rect().contains(tracker->ring()->geometry()));
                // One picture is enough: the decoder row's first card. The size in its name is the
                // fixture's starting size, which this test does not change.
                if (group < 0 && card == dialog->cards().constFirst())
                    shootDialog(dialog, QStringLiteral("kv670_dialog_card_focus_800x600"));
            }
        }
        QCOMPARE(stops, expected);
        // Shift+Tab walks back from "Close" to the last card.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), dialog->cards().constLast());
    }

    void keysChooseACard_data()
    {
        // The key travels as an int and is cast back to Qt::Key where it is pressed.
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void keysChooseACard()
    {
        QFETCH(int, key);
        Opened opened;
        QVERIFY(opened.open());
        QPointer<avip::TxUnitSelectionDialog> dialog = opened.openDialog(QStringLiteral("Screen"));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        const qsizetype opening = opened.fake.commands().size();
        avip::InputCard *camera = inputNamed(dialog, QStringLiteral("Camera"));
        // Focus is given with the Tab reason, as if the user had reached the card by keyboard.
        camera->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), camera);
        QTest::keyClick(camera, Qt::Key(key));
        QVERIFY(waitClosed(dialog));
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, opening, QStringLiteral("matrix")), QStringList{"matrix set Camera Screen"},
                                  kDialogWait_ms);
    }

    void keysOpenTheAudioMenu()
    {
        Opened opened;
        QVERIFY(opened.open());
        QVERIFY(test::chooseFromMenu(opened.page->menuButton(), QStringLiteral("Audio Routing")));
        QPointer<avip::TxUnitSelectionDialog> dialog = opened.openDialog(QStringLiteral("Screen"));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        const qsizetype opening = opened.fake.commands().size();
        avip::InputCard *camera = inputNamed(dialog, QStringLiteral("Camera"));
        camera->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), camera);
        QTest::keyClick(camera, Qt::Key_Space);
        QMenu *menu = nullptr;
        // The menu is found as the application's active popup, and the wait allows for it opening
        // after the key press.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *onlyAudio = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == QLatin1String("Only Audio"))
                onlyAudio = action;
        QVERIFY(onlyAudio);
        // Only highlights the entry; the Return that follows triggers it, as it would for a user
        // moving there with the arrow keys.
        menu->setActiveAction(onlyAudio);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(waitClosed(dialog));
        QTRY_COMPARE_WITH_TIMEOUT(commandsSince(opened.fake, opening, QStringLiteral("matrix")),
                                  QStringList{"matrix audio set Camera Screen"}, kDialogWait_ms);
    }

    // The three flags say which controls must still exist while the functions in `locked` are
    // locked.
    void lockedControls_data()
    {
        QTest::addColumn<QStringList>("locked");
        QTest::addColumn<bool>("input");
        QTest::addColumn<bool>("output");
        QTest::addColumn<bool>("cec");
        QTest::newRow("output volume") << QStringList{"nativeOutputAnalogVolume"} << true << false << true;
        QTest::newRow("input volume") << QStringList{"nativeInputAnalogVolume"} << false << true << true;
        QTest::newRow("cec") << QStringList{"cecOutput"} << true << true << false;
    }
    void lockedControls()
    {
        QFETCH(QStringList, locked);
        QFETCH(bool, input);
        QFETCH(bool, output);
        QFETCH(bool, cec);
        Opened opened;
        Json functions = Json::object();
        for (const QString &key : locked)
            functions[key.toStdString()] = {{"enabled", true}};
        // The lock is part of the record the page is opened with: user lock on, and each listed
        // function enabled under "general". open() calls the lambda before it returns, so
        // capturing `functions` by reference is enough.
        QVERIFY(opened.open([&functions](DeviceItem &record) {
            record.data = toJsonText(Json{{"installer", {{"userLock", true}, {"lockedFunctions", {{"general", functions}}}}}});
        }));
        QPointer<avip::TxUnitSelectionDialog> dialog = opened.openDialog(QStringLiteral("Screen"));
        QVERIFY(dialog);
        auto *controls = dialog->findChild<kv670::DecoderControls *>();
        QVERIFY(controls);
        // A locked control is not created at all, so its accessor returns null; it is not merely
        // disabled.
        QCOMPARE(controls->inputSlider() != nullptr, input);
        QCOMPARE(controls->outputSlider() != nullptr, output);
        QCOMPARE(controls->cecOnButton() != nullptr, cec);
        // The reboot button follows the same lock as the display power buttons: "cecOutput"
        // removes it too.
        QCOMPARE(controls->rebootButton() != nullptr, cec);
    }
};

// The test class is declared in this .cpp, so its moc output has to be included below for the
// meta-object to be compiled in.
QTEST_MAIN(TestKv670OutputDialogPeer)
#include "tst_kv670_output_dialog_peer.moc"
