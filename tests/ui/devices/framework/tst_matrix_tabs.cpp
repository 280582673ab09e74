// The shared matrix tabs and dialogs on a stand-in matrix kept in memory:
// picks, routes, the choices of the list tabs, the status filter, the band of
// an unreachable device and the account and preset-name dialogs.
#include "ui/devices/framework/stand_in_matrix.h"
#include "peers/matrix/editor_fixture.h"
#include "peers/matrix/preset_names_cases.h"
#include "support/test_env.h"
#include "support/ui/scroll_fit.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/account_dialogs.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/framework/matrix_status_tab.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/devices/framework/preset_aliases_dialog.h"
#include "ui/devices/framework/reach_banner.h"
#include "ui/widgets/matrix/presets_row.h"
#include "ui/widgets/switch_link_graphic.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;

// Lets the enum travel as a column value of a data-driven test: QTest::addColumn and QFETCH below
// store it in a QVariant. The macro specialises a Qt template, so it has to stand outside every
// namespace and needs the full name.
Q_DECLARE_METATYPE(kelzo::MatrixPortListLook::ExtraPlace)
using kelzo::test::StandInMatrix;
using kelzo::test::matrix::EditorFixture;

namespace {

// Returns the first chip in grid order with this name, or null. The tests use the result
// unchecked, so the name has to be one the grid shows at that moment: after make() with default
// view options that rules out P4 and P10.
RoutingChip *chipNamed(MatrixChipGrid *grid, const QString &name)
{
    for (RoutingChip *chip : grid->chips())
        if (chip->name() == name)
            return chip;
    return nullptr;
}

// Keeps the grid's own order, so a comparison with a list checks the order of the chips as well as
// which ones are shown.
QStringList chipNames(MatrixChipGrid *grid)
{
    QStringList names;
    for (RoutingChip *chip : grid->chips())
        names << chip->name();
    return names;
}

// The labels come in the order the tab keeps its picks, not sorted by port: P8 tapped before Left
// reads "P8", "Left". The order matters because the route call carries it too.
QStringList picked(const MatrixOperationTab &tab)
{
    QStringList names;
    for (const MatrixPort &port : tab.picked())
        names << portLabel(port);
    return names;
}

// The preset in force reads apart from the others: filled with the primary
// colour (not the light fill of the others) and carrying a check.
bool presetMarkedInForce(QPushButton *button)
{
    // The height is read from the image, not from the button, so the sample stays on the middle
    // line when a scaled screen gives the grab more pixels than the widget has units.
    const QImage shot = button->grab().toImage();
    // Six pixels in from the left edge at half height. The test below wants blue above 200
    // together with red below 100: a light fill such as (230, 240, 255) passes on blue and fails
    // on red.
    const QColor fill = shot.pixelColor(6, shot.height() / 2);
    return fill.blue() > 200 && fill.red() < 100 && !button->icon().isNull();
}

// A page's change hook: counts the changes it ran to their end.
QCoro::Task<void> countedChange(QCoro::Task<Outcome> change, std::shared_ptr<int> ran)
{
    // Both parameters are taken by value, so they live in the coroutine's frame while it waits.
    // The outcome is dropped: a refused change counts as well, while one that throws skips the
    // increment.
    co_await std::move(change);
    ++*ran;
}

} // namespace

class TestMatrixTabs : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorFixture> m_env;
    // Declared after m_env so that it is destroyed before it, the same order cleanup() uses: the
    // device is built on the context of the fixture.
    std::shared_ptr<StandInMatrix> m_device;

    // A stand-in with inputs P1-P4 and outputs P5-P10; P4 and P10 have no link.
    void make(int width = 800, int height = 600)
    {
        // The keys of model and feeds are zero-based port indexes: model[0] is P1, model[4] is P5,
        // the first output. A feeds entry maps an output to its input, so {6, 2} means P7 shows
        // P3. show() comes last because the widgets follow what it publishes; a later edit of
        // model needs another show().
        m_env = std::make_unique<EditorFixture>(width, height);
        m_device = std::make_shared<StandInMatrix>(m_env->context());
        m_device->item.tag = QStringLiteral("Hall matrix");
        m_device->model[0].name = QStringLiteral("Camera");
        m_device->model[4].name = QStringLiteral("Left");
        m_device->model[3].link = LinkState::down;
        m_device->model[9].link = LinkState::down;
        m_device->feeds = {{4, 0}, {5, 0}, {6, 2}};
        m_device->show();
    }

    // Builds a widget with the given arguments plus the page as last argument, its parent, so the
    // page owns it. The events are run once so that the layout is applied before a test looks at
    // the widget.
    template <typename Tab, typename... Args>
    Tab *place(Args &&...args)
    {
        // A page takes one layout, so a second call has to reuse the first one, as when
        // operationApplyMode() builds its tab again. The cast relies on that layout being the
        // QVBoxLayout made here.
        auto *layout = m_env->page->layout() ? static_cast<QVBoxLayout *>(m_env->page->layout()) : new QVBoxLayout(m_env->page.get());
        auto *tab = new Tab(std::forward<Args>(args)..., m_env->page.get());
        layout->addWidget(tab);
        QCoreApplication::processEvents();
        return tab;
    }

