// A KV-670 opened through the login dispatch against the fake controller,
// with one encoder's stills served on loopback (its live view from ffmpeg)
// and the other's still unreachable: groups, "Group" routing in both modes,
// the group power buttons, stills and live views, the filter kept across
// reopening, "Sync Controller", a locked menu entry, and leaving the page.
#include "core/common/line_session.h"
#include "core/devices/kv670/device.h"
#include "core/devices/kv670/family.h"
#include "core/streams/global_image_cache_service.h"
#include "peers/http_peer.h"
#include "peers/kv670/fake_kv670_controller.h"
#include "peers/streams/stream_sources.h"
#include "support/tcp_connections.h"
#include "support/ui/drawn_text.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/framework/reach_banner.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kinds/avip_controller/tx_unit_selection_dialog.h"
#include "ui/devices/kv670/live_views.h"
#include "ui/devices/kv670/main_page.h"
#include "ui/devices/kv670/routing_page.h"
#include "ui/streams/still_image_view.h"
#include "ui/devices/kv752/menu_choice.h"
#include "ui/streams/mjpeg_view.h"
#include "ui/widgets/matrix/filter_dialog.h"

#include <QBuffer>
#include <QTextDocument>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::FakeKv670Controller;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;

namespace {

// Bound for waits that depend on sockets, ffmpeg or the device's poll. The QTRY macros return as
// soon as their condition holds, so the full time is spent just when a check is about to fail.
constexpr int kWait_ms = 20000;
// The fixtures open at this size and shoot() comes back to it, so steps after a screenshot run in
// the same layout as those before it.
const QSize kSmall(800, 600);
const QSize kLarge(1920, 1080);

// Picks, in arrival order, the commands that start with the prefix and came in at index "from" or
// later. Callers take fake.commands().size() as their mark just before they act, which leaves
// earlier traffic out of the comparison.
QStringList since(const FakeKv670Controller &fake, qsizetype from, const QString &prefix)
{
    QStringList picked;
    // One copy serves both the bound and the entries, so a command that arrives later cannot shift
    // the loop.
    const QStringList all = fake.commands();
    for (qsizetype i = from; i < all.size(); ++i)
        if (all[i].startsWith(prefix))
            picked << all[i];
    return picked;
}

// Encodes a plain 160x90 picture in memory. The bytes are what the loopback server hands out as
// Laptop's still, so no picture file is needed.
QByteArray jpeg()
{
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(QColor(0x22, 0x88, 0xaa));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Joins the tile titles in card order, so a single string compare checks their number, order and
// names: "Screen" means exactly one tile with that title, and an empty grid gives an empty string.
QString titles(avip::TileGrid *grid)
{
    QStringList names;
    for (const avip::OutputCard *card : grid->cards())
        names << card->tile().title;
    return names.join(QLatin1Char(','));
}

// Takes one picture per window size and then goes back to the small one. A QVERIFY that fails in
// here leaves this helper alone: the calling test is marked as failed but runs on.
void shoot(test::DevicePageFixture &page, const QString &name)
{
    for (const QSize size : {kSmall, kLarge}) {
        page.resize(size);
        // The resize has to reach the layout before the picture is taken, so the window must be
        // exposed and the pending events handled first.
        QVERIFY(QTest::qWaitForWindowExposed(page.window()));
        QCoreApplication::processEvents();
        // The size becomes part of the name, for example "kv670_stills_800x600", so the two
        // pictures of one step do not overwrite each other.
        page.screenshot(QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
    }
    page.resize(kSmall);
}

} // namespace

// Each test builds its own fake controller and fixture, so the tests share no state and can be run
// singly. Where the fake is a plain local it is declared before the fixture and so outlives it:
// the page is gone before its controller is.
class TestKv670PagePeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One long scenario in which later steps rest on earlier ones. Audio mode, switched on
    // halfway, is why a later route goes out as "matrix audio set", and the two decoders hidden in
    // the filter are what the reopened page is checked for. Moving a step changes what those after
    // it must expect.
    void groupsRoutingPreviewsAndReopen()
    {
        QString whyNot;
        // When no stream source can be started, the whole test is skipped with the reason left in
        // whyNot, because the live view steps cannot run without it.
        std::unique_ptr<test::StreamSource> stream = test::StreamSource::start(test::StreamSource::Kind::mjpeg, &whyNot);
        if (!stream)
            QSKIP(qPrintable(whyNot));
        const QUrl streamUrl(stream->url());
        QTRY_VERIFY_WITH_TIMEOUT(stream->ready(), kWait_ms);
        HttpPeer stills;
        QVERIFY(stills.listen());
        const QByteArray picture = jpeg();
        // One address stands for the encoder, so the server tells the two uses apart by path:
        // "/stream" is redirected to ffmpeg's own port, and any other request gets the JPEG. Both
        // values are captured by copy. Because of the redirect, connections counted on ffmpeg's
        // port belong to live views and not to stills.
        stills.setHandler([picture, url = stream->url()](const test::HttpPeerRequest &request) {
            if (request.target.startsWith("/stream"))
                return HttpPeerReply::redirect(url.toUtf8());
            return HttpPeerReply::text(200, picture, "image/jpeg");
        });
        // Laptop's still and stream on loopback; Camera's address answers nothing.
        FakeKv670Controller fake;
        // The first entry is Laptop's address, the second Camera's. They are set before the page
        // opens, so they are in place when it first asks the controller.
        fake.setEncoderIps({QStringLiteral("127.0.0.1:%1").arg(stills.port()),
                            QStringLiteral("127.0.0.1:%1").arg(test::StreamSource::freeTcpPort())});
        QVERIFY(fake.listen());

        test::DevicePageFixture fixture(kSmall);
        // Kept in a variable because its id is needed at the end to fetch the stored record and
        // open the page again.
        DeviceItem record = test::kv670Record(fake.address());
        auto *page = fixture.open<kv670::MainPage>(record, QStringLiteral("/MainPageKV670"));
        QVERIFY(page);
        kv670::Device *device = page->device();
        kv670::RoutingPage *routing = page->routingPage();
        avip::TileGrid *grid = routing->grid();
        // The cache comes from the page services and not from the page, so polled() can still be
        // read after the page has been left.
        streams::GlobalImageCacheService &cache = kv670::stillCache(pageServices(fixture.context()));

        // Group 1 (Lobby): the screen, fed by Laptop, shows Laptop's still.
        QTRY_COMPARE_WITH_TIMEOUT(titles(grid), QStringLiteral("Screen"), kWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(routing->groupButtons().size(), 2, kWait_ms);
        // The route text names the encoder that feeds the decoder, here Laptop.
        QCOMPARE(grid->cards()[0]->tile().route, QStringLiteral("V: Laptop"));
        streams::StillImageView *still = nullptr;
        // The picture is looked up anew on each try, as the card may not have it yet. The cast
        // gives null for another kind of widget, and the && then keeps state() from being called
        // on it.
        QTRY_VERIFY_WITH_TIMEOUT((still = qobject_cast<streams::StillImageView *>(grid->cards()[0]->picture())) && (still->state() == streams::StillImageView::State::shown),
                                 kWait_ms);
        // Polling follows what is shown: one visible picture means one polled still, although the
        // controller has two encoders.
        QCOMPARE(cache.polled().size(), 1);
        // The screenshot should show the finished picture, not a step of the fade.
        QTRY_VERIFY(!still->isFading());
        shoot(fixture, QStringLiteral("kv670_stills"));

        // Group 2 (Hall): its two decoders make one wall tile, without a picture.
        QTest::mouseClick(routing->groupButtons()[1], Qt::LeftButton);
        QTRY_COMPARE(titles(grid), QStringLiteral("2x1"));
        // Wall-L and Wall-R are drawn as a single card. With Laptop's tile off the screen nothing
        // needs a still any more, so the next check waits for the polled list to run empty.
        QCOMPARE(grid->cards()[0]->tile().wallLayout, QList<int>{2});
        QTRY_VERIFY(cache.polled().isEmpty());
        shoot(fixture, QStringLiteral("kv670_no_previews"));

        // "Group": one route per shown decoder, wall members included.
        QMenu menu;
        // Filling a menu that belongs to the test lets the entries be counted without opening the
        // button's popup. The two entries are the encoders, Laptop and Camera.
        routing->fillGroupMenu(&menu);
        QCOMPARE(menu.actions().size(), 2);
        // Marks the end of the traffic so far, so that the comparison below sees what this one
        // choice sends.
        qsizetype mark = fake.commands().size();
        QVERIFY(test::chooseFromMenu(routing->groupMenuButton(), QStringLiteral("Laptop")));
        // The whole list is compared, so a missing, extra or swapped route fails. One choice on
        // one wall tile must give two commands, one for each decoder in the wall.
        QTRY_COMPARE_WITH_TIMEOUT(since(fake, mark, QStringLiteral("matrix")),
                                  (QStringList{"matrix set Laptop Wall-L", "matrix set Laptop Wall-R"}), kWait_ms);
        QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Audio Routing")));
        // Moved past the two video routes. The same decoders now get "matrix audio set", and the
        // mode stays on for the rest of the test.
        mark = fake.commands().size();
        QVERIFY(test::chooseFromMenu(routing->groupMenuButton(), QStringLiteral("Camera")));
        QTRY_COMPARE_WITH_TIMEOUT(since(fake, mark, QStringLiteral("matrix")),
                                  (QStringList{"matrix audio set Camera Wall-L", "matrix audio set Camera Wall-R"}), kWait_ms);

        // The power buttons name the group's displays.
        mark = fake.commands().size();
        // The two clicks follow each other without a wait, so the comparison also checks that the
        // commands keep the order of the clicks. Each command names both displays at once rather
        // than being sent per display.
        QTest::mouseClick(routing->onButton(), Qt::LeftButton);
        QTest::mouseClick(routing->standbyButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(since(fake, mark, QStringLiteral("config set device cec")),
                                  (QStringList{"config set device cec onetouchplay NCD7200-02D4E6F00202 NCD7200-02D4E6F00203",
                                               "config set device cec standby NCD7200-02D4E6F00202 NCD7200-02D4E6F00203"}),
                                  kWait_ms);

        // The filter: both wall screens hidden, and the groups listed without "ungrouped".
        FilterDialog *filter = nullptr;
        // At the large size the dialog is opened, pictured and closed. At the small size the loop
        // breaks with the dialog still open, and the steps below work on that one, so kSmall has
        // to come last.
        for (const QSize size : {kLarge, kSmall}) {
            fixture.resize(size);
            QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Filter")));
            QTRY_VERIFY((filter = fixture.window()->findChild<FilterDialog *>()) && filter->isVisible());
            test::saveScreenshot(filter, QStringLiteral("kv670_filter_%1x%2").arg(size.width()).arg(size.height()));
            if (size == kSmall)
                break;
            QTest::mouseClick(filter->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
            // The old dialog must be gone before the next round, otherwise findChild() could
            // return it instead of the new one.
            QTRY_VERIFY(!fixture.window()->findChild<FilterDialog *>());
        }
        // The poll is held while the dialog is open, and the check after closing waits for it to
        // be released again.
        QVERIFY(device->pollingHeld());
        QCOMPARE(filter->flags(PortSide::groups).size(), 2);
        // Keys "1" and "2" are the two wall decoders. Screen is left ticked, which the checks
        // after the re-read and after reopening rely on.
        for (const QString &key : {QStringLiteral("1"), QStringLiteral("2")}) {
            QCheckBox *box = filter->box(PortSide::outputs, key);
            QVERIFY(box);
            box->click();
            QVERIFY(!box->isChecked());
        }
        QTest::mouseClick(filter->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        // Hall is still the chosen group and the wall was its one tile, so hiding both members
        // empties the grid and brings up the label.
        QTRY_COMPARE_WITH_TIMEOUT(grid->cards().size(), 0, kWait_ms);
        QVERIFY(grid->emptyLabel()->isVisible());
        QCOMPARE(grid->emptyLabel()->text(), QStringLiteral("No devices available"));
        QTRY_VERIFY_WITH_TIMEOUT(!device->pollingHeld(), kWait_ms);
        shoot(fixture, QStringLiteral("kv670_no_devices"));

        // No shown display: the power buttons send nothing.
        mark = fake.commands().size();
        // Standby and the first Laptop choice are made while Hall has no shown decoder. After the
        // switch to Lobby the same choice has one target, Screen, so exactly one route is expected
        // in all.
        QTest::mouseClick(routing->standbyButton(), Qt::LeftButton);
        QVERIFY(test::chooseFromMenu(routing->groupMenuButton(), QStringLiteral("Laptop")));
        QTest::mouseClick(routing->groupButtons()[0], Qt::LeftButton);
        QVERIFY(test::chooseFromMenu(routing->groupMenuButton(), QStringLiteral("Laptop")));
        QTRY_COMPARE_WITH_TIMEOUT(since(fake, mark, QStringLiteral("matrix")), QStringList{"matrix audio set Laptop Screen"},
                                  kWait_ms);
        // No wait is needed here: the route that has just arrived was chosen after the standby
        // click, so a power command would have been sent ahead of it.
        QVERIFY(since(fake, mark, QStringLiteral("config set device cec")).isEmpty());

        // Live views: the screen shows Laptop's stream from ffmpeg.
        QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Show Previews")));
        kv670::LiveView *live = nullptr;
        // value(0) gives null while the grid has no card, so the condition can be tried while the
        // tiles are being rebuilt. A picture that is not null means a frame has come through from
        // the stream.
        QTRY_VERIFY_WITH_TIMEOUT((live = qobject_cast<kv670::LiveView *>(grid->cards().value(0) ? grid->cards()[0]->picture() : nullptr))
                                     && live->viewer() && !live->viewer()->picture().isNull(),
                                 kWait_ms);
        QCOMPARE(routing->liveViews().count(), 1);
        // One live view must hold one connection to ffmpeg. The same count is expected to drop to
        // zero after the page is left.
        QTRY_COMPARE_WITH_TIMEOUT(test::connectionsServedOn(streamUrl.port()), 1, kWait_ms);
        shoot(fixture, QStringLiteral("kv670_live"));

        // "Sync Controller" asks, then sends the seven poll commands.
        QSignalSpy synced(device, &DeviceObject::changed);
        // Both the mark and the spy above are set before the menu choice, so neither a command nor
        // a change signal of the sync can be missed.
        mark = fake.commands().size();
        QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Sync Controller")));
        QDialog *confirm = nullptr;
        // The dialog is looked up by object name and must be visible before its button is clicked,
        // because the sync waits for this answer.
        QTRY_VERIFY((confirm = fixture.window()->findChild<QDialog *>(QStringLiteral("confirmationDialog"))) && confirm->isVisible());
        QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("continueButton")), Qt::LeftButton);
        // The order of the polls is left open. since() matches by prefix, so contains() is added
        // to demand the exact command and not just a longer one that begins the same way.
        const QStringList polls{"matrix get", "matrix audio get", "matrix video get", "vw get", "config get devicejsonstring",
                                "config get scenejsonstring", "config get device status"};
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(polls.cbegin(), polls.cend(),
                                             [&](const QString &poll) { return since(fake, mark, poll).contains(poll); }),
                                 kWait_ms);
        // The re-read done (the one change that names the switches too), the filter's choices still hold.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(synced.cbegin(), synced.cend(),
                                             [](const QList<QVariant> &args) {
                                                 return args.at(0).value<DeviceChanges>().testFlag(DeviceChange::switches);
                                             }),
                                 kWait_ms);
        // Hidden decoders stay in the list and are marked with shown == false, so the count is
        // three, not one, and the loop can check the flag of each.
        QTRY_VERIFY_WITH_TIMEOUT(device->controllerState().decoders.size() == 3, kWait_ms);
        for (const avip::Decoder &decoder : device->controllerState().decoders)
            QCOMPARE(decoder.shown, decoder.alias == QLatin1String("Screen"));

        // Leaving: the poll, the stills and the stream stop, and the session closes.
        std::shared_ptr<DeviceObject> kept = page->deviceObject();
        // The shared pointer taken above keeps the device alive after its page is gone, so its
        // timer and session can still be examined.
        QVERIFY(fixture.navigator()->pop());
        // Leaving the page writes the record in the background. The reopening below reads that
        // record, so the write has to be finished first.
        test::waitTask(awaitPendingStandardDisposeWrite(fixture.context()));
        QTRY_VERIFY(!kept->time);
        QTRY_VERIFY(!static_cast<kv670::Device *>(kept.get())->session().isConnected());
        QVERIFY(cache.polled().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(test::connectionsServedOn(streamUrl.port()), 0, kWait_ms);
        // Gives up the test's own hold on the old device before the page is opened a second time.
        kept.reset();

        // Opened again: the options and the filter are still there.
        page = fixture.open<kv670::MainPage>(fixture.stored(record.id.get()), QStringLiteral("/MainPageKV670"));
        QVERIFY(page);
        // Both options come from the stored record, so they are checked without a wait. The
        // decoder list needs the controller's answer and is waited for below.
        const avip::ControllerState state = page->device()->controllerState();
        QVERIFY(state.previews);
        QVERIFY(state.audioRouting);
        QTRY_VERIFY_WITH_TIMEOUT(page->device()->controllerState().decoders.size() == 3, kWait_ms);
        for (const avip::Decoder &decoder : page->device()->controllerState().decoders)
            QCOMPARE(decoder.shown, decoder.alias == QLatin1String("Screen"));
    }

    // The controller goes away after the login: the banner says so, and a
    // route made then is neither drawn nor sent, and the page says why.
    void controllerGone()
    {
        // Held by pointer so that the controller can be destroyed in the middle of the test while
        // the page stays open.
        auto fake = std::make_unique<FakeKv670Controller>();
        QVERIFY(fake->listen());
        // Copied out because the banner text is compared with it after the fake no longer exists.
        const QString address = fake->address();
        test::DevicePageFixture fixture(kSmall);
        auto *page = fixture.open<kv670::MainPage>(test::kv670Record(address), QStringLiteral("/MainPageKV670"));
        QVERIFY(page);
        avip::TileGrid *grid = page->routingPage()->grid();
        QTRY_COMPARE_WITH_TIMEOUT(titles(grid), QStringLiteral("Screen"), kWait_ms);
        // Checked while the controller still answers, so the banner seen later must come from
        // losing it.
        QVERIFY(!page->reachBanner()->isVisible());

        fake.reset();
        QTRY_VERIFY_WITH_TIMEOUT(page->reachBanner()->isVisible(), kWait_ms);
        QVERIFY(page->reachBanner()->text().contains(address));
        QVERIFY(page->reachBanner()->text().contains(QLatin1String("does not answer")));
        // The choice is made with the controller gone. The message must say it was not sent, and
        // the tile must go on showing Laptop instead of the Camera that was picked.
        QVERIFY(test::chooseFromMenu(page->routingPage()->groupMenuButton(), QStringLiteral("Camera")));
        QTRY_VERIFY(fixture.message().startsWith(QLatin1String("Not sent")));
        QCOMPARE(grid->cards()[0]->tile().route, QStringLiteral("V: Laptop"));
        shoot(fixture, QStringLiteral("kv670_controller_gone"));
    }

    // Names the controller gives, tags and ampersands in them, are drawn as
    // they stand: the tiles, the group buttons and menu, the output dialog and the filter.
    void suppliedNamesDrawnAsText()
    {
        // The names hold a tag, an ampersand, which Qt reads as a shortcut mark on buttons and
        // menus, and braces. Encoder and group differ by one space, "Cam{A}" against "Cam {A}", so
        // a search for one cannot be met by the other.
        const QString encoder = QStringLiteral("Cam{A}&<script>");
        const QString decoder = QStringLiteral("<b>Bold</b>");
        const QString group = QStringLiteral("Cam {A}&<script>");
        FakeKv670Controller fake;
        // Renamed before listen(), so the page gets these names with its first answer.
        fake.rename(QStringLiteral("Laptop"), encoder);
        fake.rename(QStringLiteral("Screen"), decoder);
        fake.rename(QStringLiteral("Lobby"), group);
        QVERIFY(fake.listen());
        test::DevicePageFixture fixture(kSmall);
        auto *page = fixture.open<kv670::MainPage>(test::kv670Record(fake.address()), QStringLiteral("/MainPageKV670"));
        QVERIFY(page);
        kv670::RoutingPage *routing = page->routingPage();
        QTRY_COMPARE_WITH_TIMEOUT(titles(routing->grid()), decoder, kWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(routing->groupButtons().size(), 2, kWait_ms);
        QCOMPARE(routing->grid()->cards()[0]->tile().route, QStringLiteral("V: ") + encoder);
        // What a tool tip shows: Qt reads one that looks like markup as rich text.
        const auto toolTipsDrawnAsGiven = [](const QWidget *root, const QString &name, const QString &fragment) {
            // Collects the tips that would be drawn wrongly. An empty result means all is well,
            // and otherwise the failed compare prints the texts themselves.
            QStringList wrong;
            for (const QWidget *widget : root->findChildren<QWidget *>()) {
                const QString tip = widget->toolTip();
                QTextDocument shown;
                shown.setHtml(tip);
                // Works out what the user would see. A raw "<b>Bold</b>" counts as rich text and
                // is drawn as "Bold", without its tags, so it is reported; an escaped tip parses
                // back to the full name.
                const QString drawn = Qt::mightBeRichText(tip) ? shown.toPlainText() : tip;
                // The fragment holds no character that escaping changes, so it finds the tips
                // about this name in either form. Tips that do not mention it are passed over.
                if (tip.contains(fragment) && !drawn.contains(name))
                    wrong << drawn;
            }
            return wrong.join(QStringLiteral(" | "));
        };
        QCOMPARE(test::drawnAsItStands(fixture.window(), group, 1), QString());
        QCOMPARE(toolTipsDrawnAsGiven(fixture.window(), decoder, QStringLiteral("Bold")), QString());
        QMenu menu;
        routing->fillGroupMenu(&menu);
        // A menu entry must double an ampersand to draw it, so the shortcut marks are taken off
        // before the text is compared. The first entry is the renamed Laptop.
        QCOMPARE(test::withoutShortcutMarks(menu.actions().first()->text()), encoder);
        shoot(fixture, QStringLiteral("kv670_supplied_names"));

        avip::OutputCard *card = routing->grid()->cards()[0];
        // A click on the tile opens the dialog for choosing its encoder. Its heading carries the
        // decoder's name, while its tool tips are checked for the encoder's.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        avip::TxUnitSelectionDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = fixture.window()->findChild<avip::TxUnitSelectionDialog *>()) && dialog->isVisible());
        QCOMPARE(test::drawnAsItStands(dialog, QStringLiteral("Decoder: ") + decoder, 1), QString());
        QCOMPARE(toolTipsDrawnAsGiven(dialog, encoder, QStringLiteral("Cam{A}")), QString());
        test::saveScreenshot(dialog, QStringLiteral("kv670_supplied_names_dialog"));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!fixture.window()->findChild<avip::TxUnitSelectionDialog *>());

        QVERIFY(test::chooseFromMenu(page->menuButton(), QStringLiteral("Filter")));
        FilterDialog *filter = nullptr;
        QTRY_VERIFY((filter = fixture.window()->findChild<FilterDialog *>()) && filter->isVisible());
        for (const QString &name : {encoder, decoder, group})
            QCOMPARE(test::drawnAsItStands(filter, name, 1), QString());
        test::saveScreenshot(filter, QStringLiteral("kv670_supplied_names_filter"));
        QTest::mouseClick(filter->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        QTRY_VERIFY(!fixture.window()->findChild<FilterDialog *>());
    }

    // A Camera-fed screen whose encoder answers nothing shows the error tile.
    void unreachableStill()
    {
        FakeKv670Controller fake;
        // Both encoders get a loopback port that nothing listens on, so the still fails whichever
        // of them feeds the screen.
        fake.setEncoderIps({QStringLiteral("127.0.0.1:%1").arg(test::StreamSource::freeTcpPort()),
                            QStringLiteral("127.0.0.1:%1").arg(test::StreamSource::freeTcpPort())});
        QVERIFY(fake.listen());
        test::DevicePageFixture fixture(kSmall);
        auto *page = fixture.open<kv670::MainPage>(test::kv670Record(fake.address()), QStringLiteral("/MainPageKV670"));
        QVERIFY(page);
        avip::TileGrid *grid = page->routingPage()->grid();
        QTRY_COMPARE_WITH_TIMEOUT(titles(grid), QStringLiteral("Screen"), kWait_ms);
        streams::StillImageView *still = nullptr;
        // Waits for the widget alone, not for a state: in this test it must not reach "shown".
        QTRY_VERIFY_WITH_TIMEOUT((still = qobject_cast<streams::StillImageView *>(grid->cards()[0]->picture())), kWait_ms);
        streams::GlobalImageCacheService &cache = kv670::stillCache(pageServices(fixture.context()));
        QSignalSpy fetched(&cache, &streams::GlobalImageCacheService::pictureChanged);
        // The cache also reports a fetch that failed. Without this wait the next check would pass
        // before anything had been tried.
        QVERIFY(fetched.wait(kWait_ms));
        QVERIFY(!(still->state() == streams::StillImageView::State::shown));
        shoot(fixture, QStringLiteral("kv670_still_error"));
    }

    void lockedMenuEntries_data()
    {
        QTest::addColumn<QString>("locked");
        QTest::addColumn<QStringList>("labels");
        // The order counts as well: each locked row is this list with one entry left out and the
        // others in their places.
        const QStringList all{"Product Manual", "Show Ungrouped", "Show Previews", "Sync Controller", "Filter", "Audio Routing"};
        QTest::newRow("nothing locked") << QString() << all;
        QTest::newRow("previews locked") << "showPreviews"
                                         << QStringList{"Product Manual", "Show Ungrouped", "Sync Controller", "Filter", "Audio Routing"};
        QTest::newRow("ungrouped locked") << "showUngrouped"
                                          << QStringList{"Product Manual", "Show Previews", "Sync Controller", "Filter", "Audio Routing"};
    }
    void lockedMenuEntries()
    {
        QFETCH(QString, locked);
        QFETCH(QStringList, labels);
        FakeKv670Controller fake;
        QVERIFY(fake.listen());
        test::DevicePageFixture fixture(kSmall);
        DeviceItem record = test::kv670Record(fake.address());
        // An empty value leaves the record without installer data. "showPreviews", for example,
        // becomes installer.lockedFunctions.general.showPreviews.enabled = true, with userLock
        // switched on beside it.
        if (!locked.isEmpty())
            record.data = toJsonText(Json{{"installer",
                                           {{"userLock", true},
                                            {"lockedFunctions", {{"general", {{locked.toStdString(), {{"enabled", true}}}}}}}}}});
        auto *page = fixture.open<kv670::MainPage>(record, QStringLiteral("/MainPageKV670"));
        QVERIFY(page);
        QCOMPARE(page->menuLabels(), labels);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include has to come after the
// class, because it holds the meta-object code of a Q_OBJECT type defined in a .cpp file.
QTEST_MAIN(TestKv670PagePeer)
#include "tst_kv670_page_peer.moc"
