// The Control tab of a KV-709 over the fakes of one unit: the eleven
// arrangements, choosing a layout from the sheet, pane taps, dragging
// presenters between the panes and the online grid, volume and mute.
#include "kv708_page_rig.h"

#include "core/devices/kv708/device_tables.h"
#include "ui/devices/kv708/control_page.h"
#include "ui/devices/kv708/online_devices.h"
#include "ui/devices/kv708/presenter_drag.h"

#include <QSlider>
#include <QToolButton>

using namespace kelzo;
using namespace kelzo::kv708;
using test::FakePresentationUnit;
using test::FakePresentationWeb;
using test::HttpPeerRequest;
using test::Kv708PageRig;

namespace {

// Renders the device's inputs in their stored order as name and pane, so a whole room compares as
// one string. A, B and C in panes 1 to 3 with N only connected gives "A:1 B:2 C:3 N:-". It reads
// the page's own device object, not the fake unit, so it shows what the page believes right now.
QString placesOf(const Device &device)
{
    QStringList places;
    for (const Json &input : device.ports["inputs"]) {
        // A missing position becomes a null Json here, and a null is not a number, so an input
        // that is connected but not sharing ends up with "-".
        const Json position = input.value("position", Json());
        places << input.value("name", QString()) + QLatin1Char(':')
                      + (position.is_number() ? QString::number(position.get<int>()) : QStringLiteral("-"));
    }
    return places.join(QLatin1Char(' '));
}

// Matches on the method as well as the path, so that reads of the same path never count as a
// layout change. The result is a fresh snapshot of the fake's request list, which is why callers
// call it again inside QTRY_COMPARE.
QList<HttpPeerRequest> layoutPosts(FakePresentationWeb &web)
{
    QList<HttpPeerRequest> posts;
    for (const HttpPeerRequest &request : web.requests())
        if (request.method == "POST" && request.target == "/display/screenLayout")
            posts << request;
    return posts;
}

// Returns null when no tile has the name; the drag test checks for that before it presses
// anything.
PresenterTile *tileNamed(OnlineDevicesGrid *grid, const QString &name)
{
    for (PresenterTile *tile : grid->tiles())
        if (tile->presenter().name == name)
            return tile;
    return nullptr;
}

// The two ways a drag begins: a pane is picked up by the first movement, an online tile by being
// held still.
enum class Pickup { byMoving, byHolding };

// Presses on `source`, moves over `target`'s centre and lets go there; a tile
// is held until it is picked up.
void dragOnto(QWidget *source, QWidget *target, Pickup pickup = Pickup::byMoving)
{
    // All mouse events go to the source widget, as they do while a button is held down, so every
    // point in this helper is in the source's own coordinates.
    const QPoint start = source->rect().center();
    QTest::mousePress(source, Qt::LeftButton, {}, start);
    if (pickup == Pickup::byHolding)
        QVERIFY(QTest::qWaitFor([source] { return source->findChild<PresenterDrag *>() != nullptr; }));
    // The target's centre goes through global coordinates into the source's, and may well lie
    // outside the source's rectangle.
    const QPoint end = source->mapFromGlobal(target->mapToGlobal(target->rect().center()));
    // The short first move starts the drag for a pane, and the second carries it to the target.
    // Jumping straight to the end would leave no separate movement over the target after the
    // pickup.
    QTest::mouseMove(source, start + QPoint(12, 12));
    QTest::mouseMove(source, end);
    QTest::mouseRelease(source, Qt::LeftButton, {}, end);
}

} // namespace