private Q_SLOTS:
    // Runs once, before the first test. presetMarkedInForce() reads painted colours, so the theme
    // has to be in place before any button is drawn.
    void initTestCase() { applyTheme(*qApp); }
    void cleanup()
    {
        // Runs after each test and after each data row. The device goes first, while the context
        // it was built with still exists; the tabs belong to the page inside m_env and can
        // therefore outlive it.
        m_device.reset();
        m_env.reset();
    }

    // Picks toggle; the disconnect button shows only while something is
    // picked; an input routes every pick in one change and clears them.
    void operationPicksAndRoutes()
    {
        make();
        auto *tab = place<MatrixOperationTab>(m_device.get(), MatrixOperationLook{});
        // P10 and P4 are missing from these lists because their links are down and the default
        // view options show linked ports alone.
        QCOMPARE(chipNames(tab->outputs()), (QStringList{"Left", "P6", "P7", "P8", "P9"}));
        QCOMPARE(chipNames(tab->inputs()), (QStringList{"Camera", "P2", "P3"}));
        QCOMPARE(chipNamed(tab->outputs(), "Left")->source(), QStringLiteral("Camera"));
        QVERIFY(tab->disconnectButton()->isHidden());

        chipNamed(tab->inputs(), "P2")->tap(); // nothing picked: nothing sent
        QVERIFY(m_device->calls.isEmpty());
        chipNamed(tab->outputs(), "P8")->tap();
        chipNamed(tab->outputs(), "Left")->tap();
        // Picks keep the order of the taps, not the order of the ports.
        QCOMPARE(picked(*tab), (QStringList{"P8", "Left"}));
        QVERIFY(chipNamed(tab->outputs(), "P8")->isSelected());
        QVERIFY(!tab->disconnectButton()->isHidden());
        chipNamed(tab->outputs(), "P8")->tap();
        QCOMPARE(picked(*tab), QStringList{"Left"});
        // Picked anew, P8 now stands behind Left. That is why the route below reads "4,7" although
        // P8 was the first chip tapped.
        chipNamed(tab->outputs(), "P8")->tap();

        chipNamed(tab->inputs(), "P3")->tap();
        // Left and P8 are indexes 4 and 7, and P3 is index 2. The change runs as a coroutine,
        // hence the wait; comparing the whole list also proves that two outputs made one call and
        // that the earlier tap on P2 left none.
        QTRY_COMPARE(m_device->calls, QStringList{"route 4,7 <- 2"});
        QVERIFY(tab->picked().isEmpty());
        QVERIFY(tab->disconnectButton()->isHidden());
        QCOMPARE(chipNamed(tab->outputs(), "P8")->source(), QStringLiteral("P3"));
        QVERIFY(!chipNamed(tab->outputs(), "P8")->isSelected());
        test::saveScreenshot(m_env->page.get(), QStringLiteral("matrix_operation_800x600"));

        chipNamed(tab->outputs(), "P6")->tap();
        tab->disconnectButton()->click();
        // The earlier route is still in the list, so the last entry is compared. P6 is index 5,
        // and "none" stands for an output without an input.
        QTRY_COMPARE(m_device->calls.last(), QStringLiteral("route 5 <- none"));
        QVERIFY(tab->picked().isEmpty());
        QCOMPARE(chipNamed(tab->outputs(), "P6")->source(), QString());
    }

    // Select all picks every output, hidden ones too; pressed again it picks none.
    void operationSelectAll()
    {
        make();
        auto *tab = place<MatrixOperationTab>(m_device.get(), MatrixOperationLook{});
        // Starts from a partial selection: the button must then complete it, not clear it. The
        // result comes in port order, with P6 second although it was picked first.
        chipNamed(tab->outputs(), "P6")->tap();
        tab->selectAllButton()->click();
        QCOMPARE(picked(*tab), (QStringList{"Left", "P6", "P7", "P8", "P9", "P10"}));
        // With every output picked the same button clears the picks.
        tab->selectAllButton()->click();
        QVERIFY(tab->picked().isEmpty());
        tab->selectAllButton()->click();
        chipNamed(tab->inputs(), "Camera")->tap();
        // Index 9 is P10, which has no chip in the grid but is routed with the others.
        QTRY_COMPARE(m_device->calls, QStringList{"route 4,5,6,7,8,9 <- 0"});
    }

    // A change the device refused says why on the page.
    void operationShowsWhyAChangeFailed()
    {
        make();
        m_device->answer = Outcome::failure(QStringLiteral("The switch answered 403. Log in as an administrator."));
        auto *tab = place<MatrixOperationTab>(m_device.get(), MatrixOperationLook{});
        chipNamed(tab->outputs(), "P6")->tap();
        chipNamed(tab->inputs(), "P2")->tap();
        QTRY_COMPARE(m_env->message(), QStringLiteral("Change failed: The switch answered 403. Log in as an administrator."));
    }

    // The apply mode: an input tap picks that input alone and sends nothing;
    // the picks a page keeps come back in a tab built anew; Apply sends the
    // input to the outputs in the order picked, through the page's own
    // runner, and clears both picks.
    void operationApplyMode()
    {
        make();
        MatrixOperationLook look;
        look.applyButton = true;
        // The picks live outside the tab, in an object both tabs built from this look share.
        // Without it the second tab would have no way to know what was picked in the first.
        look.picks = std::make_shared<MatrixPicks>();
        QStringList ran;
        // A coroutine lambda reaches its captures through the closure, not through its own frame,
        // so the closure and the list it refers to must both last until the change has ended. The
        // wait on ran below sees to that before the test returns.
        look.runChange = [&ran](QCoro::Task<Outcome> change) -> QCoro::Task<void> {
            const Outcome outcome = co_await std::move(change);
            ran << (outcome.ok ? QStringLiteral("ok") : outcome.problem);
        };
        auto *tab = place<MatrixOperationTab>(m_device.get(), look);
        chipNamed(tab->inputs(), "P2")->tap();
        chipNamed(tab->outputs(), "P8")->tap();
        chipNamed(tab->outputs(), "Left")->tap();
        // Replaces P2 as the picked input. With two outputs already picked, the default mode would
        // have sent a route on this tap.
        chipNamed(tab->inputs(), "Camera")->tap();
        QVERIFY(m_device->calls.isEmpty());
        // Deleting the widget also takes it out of the page and its layout, so the next tab has
        // the page to itself.
        delete tab;

        tab = place<MatrixOperationTab>(m_device.get(), look);
        QCOMPARE(picked(*tab), (QStringList{"P8", "Left"}));
        QVERIFY(chipNamed(tab->inputs(), "Camera")->isSelected());
        QVERIFY(!chipNamed(tab->inputs(), "P2")->isSelected());
        QVERIFY(tab->applyButton()->isVisible());
        test::saveScreenshot(m_env->page.get(), QStringLiteral("matrix_operation_apply_800x600"));
        tab->applyButton()->click();
        QTRY_COMPARE(ran, QStringList{"ok"});
        // P8 is index 7 and Left index 4, sent in the order picked, which here survived the
        // rebuild of the tab.
        QCOMPARE(m_device->calls, QStringList{"route 7,4 <- 0"});
        QVERIFY(tab->picked().isEmpty() && !tab->pickedInput());
        // The shared picks have to be emptied too, or the next tab built from this look would
        // bring back picks that were already applied.
        QVERIFY(look.picks->outputs.isEmpty() && !look.picks->input);
        QVERIFY(!tab->applyButton()->isVisible());
        QCOMPARE(chipNamed(tab->outputs(), "P8")->source(), QStringLiteral("Camera"));
    }

    // The notice depends on the links and not on the chips: with all links down it stays even
    // after showAll has brought the six output chips back. The presets row marks the preset in
    // force by fill and check, disables its button, and moves the mark after a recall.
    void operationNoticeAndPresets()
    {
        make();
        for (StandInMatrix::Port &port : m_device->model)
            port.link = LinkState::down;
        m_device->show();
        auto *tab = place<MatrixOperationTab>(m_device.get(), MatrixOperationLook{});
        // Asks whether the notice would show if the tab did, so the answer does not hang on the
        // state of the window around it.
        QVERIFY(tab->notice()->isVisibleTo(tab));
        QCOMPARE(tab->notice()->text(), QStringLiteral("No active ports"));
        QVERIFY(tab->outputs()->chips().isEmpty());
        MatrixViewOptions all;
        all.showAll = true;
        m_device->setViewOptions(all);
        QCOMPARE(tab->outputs()->chips().size(), 6);
        QVERIFY(tab->notice()->isVisibleTo(tab)); // still no link up

        PresetsRow *row = tab->presetsRow();
        QVERIFY(row);
        QCOMPARE(row->buttons().size(), 4);
        QVERIFY(!row->buttons().at(0)->isEnabled()); // the mode in force
        QVERIFY(presetMarkedInForce(row->buttons().at(0)));
        QVERIFY(!presetMarkedInForce(row->buttons().at(1)));
        row->buttons().at(2)->click();
        // Presets are numbered from one, so the button at position 2 recalls preset 3.
        QTRY_COMPARE(m_device->calls, QStringList{"recall 3"});
        // The mark moves once the device has taken the recall, so these checks wait. The old
        // button is checked afterwards, when the new one is known to carry the mark.
        QTRY_VERIFY(!row->buttons().at(2)->isEnabled());
        QTRY_VERIFY(presetMarkedInForce(row->buttons().at(2)));
        QVERIFY(!presetMarkedInForce(row->buttons().at(0)));
        test::saveScreenshot(row, QStringLiteral("matrix_presets_in_force"));
    }

    // At full HD the output chips share the width and the inputs keep 240.
    void operationUsesTheWidth_data()
    {
        // Each row gives a window size and the width its input column must have: 240 in both wide
        // windows, 150 in the narrow upright one.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("inputColumn");
        QTest::newRow("800x600") << QSize(800, 600) << 240;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 240;
        QTest::newRow("600x800") << QSize(600, 800) << 150;
    }
    // Checks the sizes after layout: the width of the input column, how far the first row of
    // output chips reaches, and that no chip is partly covered in its scroll area.
    void operationUsesTheWidth()
    {
        QFETCH(QSize, window);
        QFETCH(int, inputColumn);
        m_env = std::make_unique<EditorFixture>(window.width(), window.height());
        // Built without make(), since this needs 11 inputs and 11 outputs. The outputs therefore
        // start at index 11: {12, 3} gives the second output the fourth input.
        m_device = std::make_shared<StandInMatrix>(m_env->context(), 11, 11);
        m_device->feeds = {{11, 0}, {12, 3}, {14, 3}};
        m_device->show();
        auto *tab = place<MatrixOperationTab>(m_device.get(), MatrixOperationLook{});
        QTRY_COMPARE(tab->inputColumnWidth(), inputColumn);
        test::settle(tab);
        const QList<RoutingChip *> chips = tab->outputs()->chips();
        QCOMPARE(chips.size(), 11);
        // The chips of the first row reach across the grid.
        int right = 0;
        // The first row is made of the chips with the same y as the first chip; right ends up as
        // the furthest edge among them.
        for (RoutingChip *chip : chips)
            if (chip->y() == chips.first()->y())
                right = std::max(right, chip->geometry().right());
        // The row must pass eight tenths of the grid, for example 1280 in a grid 1600 wide. A row
        // of chips 240 wide may end sooner.
        QVERIFY2(right > tab->outputs()->width() * 8 / 10 || chips.first()->width() == 240,
                 qPrintable(QStringLiteral("row ends at %1 of %2").arg(right).arg(tab->outputs()->width())));
        // No chip runs under a scroll bar.
        for (MatrixChipGrid *grid : {tab->inputs(), tab->outputs()}) {
            QList<QWidget *> shown;
            for (RoutingChip *chip : grid->chips())
                shown << chip;
            // A scroll area keeps its content inside a viewport widget, so the area is two parents
            // above the grid. The cast gives null if that nesting changes.
            const QStringList hidden =
                test::partlyHidden(qobject_cast<QScrollArea *>(grid->parentWidget()->parentWidget()), shown, false);
            QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char('\n'))));
        }
        chips.at(1)->tap();
        test::saveScreenshot(m_env->page.get(), QStringLiteral("matrix_operation_%1x%2").arg(window.width()).arg(window.height()));
    }

    // Inputs: each row names what it feeds; "Select Outputs" switches an
    // output to or away from the input, and Enter closes it.
    void inputsTab()
    {
        make();
        auto *tab = place<MatrixPortListTab>(m_device.get(), PortRole::input, MatrixPortListLook{});
        QStringList names;
        for (QLabel *name : tab->rowNames())
            names << name->text();
        QCOMPARE(names, (QStringList{"Camera", "P2", "P3"}));
        // A row lists all outputs the input feeds, in port order; "---" stands for an input that
        // feeds none, as P2 does.
        QCOMPARE(tab->rowButtons().at(0)->text(), QStringLiteral("Left, P6"));
        QCOMPARE(tab->rowButtons().at(1)->text(), QStringLiteral("---"));
        QVERIFY(tab->notice()->isHidden());
        test::saveScreenshot(m_env->page.get(), QStringLiteral("matrix_inputs_800x600"));

        tab->rowButtons().at(0)->click();
        // Looked up once, outside the wait: the dialog has to exist when click() returns, and the
        // line below waits just for it to be visible.
        auto *dialog = m_env->page->findChild<SelectOutputsDialog *>();
        QTRY_VERIFY(dialog && dialog->isVisible());
        // These pointers are used again after each route, so the dialog must update its buttons in
        // place and not rebuild them.
        const QList<QPushButton *> buttons = dialog->outputButtons();
        QCOMPARE(buttons.size(), 6); // the output without a link too
        QVERIFY(SelectOutputsDialog::fills(buttons.at(0)));
        // Position 2 is P7, which P3 feeds, so it is not marked in the dialog opened for Camera.
        QVERIFY(!SelectOutputsDialog::fills(buttons.at(2)));
        test::saveScreenshot(dialog, QStringLiteral("matrix_select_outputs"));
        buttons.at(0)->click(); // Left leaves Camera
        QTRY_COMPARE(m_device->calls.last(), QStringLiteral("route 4 <- none"));
        buttons.at(2)->click(); // P7 moves from P3 to Camera
        // One call moves the output: P7, index 6, gets Camera, index 0, with no separate call to
        // release it from P3.
        QTRY_COMPARE(m_device->calls.last(), QStringLiteral("route 6 <- 0"));
        QTRY_VERIFY(SelectOutputsDialog::fills(buttons.at(2)));
        QTRY_COMPARE(tab->rowButtons().at(0)->text(), QStringLiteral("P6, P7"));
        buttons.at(2)->setFocus();
        // Return goes to a focused button that would route P7 away if it were pressed. The count
        // of two calls below shows that the key closed the dialog instead.
        QTest::keyClick(buttons.at(2), Qt::Key_Return);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(m_device->calls.size(), 2);
    }

    // Route to all offers every input, linked or not, and sends one change.
    void routeToAll()
    {
        make();
        auto *tab = place<MatrixPortListTab>(m_device.get(), PortRole::output, MatrixPortListLook{});
        QStringList offered;
        for (QAction *action : tab->routeAllButton()->menu()->actions())
            offered << action->text();
        QCOMPARE(offered, (QStringList{"Camera", "P2", "P3", "P4"}));
        // Picks P4, the input without a link. Its index 3 is what the call names, and "all" stands
        // in place of a list of outputs.
        tab->routeAllButton()->menu()->actions().at(3)->trigger();
        QTRY_COMPARE(m_device->calls, QStringList{"route all <- 3"});
        for (QComboBox *choice : tab->rowChoices())
            QCOMPARE(choice->currentText(), QStringLiteral("P4"));
    }

    // Outputs: the drop-down shows the output's input, none when it has none,
    // and a choice routes that output alone.
    void outputsTab()
    {
        make();
        auto *tab = place<MatrixPortListTab>(m_device.get(), PortRole::output, MatrixPortListLook{});
        const QList<QComboBox *> choices = tab->rowChoices();
        QCOMPARE(choices.size(), 5); // P10 has no link
        QCOMPARE(choices.at(0)->currentText(), QStringLiteral("Camera"));
        QCOMPARE(choices.at(2)->currentText(), QStringLiteral("P3"));
        // P8 has no input, so its drop-down has no current entry. It still offers four, P4 among
        // them.
        QCOMPARE(choices.at(3)->currentIndex(), -1);
        QCOMPARE(choices.at(3)->count(), 4);
        test::saveScreenshot(m_env->page.get(), QStringLiteral("matrix_outputs_800x600"));
        // QComboBox emits activated when a user picks an entry, not when code sets the index, so
        // the signal is emitted by hand on the next line.
        choices.at(3)->setCurrentIndex(1);
        Q_EMIT choices.at(3)->activated(1);
        QTRY_COMPARE(m_device->calls, QStringList{"route 7 <- 1"});
        QCOMPARE(choices.at(3)->currentText(), QStringLiteral("P2"));

        MatrixViewOptions all;
        all.showAll = true;
        m_device->setViewOptions(all);
        QCOMPARE(tab->rowChoices().size(), 6);
        // The same combo box object as before: more ports add a row and leave the existing widgets
        // in place, so pointers to them stay valid.
        QCOMPARE(tab->rowChoices().at(0), choices.at(0)); // rows kept
    }

    // Runs the test below once for each side of the drop-down on which the extra widget can sit.
    void outputsTabLook_data()
    {
        QTest::addColumn<MatrixPortListLook::ExtraPlace>("where");
        QTest::newRow("before the choice") << MatrixPortListLook::ExtraPlace::beforeChoice;
        QTest::newRow("after the choice") << MatrixPortListLook::ExtraPlace::afterChoice;
    }
    // Column titles stand in for the title and the route-to-all chooser; an
    // output's own extra sits beside its drop-down; the page's hook runs the route.
    void outputsTabLook()
    {
        QFETCH(MatrixPortListLook::ExtraPlace, where);
        make();
        MatrixPortListLook look;
        look.columnTitles = {QStringLiteral("Output"), QStringLiteral("Power"), QStringLiteral("Input")};
        look.rowExtraKey = [](const MatrixPort &) { return QStringLiteral("power"); };
        look.rowExtra = [](const MatrixPort &port, QWidget *parent) -> QWidget * {
            return new QPushButton(QStringLiteral("On %1").arg(port.port), parent);
        };
        look.extraPlace = where;
        auto ran = std::make_shared<int>(0);
        // A plain lambda, not a coroutine: it hands a copy of the shared pointer to
        // countedChange(), whose frame keeps the counter alive whatever becomes of the closure.
        look.runChange = [ran](QCoro::Task<Outcome> change) { return countedChange(std::move(change), ran); };
        auto *tab = place<MatrixPortListTab>(m_device.get(), PortRole::output, look);
        QWidget *titles = tab->findChild<QWidget *>(QStringLiteral("columnTitles"));
        QVERIFY(titles && titles->isVisible());
        QCOMPARE(titles->findChildren<QLabel *>().size(), 3);
        QVERIFY(!tab->routeAllButton()->isVisible());
        QCOMPARE(tab->rowExtras().size(), tab->rowChoices().size());
        // Positions are mapped to the tab because x() alone is relative to each widget's own
        // parent and could not be compared between rows and nested containers.
        const auto xOf = [tab](QWidget *widget) { return widget->mapTo(tab, QPoint()).x(); };
        // One check for both data rows: the extra lies left of the drop-down exactly when the
        // place is beforeChoice. It waits because the layout may not have set the positions yet.
        QTRY_VERIFY((xOf(tab->rowExtras().at(0)) < xOf(tab->rowChoices().at(0)))
                    == (where == MatrixPortListLook::ExtraPlace::beforeChoice));
        QVERIFY(xOf(tab->rowNames().at(0)) < std::min(xOf(tab->rowExtras().at(0)), xOf(tab->rowChoices().at(0))));
        test::saveScreenshot(m_env->page.get(), QStringLiteral("matrix_outputs_look_%1").arg(int(where)));
        // The signal is sent without changing the current index, so the route must follow the
        // index the signal carries: 1 is P2, for the output at row 3, P8.
        Q_EMIT tab->rowChoices().at(3)->activated(1);
        QTRY_COMPARE(*ran, 1);
        QCOMPARE(m_device->calls, QStringList{"route 7 <- 1"});
    }

    // The filter keeps its choice in the view options and shows the stored
    // word; rows follow it and the link strip shows an unknown link as such.
    void statusTab()
    {
        make();
        m_device->model[5].link = LinkState::unknown;
        m_device->show();
        MatrixViewOptions all;
        all.showAll = true;
        m_device->setViewOptions(all);
        auto *tab = place<MatrixStatusTab>(m_env->context().paths(), m_device.get(), MatrixStatusLook{});
        QCOMPARE(tab->filterButton()->text(), QStringLiteral("All"));
        // Four inputs, six outputs and two management ports.
        QCOMPARE(tab->rowPorts().size(), 12);
        // An input points right to the outputs it feeds, an output points left to its source. The
        // name is left out when there is none, and a port without a source keeps the arrow and a
        // trailing space, as P12 shows.
        QCOMPARE(tab->rowTexts().at(0), QStringLiteral("P1 Camera \u21D2 Left, P6"));
        QCOMPARE(tab->rowTexts().at(4), QStringLiteral("P5 Left \u21D0 Camera"));
        QCOMPARE(tab->rowTexts().at(11), QStringLiteral("P12 \u21D0 "));
        // The strip is indexed by port: 5 is P6, set to unknown above, and 3 is P4, which make()
        // left down. Unknown must not be folded into down.
        const QList<LinkState> links = tab->linkStrip()->linkStates();
        QCOMPARE(links.size(), 12);
        QCOMPARE(links.at(5), LinkState::unknown);
        QCOMPARE(links.at(3), LinkState::down);
        QCOMPARE(links.at(0), LinkState::up);
        test::saveScreenshot(m_env->page.get(), QStringLiteral("matrix_status_800x600"));

        // Menu position and expected word; counts below runs parallel to this list. "All" comes
        // last, so the loop ends with the filter cleared and 4 + 6 + 2 = 12 rows back.
        const QList<QPair<int, QString>> filters{{1, "Input"}, {2, "Output"}, {3, "Mgmt"}, {0, "All"}};
        const QList<int> counts{4, 6, 2, 12};
        for (qsizetype i = 0; i < filters.size(); ++i) {
            tab->filterButton()->menu()->actions().at(filters[i].first)->trigger();
            QCOMPARE(tab->filterButton()->text(), filters[i].second);
            QCOMPARE(tab->rowPorts().size(), counts.at(i));
            // The icon sits after the whole word, inside the button.
            QApplication::processEvents();
            const StatusFilterButton *button = tab->filterButton();
            QVERIFY2(!button->textRect().intersects(button->iconRect()), qPrintable(filters[i].second));
            // The text area must be at least as wide as the word in the button's font, so the word
            // is not cut short.
            QVERIFY(button->textRect().width() >= button->fontMetrics().horizontalAdvance(filters[i].second));
            QVERIFY(button->rect().contains(button->textRect().united(button->iconRect())));
        }
        tab->filterButton()->menu()->actions().at(3)->trigger();
        // The tab writes its choice into the device's view options, so it lasts beyond the tab. No
        // value there means "All".
        QCOMPARE(m_device->viewOptions().statusFilter, std::optional<PortRole>(PortRole::management));
        QCOMPARE(tab->rowTexts(), (QStringList{"P11 \u21D0 ", "P12 \u21D0 "}));
        QCOMPARE(tab->rowIcons().at(0)->role(), PortRole::management);
        m_device->model[11].name = QStringLiteral("Uplink");
        // Publishes the new name while the filter is on: the rows must take up the change without
        // losing the filter.
        m_device->show();
        QCOMPARE(tab->rowTexts().at(1), QStringLiteral("P12 Uplink \u21D0 "));

        // Only linked ports while not every port is shown.
        m_device->setViewOptions({false, std::nullopt});
        QCOMPARE(tab->filterButton()->text(), QStringLiteral("All"));
        // Twelve ports less P4 and P10, which are down, and P6, whose link is unknown: an unknown
        // link does not count as linked here.
        QCOMPARE(tab->rowPorts().size(), 9);
    }

    // The band tells why the device cannot be reached and goes when it answers.
    void unreachableBand()
    {
        make();
        auto *band = place<ReachBanner>(m_device.get());
        QVERIFY(band->isHidden());
        // The checks after this call do not wait, so the band has to follow the device's report
        // within the call itself.
        m_device->unreachable(QStringLiteral("192.0.2.7 does not answer. Check its cable and power."));
        QVERIFY(!band->isHidden());
        QCOMPARE(band->text(), QStringLiteral("192.0.2.7 does not answer. Check its cable and power."));
        test::saveScreenshot(m_env->page.get(), QStringLiteral("matrix_unreachable_band"));
        m_device->reachable();
        QVERIFY(band->isHidden());
    }

    // The list holds the poll while it is open, and it disables what must not be done: editing
    // admin and deleting the account in use. A deletion shows in the list without opening it
    // again.
    void accountsList()
    {
        make();
        // On the stack although it has a parent: it goes at the end of the test, before cleanup()
        // deletes the page, so the page does not delete it a second time.
        ManageUsersDialog dialog(m_device.get(), m_env->page.get());
        dialog.show();
        QVERIFY(m_device->pollingHeld());
        QCOMPARE(dialog.userNames(), (QStringList{"admin", "operator", "guest"}));
        QVERIFY(!dialog.editButton("admin")->isEnabled());
        QVERIFY(!dialog.deleteButton("operator")->isEnabled()); // the account logged in
        QVERIFY(dialog.deleteButton("guest")->isEnabled());
        test::saveScreenshot(&dialog, QStringLiteral("matrix_manage_users"));
        dialog.deleteButton("guest")->click();
        QTRY_COMPARE(m_device->calls, QStringList{"delete guest"});
        QTRY_COMPARE(dialog.userNames(), (QStringList{"admin", "operator"}));
    }

    // A new account starts as a plain user; names are checked; an edit keeps the name.
    void accountForm()
    {
        make();
        ManageUsersDialog dialog(m_device.get(), m_env->page.get());
        dialog.show();
        dialog.addButton()->click();
        QTRY_VERIFY(dialog.details() && dialog.details()->isVisible());
        UserDetailsDialog *form = dialog.details();
        QCOMPARE(form->privilegeChoice()->currentText(), QStringLiteral("User"));
        QCOMPARE(form->passwordField()->echoMode(), QLineEdit::Password);
        test::saveScreenshot(form, QStringLiteral("matrix_user_details"));
        form->nameField()->setText("guest");
        // The name is taken and the password is empty: one refused submit must report both, each
        // at its own field.
        QVERIFY(!form->submit());
        QCOMPARE(form->nameError(), QStringLiteral("User already exists"));
        QCOMPARE(form->passwordError(), QStringLiteral("Please enter a password"));
        // The characters & and = have a meaning in a query string; the name must still reach the
        // device as one whole value.
        form->nameField()->setText("ops&priv=15");
        form->passwordField()->setText("pw 1");
        QVERIFY(form->submit());
        // Name, password and privilege in that order: the password is "pw 1", and the last 1 is
        // the level of a plain user.
        QTRY_COMPARE(m_device->calls, QStringList{"add ops&priv=15 pw 1 1"});
        QTRY_VERIFY(dialog.userNames().contains("ops&priv=15"));

        dialog.editButton("guest")->click();
        // The form of the new account may still be around, and its name can be edited. Waiting for
        // a read-only name makes sure that form is now the one for editing.
        QTRY_VERIFY(dialog.details() && dialog.details()->isVisible() && dialog.details()->nameField()->isReadOnly());
        form = dialog.details();
        QVERIFY(form->nameField()->isReadOnly());
        QCOMPARE(form->nameField()->text(), QStringLiteral("guest"));
        QCOMPARE(form->privilegeChoice()->currentText(), QStringLiteral("User"));
        // The second entry stands for privilege 15, as the recorded call shows.
        form->privilegeChoice()->setCurrentIndex(1);
        form->passwordField()->setText("secret");
        QVERIFY(form->submit());
        QTRY_COMPARE(m_device->calls.last(), QStringLiteral("edit guest secret 15"));
    }

    // With seven accounts the add button answers with a message on the dialog and opens no form.
    void accountLimit()
    {
        make();
        while (m_device->accountList.size() < 7)
            m_device->accountList.append({QStringLiteral("u%1").arg(m_device->accountList.size()), 1});
        ManageUsersDialog dialog(m_device.get(), m_env->page.get());
        dialog.show();
        dialog.addButton()->click();
        // The bar may not exist yet when the wait first looks; the empty string lets it try again
        // where a null pointer would end the test run.
        QTRY_COMPARE(pageMessageBar(&dialog) ? pageMessageBar(&dialog)->findChild<QLabel *>("messageText")->text() : QString(),
                     QStringLiteral("Maximum number of users reached"));
        QVERIFY(!dialog.details());
        QVERIFY(m_device->calls.isEmpty());
    }

    // A name that may not be edited is shown but disabled, an empty one stops the save with an
    // error at its field, and a good save sends the changed names alone and closes the dialog.
    void presetAliases()
    {
        make();
        m_device->firstAliasEditable = false;
        m_device->aliases[0] = QStringLiteral("Custom");
        // On the heap because closing may delete the dialog. The guarded pointer below tells which
        // of the two happened.
        auto *dialog = new PresetAliasesDialog(m_device.get(), QStringLiteral("Edit Mode Aliases"), PresetAliasesDialog::Form::aliases,
                                               m_env->page.get());
        dialog->show();
        QCOMPARE(dialog->fields().size(), 4);
        QVERIFY(!dialog->fields().at(0)->isEnabled());
        QCOMPARE(dialog->fields().at(0)->text(), QStringLiteral("Custom"));
        test::saveScreenshot(dialog, QStringLiteral("matrix_mode_aliases"));
        dialog->fields().at(2)->clear();
        dialog->saveButton()->click();
        QCOMPARE(dialog->fieldError(2), QStringLiteral("Please enter a name"));
        QVERIFY(m_device->calls.isEmpty());
        dialog->fields().at(2)->setText(QStringLiteral("Lecture"));
        QPointer<PresetAliasesDialog> alive(dialog);
        dialog->saveButton()->click();
        // Field 2 is preset 3, since presets count from one. The three untouched names are not
        // sent.
        QTRY_COMPARE(m_device->calls, QStringList{"aliases 3=Lecture"});
        QTRY_VERIFY(!alive || !alive->isVisible());
        QCOMPARE(m_device->presetList().presets.at(2).name, QStringLiteral("Lecture"));
        // Covers both ways of closing: a dialog that was just hidden is deleted here, and for one
        // already gone the pointer is null and delete does nothing.
        delete alive.data();
    }

    // The reset's question stays safe whatever goes while it is asked: the
    // device (the page closed), the dialog, or neither (a change of the
    // device's names meanwhile). Only a Continue with both still there resets.
    void presetNamesResetQuestion_data()
    {
        // The first column says what happens while the question is open, the second whether
        // Continue then still has to reset the names.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("resets");
        QTest::newRow("the device goes") << QStringLiteral("device") << false;
        QTest::newRow("the dialog goes") << QStringLiteral("dialog") << false;
        QTest::newRow("the device renames a preset") << QStringLiteral("rename") << true;
    }
    // Opens the question, makes the change named by the data row, answers Continue if the question
    // is still there, and then checks both the recorded calls and the overlay texts.
    void presetNamesResetQuestion()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, resets);
        make();
        test::matrix::ShownOverlays overlays;
        auto *dialog = new PresetAliasesDialog(m_device.get(), QStringLiteral("Preset Name Setup"), PresetAliasesDialog::Form::names,
                                               m_env->page.get());
        QPointer<PresetAliasesDialog> alive(dialog);
        dialog->show();
        QVERIFY(dialog->resetButton());
        dialog->resetButton()->click();
        QWidget *question = nullptr;
        // The lookup is inside the wait and assigns on each try, because the question may appear
        // some time after the click.
        QTRY_VERIFY((question = dialog->findChild<QWidget *>(QStringLiteral("confirmationDialog"))) && question->isVisible());
        QCOMPARE(question->findChild<QLabel *>(QStringLiteral("confirmationMessage"))->text(), QStringLiteral("Continue to reset names"));
        if (meanwhile == QLatin1String("rename"))
            test::saveScreenshot(question, QStringLiteral("preset_names_reset_question"));
        // A guarded pointer, because dropping m_device destroys the device just when nothing else
        // shares it. The checks at the end have to cope with either case.
        QPointer<StandInMatrix> device(m_device.get());
        if (meanwhile == QLatin1String("device"))
            m_device.reset();
        else if (meanwhile == QLatin1String("dialog"))
            delete dialog;
        else
            m_device->aliases[1] = QStringLiteral("Renamed");
        // The question is a child of the dialog and goes with it, so an answer is given just where
        // there is still something to answer.
        if (alive && alive->findChild<QWidget *>(QStringLiteral("confirmationDialog")))
            QVERIFY(test::matrix::answerConfirmation(true));
        if (resets) {
            QTRY_COMPARE(device->calls, QStringList{"reset aliases"});
            QTRY_VERIFY(!alive || !alive->isVisible());
            // The overlay names the device by the tag that make() gave it.
            QCOMPARE(overlays.texts(), QStringList{"Preset names reset for Hall matrix"});
        } else {
            // Nothing is left to answer, and nothing was reset.
            QTRY_VERIFY(!device || !device->calls.contains(QStringLiteral("reset aliases")));
            QCOMPARE(overlays.texts(), QStringList());
        }
        // Does nothing if the dialog has already been deleted, as in the row where the test
        // deletes it itself.
        delete alive.data();
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc output is
// included after it because a class with Q_OBJECT defined in a .cpp file needs its generated code
// in the same file.
QTEST_MAIN(TestMatrixTabs)
#include "tst_matrix_tabs.moc"
