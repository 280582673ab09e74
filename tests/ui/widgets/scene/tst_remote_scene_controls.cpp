// The scene controls: the arrangement chosen from the space, the window
// canvas's geometry and marks, the layout choice and the apply bar.
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/widgets/scene/remote_scene_controls.h"
#include "ui/widgets/scene/remote_source_chip_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;

namespace {

// Passed as a QRgb value, which this QColor constructor treats as opaque whatever the leading
// alpha byte says.
const QColor kAccent(0xFF1565C0u);

// Builds a two by two grid in fractions of the canvas. The column comes from i % 2 and the row
// from the integer division i / 2, so i = 3 lands at 0.5, 0.5. Ids run from 1 to 4, but the
// argument is an index: quad(0) selects the pane with id 1, and -1 selects none. The last pane has
// no label, which makes it the empty one.
QList<RemotePaneItem> quad(int selected = -1)
{
    QList<RemotePaneItem> panes;
    for (int i = 0; i < 4; ++i)
        panes << RemotePaneItem{i + 1, (i % 2) * 0.5, (i / 2) * 0.5, 0.5, 0.5, i == 3 ? QString() : QStringLiteral("Camera %1").arg(i + 1),
                                i == 0 ? QStringLiteral("HDMI 1") : QString(), i == selected, i == 1};
    return panes;
}

} // namespace

class TestRemoteSceneControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all the tests, so every control is built with the theme already in place.
    void initTestCase() { applyTheme(*qApp); }

    void layoutInfoFromSpace_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height"); // < 0: unbounded
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("pad");
        QTest::addColumn<int>("gap");
        QTest::addColumn<double>("canvasMax"); // < 0: none
        // The three wide rows agree with 55 % of the height held between 120 and 220: 700 gives
        // 385 and is cut to 220, 300 gives 165, and 150 gives 82.5 and is raised to 120.
        QTest::newRow("1000 x 700") << 1000.0 << 700.0 << false << true << 12 << 10 << 220.0;
        QTest::newRow("1000 x 300") << 1000.0 << 300.0 << false << true << 12 << 10 << 165.0;
        QTest::newRow("1000 x 150") << 1000.0 << 150.0 << false << true << 12 << 10 << 120.0;
        // Both compact rows have the same width; the lower height alone brings the padding from 8
        // to 6 and the gap from 6 to 4.
        QTest::newRow("500 x 900") << 500.0 << 900.0 << true << false << 8 << 6 << -1.0;
        QTest::newRow("500 x 600") << 500.0 << 600.0 << true << false << 6 << 4 << -1.0;
        // Without a height limit a width of 800 is not wide, whereas sceneFrameColumns expects a
        // scene of 800 x 600 to be.
        QTest::newRow("800 unbounded") << 800.0 << -1.0 << false << false << 12 << 10 << -1.0;
        QTest::newRow("700 x 700") << 700.0 << 700.0 << false << false << 12 << 10 << -1.0;
    }
    void layoutInfoFromSpace()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, compact);
        QFETCH(bool, wide);
        QFETCH(int, pad);
        QFETCH(int, gap);
        QFETCH(double, canvasMax);
        // The height is wrapped explicitly because a conditional with a bare double and nullopt
        // has no common type and would not compile.
        const auto info = RemoteSceneLayoutInfo::fromConstraints(width, height < 0 ? std::nullopt : std::optional<qreal>(height));
        QCOMPARE(info.compact, compact);
        QCOMPARE(info.wide, wide);
        QCOMPARE(info.pad, pad);
        QCOMPARE(info.gap, gap);
        // An absent limit is turned into -1 to match the table, which has no way to hold an empty
        // optional.
        QCOMPARE(info.canvasMaxHeight().value_or(-1.0), canvasMax);
    }

    void canvasGeometryAndMarks()
    {
        // Both lists collect pane ids from the callbacks, while the canvas methods below take
        // indexes, so the expected numbers are one higher than the arguments.
        QList<int> selected, cleared;
        RemotePaneCanvas canvas(quad(), 16.0 / 9.0, kAccent, [&](int i) { selected << i; }, [&](int i) { cleared << i; },
                                std::nullopt, false);
        canvas.resize(400, 400);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        // Here the width is the limit: 400 at 16:9 needs a height of 225, which fits into the 400
        // available.
        QCOMPARE(canvas.canvasRect().size(), QSizeF(400, 225));
        QVERIFY(!canvas.small());
        // With no pane selected nothing is dimmed; the second canvas shows the other case.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(canvas.paneOpacity(i), 1.0);
        QCOMPARE(canvas.tileText(3), QStringLiteral("Empty"));
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.tileRect(2).center().toPoint());
        // A press on the clear button must clear without selecting as well, which is why id 1 is
        // missing from the selected list.
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.clearButtonRect(0).center().toPoint());
        // An empty window has no clear button: a press there selects it.
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.clearButtonRect(3).center().toPoint());
        QCOMPARE(selected, (QList<int>{3, 4}));
        QCOMPARE(cleared, QList<int>{1});
        test::saveScreenshot(&canvas, QStringLiteral("remote_pane_canvas"));

        // The same four panes with the first one selected and no callbacks, since this canvas is
        // only measured and never clicked.
        RemotePaneCanvas focused(quad(0), 16.0 / 9.0, kAccent, {}, {}, std::nullopt, false);
        focused.resize(400, 100);
        focused.show();
        // Now the height is the limit: 100 at 16:9 gives a width of about 177.8, less than the 400
        // available. The canvas also counts as small at this size, which it did not at 225 high.
        QCOMPARE(focused.canvasRect().width(), 100 * 16.0 / 9.0);
        QVERIFY(focused.small());
        QCOMPARE(focused.paneOpacity(0), 1.0);
        QCOMPARE(focused.paneOpacity(1), 0.78);
        // Tiles under 48 wide show their number when empty.
        QCOMPARE(focused.tileText(3), QStringLiteral("Empty"));
        // The canvas fills 80 x 45 exactly, so a tile is at most 40 wide. Before, it had nearly
        // 89, enough for the word.
        focused.resize(80, 45);
        QCOMPARE(focused.tileText(3), QStringLiteral("4"));
    }

    void favoriteBarChoices()
    {
        // The last field tells a built-in layout from a saved one, and false is what adds
        // "(saved)" to the name in the dropdown.
        const QList<RemoteLayoutCatalogItem> all{{"1x1", "Single", true}, {"2x2", "Quad", true}, {"mine", "Mine", false}};
        QStringList chosen;
        // The three bars share this callback, so the list carries on from one to the next and must
        // still hold the single entry at the end.
        auto onSelect = [&](const RemoteLayoutCatalogItem &item) { chosen << item.id; };
        RemoteLayoutFavoriteBar wide({all[0], all[1]}, all, QStringLiteral("2x2"), kAccent, onSelect, false, true);
        wide.show();
        QCOMPARE(wide.chips().size(), 2);
        QVERIFY(wide.chips().at(1)->isChecked());
        wide.chips().at(1)->click(); // the layout in force: nothing
        wide.chips().at(0)->click();
        // The dropdown stays on Quad although Single was just clicked: the layout in force is what
        // the caller passed in, and a click only reports a wish.
        QCOMPARE(wide.dropdown()->currentText(), QStringLiteral("Quad"));
        QCOMPARE(wide.dropdown()->itemText(2), QStringLiteral("Mine (saved)"));
        QCOMPARE(chosen, QStringList{"1x1"});

        RemoteLayoutFavoriteBar custom({}, all, QStringLiteral("gone"), kAccent, onSelect, false, true);
        // An id that is not in the catalogue selects nothing, and at index -1 a combo box shows
        // its placeholder text.
        QCOMPARE(custom.dropdown()->currentIndex(), -1);
        QCOMPARE(custom.dropdown()->placeholderText(), QStringLiteral("Custom (unsaved)"));

        // The last two flags ask for the compact form, which has a menu button, and switch the bar
        // off.
        RemoteLayoutFavoriteBar locked({all[0]}, all, std::nullopt, kAccent, onSelect, true, false);
        QVERIFY(locked.menuButton());
        QVERIFY(!locked.menuButton()->isEnabled());
        QCOMPARE(locked.menuButton()->toolTip(), QStringLiteral("All layouts"));
        // Called directly, past the disabled button, to show that the bar itself refuses a choice
        // while it is off.
        locked.choose(all[2]);
        QCOMPARE(chosen, QStringList{"1x1"});
    }

    void applyBarStates()
    {
        int applied = 0, discarded = 0, again = 0;
        // Makes a bar that differs only in its staged count and busy flag. The callbacks refer to
        // the counters above by reference, so the bars must not outlive this function.
        auto bar = [&](int count, bool busy) {
            return std::make_unique<RemoteStagedApplyBar>(count, kAccent, busy, false, [&] { ++applied; },
                                                          [&] { ++discarded; }, [&] { ++again; });
        };
        auto nothing = bar(0, false);
        QVERIFY(!nothing->discardButton()->isEnabled());
        QVERIFY(nothing->applyButton()->isEnabled());
        QCOMPARE(nothing->applyButton()->toolTip(), QStringLiteral("Apply current layout again"));
        // With nothing staged an ordinary click goes to the apply callback, even though the tool
        // tip speaks of applying again.
        nothing->applyButton()->click();
        QCOMPARE(applied, 1);
        auto staged = bar(3, false);
        QCOMPARE(staged->applyButton()->toolTip(), QStringLiteral("Long-press to apply again"));
        staged->discardButton()->click();
        QCOMPARE(discarded, 1);
        staged->show();
        // Press and release are sent apart so that the button is held down until the long press
        // fires. The release that follows must not count as a click too, hence applied is still 1
        // from the first bar.
        QTest::mousePress(staged->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(again, 1);
        QTest::mouseRelease(staged->applyButton(), Qt::LeftButton);
        QCOMPARE(applied, 1);
        // Three changes are staged here as well, so it is the busy flag alone that disables both
        // buttons.
        auto busy = bar(3, true);
        QVERIFY(!busy->applyButton()->isEnabled());
        QVERIFY(!busy->discardButton()->isEnabled());
    }

    void sceneFrameColumns_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<bool>("wide");
        QTest::newRow("800 x 600") << QSize(800, 600) << false << true;
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << false << true;
        QTest::newRow("narrow 500 x 900") << QSize(500, 900) << false << false;
        QTest::newRow("embedded 760 x 480") << QSize(760, 480) << true << true;
    }
    void sceneFrameColumns()
    {
        QFETCH(QSize, size);
        QFETCH(bool, embedded);
        QFETCH(bool, wide);
        QList<bool> compactActions;
        // Notes each compact flag it is called with. The check at the end asks only whether the
        // expected value occurred, so it does not matter how often the scene builds its actions.
        auto actions = [&](QWidget *parent, bool compact) {
            compactActions << compact;
            auto *refresh = new QToolButton(parent);
            refresh->setText(QStringLiteral("Refresh"));
            return QList<QWidget *>{refresh};
        };
        // Builds the controls for one arrangement. Each gets the parent handed in, which then owns
        // it, and the canvas and bars follow the arrangement through the info argument.
        auto parts = [](QWidget *parent, const RemoteSceneLayoutInfo &info) {
            RemoteSceneSlots s;
            s.header = new RemoteLayoutFavoriteBar({{"2x2", "Quad", true}, {"1x1", "Single", true}},
                                                       {{"1x1", "Single", true}, {"2x2", "Quad", true}},
                                                       QStringLiteral("2x2"), kAccent, {}, info.compact, true, parent);
            s.canvas = new RemotePaneCanvas(quad(0), 16.0 / 9.0, kAccent, {}, [](int) {}, info.canvasMaxHeight(),
                                                info.compact, parent);
            RemoteSourceChipBarOptions chips;
            chips.items = {{"a", "Lobby camera", "HDMI 2", true, false}, {"b", "Stage", "", false, false},
                           {"c", "Dock", "", false, true}};
            // Does nothing, but has to be there: a chip bar without this callback shows its chips
            // disabled.
            chips.onSelect = [](const QString &) {};
            chips.showFilter = true;
            s.sources = new RemoteSourceChipBar(chips, parent);
            s.applyBar = new RemoteStagedApplyBar(2, kAccent, false, info.compact, {}, {}, {}, parent);
            return s;
        };
        RemoteSceneScaffold scene(QStringLiteral("Lobby wall decoder"), embedded, actions, parts);
        scene.resize(size);
        scene.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scene));
        // Polled because the arrangement follows the size the scene gets once it is laid out.
        QTRY_COMPARE(scene.layoutInfo().wide, wide);
        QCOMPARE(bool(scene.findChild<QWidget *>(QStringLiteral("sceneRightColumn"))), wide);
        // An embedded scene has a header row in place of a title bar, so exactly one of the two
        // may exist.
        QCOMPARE(bool(scene.findChild<QWidget *>(QStringLiteral("sceneTitleBar"))), !embedded);
        QCOMPARE(bool(scene.findChild<QWidget *>(QStringLiteral("sceneHeaderRow"))), embedded);
        QVERIFY(compactActions.contains(embedded));
        test::saveScreenshot(&scene, QStringLiteral("remote_scene_%1x%2%3").arg(size.width()).arg(size.height()).arg(embedded ? "_embedded" : ""));
    }
};

QTEST_MAIN(TestRemoteSceneControls)
#include "tst_remote_scene_controls.moc"