// Every test builds its own rig, so no room state passes from one to the next. The order up, open,
// read matters: open() creates the page whose device read() polls, and read() returns true only
// when all four connected devices are listed and polling is not held.
class TestKv708ControlPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with arrangements() by the _data suffix. The rectangles are x, y, width
    // and height as fractions of the container. Ids are the values the device uses and follow no
    // order; the null second rectangle of Single means there is no second pane to check.
    void arrangements_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QRectF>("pane1");
        QTest::addColumn<QRectF>("pane2");
        const qreal t = 1.0 / 3;
        QTest::newRow("Single") << 1 << QRectF(0, 0, 1, 1) << QRectF();
        QTest::newRow("2 Horizontal") << 2 << QRectF(0, 0, .5, 1) << QRectF(.5, 0, .5, 1);
        QTest::newRow("3 Stacked Standard") << 5 << QRectF(0, 0, 1, .5) << QRectF(0, .5, .5, .5);
        QTest::newRow("3 Stacked Right") << 3 << QRectF(0, 0, .5, 1) << QRectF(.5, 0, .5, .5);
        QTest::newRow("3 Stacked Inverted") << 6 << QRectF(0, 0, .5, .5) << QRectF(.5, 0, .5, .5);
        QTest::newRow("3 Stacked Left") << 4 << QRectF(0, 0, .5, .5) << QRectF(0, .5, .5, .5);
        QTest::newRow("2x2 Grid") << 0 << QRectF(0, 0, .5, .5) << QRectF(.5, 0, .5, .5);
        // In the gallery rows pane 1 is the large half, and pane 2 is the first third of the strip
        // along the other half.
        QTest::newRow("Gallery Top") << 260 << QRectF(0, .5, 1, .5) << QRectF(0, 0, t, .5);
        QTest::newRow("Gallery Left") << 258 << QRectF(.5, 0, .5, 1) << QRectF(0, 0, .5, t);
        QTest::newRow("Gallery Bottom") << 259 << QRectF(0, 0, 1, .5) << QRectF(0, .5, t, .5);
        QTest::newRow("Gallery Right") << 257 << QRectF(0, 0, .5, 1) << QRectF(.5, 0, .5, t);
    }
    void arrangements()
    {
        QFETCH(int, id);
        QFETCH(QRectF, pane1);
        QFETCH(QRectF, pane2);
        Kv708PageRig rig;
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QVERIFY(rig.read());
        // Sets the layout on the device object and announces it, so only the drawing is tested and
        // no layout request is involved.
        rig.device()->screenLayoutId = id;
        rig.device()->announce(DeviceChange::status);
        ControlPage *control = rig.page->controlPage();
        QVERIFY(control);
        LayoutContainer *container = control->container();
        // The geometry means nothing until the window's layout has run, hence the wait for a real
        // width before panes are measured.
        QTRY_VERIFY(container->isVisible() && container->width() > 100);
        QCOMPARE(container->panes().size(), screenLayoutById(id)->count);
        // Scales the fractions to the container and leaves room for gaps between panes. In a 600
        // by 300 container, pane 1 of Gallery Top should be at (0, 150) with size 600 by 150. A
        // pane inset by 3 pixels on each side still passes: its centre is unmoved and its size is
        // off by 6, under the limit of 8.
        const auto near = [&](LayoutPane *pane, const QRectF &unit) {
            const QRectF want(unit.x() * container->width(), unit.y() * container->height(), unit.width() * container->width(),
                              unit.height() * container->height());
            const QRectF got = pane->geometry();
            return std::abs(got.center().x() - want.center().x()) < 4 && std::abs(got.center().y() - want.center().y()) < 4
                   && std::abs(got.width() - want.width()) < 8 && std::abs(got.height() - want.height()) < 8;
        };
        QVERIFY(near(container->panes().at(0), pane1));
        if (!pane2.isNull())
            QVERIFY(near(container->panes().at(1), pane2));
        // A, B and C share: the panes up to the layout's count show them.
        for (LayoutPane *pane : container->panes())
            QCOMPARE(pane->color(), pane->position() <= 3 ? QColor(0xFF2196F3u) : QColor(0xFF9E9E9Eu));
        rig.screenshot(QStringLiteral("kv708_arrangement_%1").arg(id));
    }

    // The index is the tile's place in the sheet, counted from 0, and differs from the id: tile 7
    // is layout 260. The places column shows the trim: Single has one pane, so B and C lose theirs
    // but stay in the list as connected.
    void layoutChoice_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("places");
        QTest::newRow("Gallery Top keeps the three") << 7 << 260 << "A:1 B:2 C:3 N:-";
        QTest::newRow("Single keeps only the first") << 0 << 1 << "A:1 B:- C:- N:-";
    }
    void layoutChoice()
    {
        QFETCH(int, index);
        QFETCH(int, id);
        QFETCH(QString, places);
        Kv708PageRig rig;
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QVERIFY(rig.read());
        ControlPage *control = rig.page->controlPage();
        QTest::mouseClick(control->layoutsButton(), Qt::LeftButton);
        LayoutsSheet *sheet = control->sheet();
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(rig.device()->bottomSheetOpen);
        // The default window of 1024 by 640 is landscape and gets six columns; portraitWindow()
        // covers the four of the other case.
        QCOMPARE(sheet->columns(), 6);
        if (index == 0)
            rig.screenshot(QStringLiteral("kv708_layouts_sheet"));

        QTest::mouseClick(sheet->tiles().at(index), Qt::LeftButton);
        // The trim is made before the request goes out.
        QCOMPARE(placesOf(*rig.device()), places);
        QCOMPARE(rig.device()->screenLayoutId, id);
        // The request goes out asynchronously, so it is waited for, while the places and the
        // layout id above must already be right when the click returns.
        QTRY_COMPARE(layoutPosts(rig.web()).size(), 1);
        const Json body = parseJson(layoutPosts(rig.web()).first().body);
        QCOMPARE(body, Json({{"params", Json::array({Json{{"name", "shareScreenLayout"}, {"val", id}}})}}));
        // The comparison above rules out a string, but Json treats 1 and 1.0 as equal, so the
        // integer type needs its own check.
        QVERIFY(body["params"][0]["val"].is_number_integer());
        // The stored setting keeps the id as text, the same form in which the fake display reports
        // it, although the request carries a number.
        QCOMPARE(rig.device()->settings["/display/screenLayout"]["params"][0]["val"], Json(QString::number(id)));
        QTRY_VERIFY(!control->sheet());
        QVERIFY(!rig.device()->bottomSheetOpen);
        QCOMPARE(control->container()->panes().size(), screenLayoutById(id)->count);
        // Choosing a layout may hold polling; the hold must be gone afterwards or the page would
        // stop following the device.
        QTRY_VERIFY(!rig.device()->pollingHeld());
    }

    // A refused layout request must still close the sheet, show a message and let polling resume.
    // The old layout comes back through a later poll.
    void failedLayoutRequestReleasesAndCloses()
    {
        Kv708PageRig rig;
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QVERIFY(rig.read());
        // Set only after read(), so the room is loaded normally and the failure hits the layout
        // change.
        rig.web().failing.insert(QStringLiteral("/display/screenLayout"));
        ControlPage *control = rig.page->controlPage();
        QTest::mouseClick(control->layoutsButton(), Qt::LeftButton);
        // Tile 1 is a different layout from the 2x2 grid with id 0 that the rig starts with, so
        // the return to 0 at the end proves something.
        QTest::mouseClick(control->sheet()->tiles().at(1), Qt::LeftButton);
        QTRY_VERIFY(!control->sheet());
        QVERIFY(!rig.device()->bottomSheetOpen);
        QVERIFY(rig.message().contains(QStringLiteral("could not be set")));
        QTRY_VERIFY(!rig.device()->pollingHeld());
        // Once the display answers again, the poll shows the layout it still uses.
        rig.web().failing.clear();
        // The lambda is called in place, and QTRY_VERIFY evaluates the expression anew on each
        // try, so each try runs one full poll before it looks at the id.
        QTRY_VERIFY([&] {
            test::waitTask(rig.device()->getAllSettings());
            return rig.device()->screenLayoutId == 0;
        }());
    }

    // Tapping a pane previews it, tapping the same pane again ends the preview with "forceshare
    // 0", and tapping another pane switches directly without a 0 in between.
    void paneTapsPreview()
    {
        Kv708PageRig rig;
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QVERIFY(rig.read());
        LayoutContainer *container = rig.page->controlPage()->container();
        // Positions count from 1 as on the device, list indices from 0.
        const auto tap = [&](int position) {
            QTest::mouseClick(container->panes().at(position - 1), Qt::LeftButton);
        };
        tap(2);
        // Checked without waiting: the other panes darken and the previewed one keeps its colour
        // before the unit has answered.
        QCOMPARE(container->panes().at(0)->color(), QColor(0xFF1565C0u));
        QCOMPARE(container->panes().at(1)->color(), QColor(0xFF2196F3u));
        // Each tap waits for its own batch before the next one, so the log holds four separate
        // batches in a known order.
        QTRY_COMPARE(rig.batchesWith(QStringLiteral("forceshare")).size(), 1);
        tap(2);
        QTRY_COMPARE(rig.batchesWith(QStringLiteral("forceshare")).size(), 2);
        tap(2);
        QTRY_COMPARE(rig.batchesWith(QStringLiteral("forceshare")).size(), 3);
        tap(3);
        QTRY_COMPARE(rig.batchesWith(QStringLiteral("forceshare")).size(), 4);
        QCOMPARE(rig.device()->previewPosition, 3);
        const QList<QStringList> sent = rig.batchesWith(QStringLiteral("forceshare"));
        QCOMPARE(sent, (QList<QStringList>{{"forceshare 2"}, {"forceshare 0"}, {"forceshare 2"}, {"forceshare 3"}}));
        // batchesWith() drops the first line of a batch, so the login is checked here on the raw
        // log, for polls as well as for previews.
        for (const QStringList &lines : rig.presentation.unit.lineLog())
            if (!lines.isEmpty())
                QCOMPARE(lines.first(), QStringLiteral("login 5566"));
        QTRY_VERIFY(!rig.device()->pollingHeld());
    }

    // The batch column lists the commands expected after the login, and an empty list means that
    // nothing may be sent. The places column is the room right after the drop.
    void drags_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("onto");
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<QString>("places");
        const auto share = [](const QString &hex) { return QStringLiteral("button share ") + hex; };
        const auto stop = [](const QString &hex) { return QStringLiteral("button stop ") + hex; };
        using test::kHexA;
        using test::kHexB;
        using test::kHexC;
        using test::kHexN;
        // Stops come first, then the shares in the order of the new panes: C for 1, B for 2, A for
        // 3. B is stopped and shared again although its pane stays the same, because it must come
        // between the two that trade.
        QTest::newRow("pane 3 onto pane 1") << "pane:3" << "pane:1"
                                            << QStringList{stop(kHexA), stop(kHexB), share(kHexC), share(kHexB), share(kHexA)}
                                            << "A:3 B:2 C:1 N:-";
        // An empty pane displaces nobody, so a single share is enough.
        QTest::newRow("tile N onto the empty pane 4") << "tile:N" << "pane:4" << QStringList{share(kHexN)}
                                                      << "A:1 B:2 C:3 N:4";
        // Stopping B closes the gap, which is why C moves from pane 3 to pane 2 without a command
        // of its own.
        QTest::newRow("pane 2 onto the grid") << "pane:2" << "grid" << QStringList{stop(kHexB)} << "A:1 B:- C:2 N:-";
        // N was not sharing, so there is nothing to stop; a drop outside both panes and grid, as
        // in the next row, changes nothing either.
        QTest::newRow("tile N back onto the grid") << "tile:N" << "grid" << QStringList() << "A:1 B:2 C:3 N:-";
        QTest::newRow("pane 1 onto the heading") << "pane:1" << "heading" << QStringList() << "A:1 B:2 C:3 N:-";
    }
    void drags()
    {
        QFETCH(QString, from);
        QFETCH(QString, onto);
        QFETCH(QStringList, batch);
        QFETCH(QString, places);
        Kv708PageRig rig;
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QVERIFY(rig.read());
        ControlPage *control = rig.page->controlPage();
        // Turns a row's name into a widget. Both prefixes are five characters long, so mid(5)
        // yields the pane number or the presenter's name; "pane:3" becomes index 2. An unknown
        // pane or tile gives null, and other names fall through to the first label of the page.
        const auto widget = [&](const QString &name) -> QWidget * {
            if (name.startsWith(QStringLiteral("pane:")))
                return control->container()->panes().value(name.mid(5).toInt() - 1);
            if (name.startsWith(QStringLiteral("tile:")))
                return tileNamed(control->grid(), name.mid(5));
            if (name == QLatin1String("grid"))
                return control->grid();
            return control->findChild<QLabel *>();
        };
        QWidget *source = widget(from);
        QWidget *target = widget(onto);
        QVERIFY(source && target);
        dragOnto(source, target, from.startsWith(QStringLiteral("tile:")) ? Pickup::byHolding : Pickup::byMoving);
        // The page moves the presenters at the drop itself, before the unit has received the
        // batch, so there is no wait here.
        QCOMPARE(placesOf(*rig.device()), places);
        if (batch.isEmpty()) {
            // The absence of a batch cannot be waited for with QTRY, so the page gets time to send
            // one before the log is checked.
            test::settle(source);
            // The marker "button s" matches both "button share" and "button stop".
            QCOMPARE(rig.batchesWith(QStringLiteral("button s")).size(), 0);
            QVERIFY(!rig.device()->pollingHeld());
        } else {
            // value(0) yields an empty list while no batch has arrived, so the comparison can be
            // retried without an index out of range. The count below then makes sure that all
            // commands went out under one login.
            QTRY_COMPARE(rig.batchesWith(QStringLiteral("button s")).value(0), batch);
            QCOMPARE(rig.batchesWith(QStringLiteral("button s")).size(), 1);
            QTRY_VERIFY(!rig.device()->pollingHeld());
        }
        if (from == QLatin1String("pane:3"))
            rig.screenshot(QStringLiteral("kv708_after_drag"));
    }

    // A drag that starts while an earlier drop still waits for the display:
    // that drop moves the presenters meanwhile (C to pane 1, A to pane 3),
    // and the second drop (C onto pane 2) moves C from where it is now, not
    // from the pane it was picked up from, and leaves A alone.
    void dragDuringAnEarlierDrop()
    {
        Kv708PageRig rig;
        // With this value a drop first posts to the display, and the presenters move only after
        // the answer. That opens the gap the test needs, and it must be set before the page reads
        // the room.
        rig.web().homeDisplaysInfo["params"][0]["val"] = "0";
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QVERIFY(rig.read());
        ControlPage *control = rig.page->controlPage();
        const auto pane = [control](int position) { return control->container()->panes().value(position - 1); };
        rig.web().holdingNextPost.insert(QStringLiteral("/display/homeDisplaysInfo"));
        dragOnto(pane(3), pane(1));
        // The first drop is now stuck in its post, so the places must still be the old ones.
        QTRY_COMPARE(rig.web().http().heldCount(), 1);
        QCOMPARE(placesOf(*rig.device()), QStringLiteral("A:1 B:2 C:3 N:-"));

        QWidget *source = pane(3);
        const QPoint start = source->rect().center();
        QTest::mousePress(source, Qt::LeftButton, {}, start);
        QTest::mouseMove(source, start + QPoint(12, 12));
        // The second drag has to be under way before the held answer is released; otherwise C
        // would be picked up from its new place and the test would prove nothing.
        QVERIFY(source->findChild<PresenterDrag *>());
        rig.web().http().releaseHeld();
        // C is now in pane 1 while the drag still hangs on the widget of pane 3, which now belongs
        // to A.
        QTRY_COMPARE(placesOf(*rig.device()), QStringLiteral("A:3 B:2 C:1 N:-"));
        const QPoint end = source->mapFromGlobal(pane(2)->mapToGlobal(pane(2)->rect().center()));
        QTest::mouseMove(source, end);
        QTest::mouseRelease(source, Qt::LeftButton, {}, end);
        // C and B trade panes; A is not touched.
        const QStringList trade{QStringLiteral("button stop ") + test::kHexC, QStringLiteral("button share ") + test::kHexB,
                                QStringLiteral("button share ") + test::kHexC};
        // Index 1 is the second drop's batch; index 0 belongs to the first drop. C goes from pane
        // 1 to 2 and B from 2 to 1, so only C is stopped and the shares follow in the order B, C.
        QTRY_COMPARE(rig.batchesWith(QStringLiteral("button s")).value(1), trade);
        QTRY_VERIFY(!rig.device()->pollingHeld());
        rig.screenshot(QStringLiteral("kv708_drag_during_a_drop"));
    }

    void volumeAndMute()
    {
        Kv708PageRig rig;
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QVERIFY(rig.read());
        VolumeWidget *volume = rig.page->controlPage()->volume();
        QTRY_VERIFY(volume->muteButton()->isVisible());
        QVERIFY(!volume->showsMuted());
        QSlider *slider = volume->slider();
        // Press, move and release are imitated through the slider's down state, so the widget sees
        // a finished drag and not just a changed value.
        slider->setSliderDown(true);
        slider->setSliderPosition(56);
        slider->setSliderDown(false);
        QTRY_COMPARE(rig.batchesWith(QStringLiteral("volume 56")).value(0), QStringList{"volume 56"});

        QTest::mouseClick(volume->muteButton(), Qt::LeftButton);
        QVERIFY(volume->showsMuted());
        // The whole batch is compared, so the mute command must travel alone, without a volume
        // line.
        QTRY_COMPARE(rig.batchesWith(QStringLiteral("mute ")).value(0), QStringList{"mute on"});
        rig.screenshot(QStringLiteral("kv708_control_muted"));
        QTRY_VERIFY(!rig.device()->pollingHeld());
    }

    void failedMuteRevertsAndPollingGoesOn()
    {
        Kv708PageRig rig;
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QVERIFY(rig.read());
        // The unit closes the connection on this command instead of answering it, which makes the
        // mute fail after it was sent.
        rig.unit().script(QStringLiteral("mute on"), {FakePresentationUnit::Answer::Close, {}});
        VolumeWidget *volume = rig.page->controlPage()->volume();
        QTRY_VERIFY(volume->muteButton()->isVisible());
        QTest::mouseClick(volume->muteButton(), Qt::LeftButton);
        // The button switches at once and falls back only when the failure is known, so both
        // states are checked in turn.
        QVERIFY(volume->showsMuted());
        QTRY_VERIFY(!volume->showsMuted());
        // The stored answer to the volume query must be restored too, with the unmuted state and
        // the old level of 40; otherwise the page would be drawn from a state the unit never took.
        QCOMPARE(rig.device()->settings["queries"]["volume ?"][0], Json("volume unmute 40"));
        QVERIFY(rig.message().contains(QStringLiteral("Mute could not be switched")));
        QVERIFY(!rig.device()->pollingHeld());
    }

    void portraitWindow()
    {
        // As wide as high is portrait: one column, 4 layouts a row, the regular button.
        Kv708PageRig rig(QSize(700, 700));
        QVERIFY(rig.up());
        QVERIFY(rig.open());
        QVERIFY(rig.read());
        ControlPage *control = rig.page->controlPage();
        QVERIFY(!control->landscape());
        QCOMPARE(control->layoutsButton()->width(), 56);
        // Both positions are mapped to the page, since y values are comparable only in a common
        // coordinate system. The grid below the container shows the single column.
        QVERIFY(control->grid()->mapTo(control, QPoint()).y() > control->container()->mapTo(control, QPoint()).y());
        rig.screenshot(QStringLiteral("kv708_control_portrait"));
        QTest::mouseClick(control->layoutsButton(), Qt::LeftButton);
        QCOMPARE(control->sheet()->columns(), 4);
        // The sheet may take up to 40 percent of the window height, here 280 of 700 pixels, with
        // one pixel allowed for rounding.
        QVERIFY(control->sheet()->panel()->height() <= 700 * 0.4 + 1);
        rig.screenshot(QStringLiteral("kv708_layouts_sheet_portrait"));
    }
};

// Creates the application object that the rig's constructor needs for its theme. The moc include
// after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestKv708ControlPage)
#include "tst_kv708_control_page_peer.moc"
