// The palette's taps: "Row" and "Grid" of every cell kind through the group
// dialogs, the eight presets (the matrix through its dialog) and the layout
// kits reach the page's callbacks with their placement labels; without a
// layout they add nothing; the presets section starts collapsed; a cell
// count typed into the row dialog is the row's length.
#include "palette_editor_host.h"
#include "palette_layouts.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/group_dialog_host.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/dialogs/button_row_dialog.h"
#include "ui/layout/editor/dialogs/matrix_preset_dialog.h"
#include "ui/layout/editor/dialogs/row_grid_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The group dialog shown over the chooser (or the chooser when it is the only one).
GroupDialogShell *tapGroupDialogAboveChooser()
{
    // The chooser can still be visible while the next dialog opens, and it is a group dialog too,
    // so it is skipped by type. A chooser on its own yields null, which lets a caller poll until
    // the second dialog is up.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<GroupDialogShell *>(widget);
            dialog && dialog->isVisible() && !qobject_cast<RowGridDialog *>(dialog))
            return dialog;
    return nullptr;
}

} // namespace

// Each test builds its editor with open, works the palette as a user would, and then reads what
// the host recorded in its additions or its catalog counter.
class TestPaletteTaps : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // The host is built on the sandbox's context, so it must go first. It is declared after the
    // sandbox for that reason, and cleanup resets the two in the same order.
    std::unique_ptr<test::PaletteEditorHost> m_host;

    // Valid only after open: init creates the sandbox but no host.
    test::PaletteEditorHost &host() { return *m_host; }

    void open(test::PaletteEditorHost::Options options = {})
    {
        m_host = std::make_unique<test::PaletteEditorHost>(m_sandbox->context(), test::paletteLayoutText(), options);
        m_host->showAndSettle();
    }

    // The click is sent to the middle of the entry, so an entry that is scrolled out of view has
    // to be brought in first.
    void tap(QWidget *entry)
    {
        host().palette().scrollArea()->ensureWidgetVisible(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
    }

    // A tap on the header toggles the section, so the state is checked first; a blind tap would
    // close a section that is already open.
    void openPresets()
    {
        if (!host().palette().presetsOpen())
            tap(host().palette().presetsHeader());
        QVERIFY(host().palette().presetsOpen());
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        m_host.reset();
        m_sandbox.reset();
        // Waits until no dialog is shown any more, because the tests find dialogs by type among
        // the visible ones and the next row could otherwise pick up a leftover.
        QTRY_VERIFY(!test::shownDialog<QDialog>());
    }

    void rowsAndGrids_data()
    {
        QTest::addColumn<bool>("isGrid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        // The position in this list is used as the index in the chooser's kind field, so the order
        // must match that field. Two shapes times four kinds make eight rows. The label depends on
        // the shape alone: a row of dropdowns is still a "Button row".
        const QStringList types = {"button", "toggleButton", "dropdown", "dropdownWithLabel"};
        for (const bool isGrid : {false, true})
            for (int kind = 0; kind < types.size(); ++kind)
                QTest::addRow("%s of %s", isGrid ? "grid" : "row", qPrintable(types.at(kind)))
                    << isGrid << kind << types.at(kind) << (isGrid ? "Button grid" : "Button row");
    }
    void rowsAndGrids()
    {
        QFETCH(bool, isGrid);
        QFETCH(int, kind);
        QFETCH(QString, type);
        QFETCH(QString, label);
        open();
        tap(host().palette().entry(isGrid ? QStringLiteral("Grid") : QStringLiteral("Row")));
        QTRY_VERIFY(test::shownDialog<RowGridDialog>());
        RowGridDialog *chooser = test::shownDialog<RowGridDialog>();
        chooser->kindChoice()->setCurrentIndex(kind);
        QTest::mouseClick(chooser->acceptButton(), Qt::LeftButton);
        // The chooser's accept button leads to a second dialog, which has to be awaited before its
        // own accept button can be pressed. It is accepted unchanged, so the cells come from its
        // defaults.
        QTRY_VERIFY(tapGroupDialogAboveChooser());
        QTest::mouseClick(tapGroupDialogAboveChooser()->acceptButton(), Qt::LeftButton);
        QTRY_COMPARE(host().additions.size(), 1);
        const test::PaletteAddition &addition = host().additions.first();
        QCOMPARE(addition.placementLabel, std::optional<QString>(label));
        QVERIFY(addition.group);
        QVERIFY(!addition.components.isEmpty());
        QStringList ids;
        for (const ComponentPtr &component : addition.components) {
            QCOMPARE(component->type, type);
            ids << component->id;
        }
        // The group must name exactly the added components, in the same order.
        QCOMPARE(addition.group->componentIds, ids);
        // The group arrives already moved to the editor's starting corner, the same (12, 12) that
        // the placement helpers use.
        QCOMPARE(componentsBoundsTopLeft(addition.components), QPointF(12, 12));
        // Nothing is added by the palette itself; the page decides.
        QCOMPARE(host().pageComponents().size(), 0);
    }

    void presets_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        // The order is that of the palette's preset entries, which the test reaches by index and
        // then checks by label.
        const QStringList labels = {"D-Pad (5)", "D-Pad (4)", "Number Pad (12)", "Number Pad (0-9)",
                                    "Transport", "Volume",    "Matrix (dropdowns)", "TV Mosaic (1+3)"};
        for (int i = 0; i < labels.size(); ++i)
            QTest::addRow("%s", qPrintable(labels.at(i))) << i << labels.at(i);
    }
    void presets()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        open();
        openPresets();
        PaletteEntry *entry = host().palette().presetEntries().at(index);
        QCOMPARE(entry->label(), label);
        tap(entry);
        // The matrix is the one preset that asks for its size first; the others add their group
        // straight from the tap.
        if (label == QLatin1String("Matrix (dropdowns)")) {
            QTRY_VERIFY(test::shownDialog<MatrixPresetDialog>());
            QTest::mouseClick(test::shownDialog<MatrixPresetDialog>()->acceptButton(), Qt::LeftButton);
        }
        QTRY_COMPARE(host().additions.size(), 1);
        const test::PaletteAddition &addition = host().additions.first();
        QCOMPARE(addition.placementLabel, std::optional<QString>(label));
        QVERIFY(addition.group);
        QVERIFY(!addition.components.isEmpty());
    }

    void cancelledMatrixAddsNothing()
    {
        open();
        openPresets();
        // Entry 6 is "Matrix (dropdowns)" in the order of the preset list above.
        tap(host().palette().presetEntries().at(6));
        QTRY_VERIFY(test::shownDialog<MatrixPresetDialog>());
        test::shownDialog<MatrixPresetDialog>()->reject();
        // Additions are counted only after the dialog has gone, so one made while closing would be
        // noticed too.
        QTRY_VERIFY(!test::shownDialog<MatrixPresetDialog>());
        QCOMPARE(host().additions.size(), 0);
    }

    void withoutALayoutTapsDoNothing()
    {
        // Options that are not named here keep their defaults.
        open({.withLayout = false});
        openPresets();
        // The first preset needs no dialog, so it would add its group directly. The row entry
        // would open the chooser. Together they cover both ways in.
        tap(host().palette().presetEntries().first());
        tap(host().palette().entry(QStringLiteral("Row")));
        QVERIFY(!test::shownDialog<RowGridDialog>());
        QCOMPARE(host().additions.size(), 0);
    }

    void presetsSection()
    {
        open();
        PaletteEntry *header = host().palette().presetsHeader();
        QCOMPARE(header->objectName(), QStringLiteral("palette_presets_section"));
        QCOMPARE(header->label(), QStringLiteral("Presets"));
        QVERIFY(!host().palette().presetsOpen());
        // The eight entries exist while the section is still collapsed; opening it changes their
        // visibility and does not create them.
        QCOMPARE(host().palette().presetEntries().size(), 8);
        QVERIFY(!host().palette().layoutKitsEntry()->isVisible());
        openPresets();
        QVERIFY(host().palette().layoutKitsEntry()->isVisible());
        tap(header);
        QVERIFY(!host().palette().presetsOpen());
    }

    void layoutKits_data()
    {
        QTest::addColumn<bool>("catalog");
        QTest::newRow("no catalog in this version") << false;
        QTest::newRow("with the page's catalog") << true;
    }
    void layoutKits()
    {
        QFETCH(bool, catalog);
        open({.withKitCatalog = catalog});
        openPresets();
        PaletteEntry *kits = host().palette().layoutKitsEntry();
        // Without a catalog the entry stays in place but is disabled, and the tooltip gives the
        // reason. With one there is no tooltip, and a tap opens the catalog once.
        QCOMPARE(kits->isEnabled(), catalog);
        QCOMPARE(kits->toolTip(), catalog ? QString() : QStringLiteral("Layout kits are not available in this version."));
        tap(kits);
        QTRY_COMPARE(host().kitCatalogOpened, catalog ? 1 : 0);
    }

    void tapsByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void tapsByKeyboard()
    {
        QFETCH(int, key);
        // The catalog is needed here because the kits entry is disabled without it and could not
        // react to a key.
        open({.withKitCatalog = true});
        PaletteEntry *header = host().palette().presetsHeader();
        // Focus is set with the reason that the Tab key would give, so the entry is in the state a
        // keyboard user reaches.
        header->setFocus(Qt::TabFocusReason);
        QTest::keyClick(header, Qt::Key(key));
        QVERIFY(host().palette().presetsOpen());
        PaletteEntry *kits = host().palette().layoutKitsEntry();
        kits->setFocus(Qt::TabFocusReason);
        QTest::keyClick(kits, Qt::Key(key));
        QTRY_COMPARE(host().kitCatalogOpened, 1);
        PaletteEntry *row = host().palette().entry(QStringLiteral("Row"));
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key(key));
        QTRY_VERIFY(test::shownDialog<RowGridDialog>());
        test::shownDialog<RowGridDialog>()->reject();
        QTRY_VERIFY(!test::shownDialog<RowGridDialog>());
        // The draggable entries are not Tab stops: they cannot act from the keyboard.
        QCOMPARE(host().palette().entry(QStringLiteral("Button"))->focusPolicy(), Qt::NoFocus);
    }

    void typedCellCountMakesTheRow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("buttons, Enter throughout") << 0 << true;
        QTest::newRow("buttons, Create pressed") << 0 << false;
        // Kind 1 is the "toggleButton" cell of the chooser's list.
        QTest::newRow("cycle buttons, Enter throughout") << 1 << true;
        QTest::newRow("cycle buttons, Create pressed") << 1 << false;
    }
    // "4" typed where the row dialog puts the keyboard makes a row of four
    // cells, whether the user goes on with Enter or presses Create.
    void typedCellCountMakesTheRow()
    {
        QFETCH(int, kind);
        QFETCH(bool, byKeyboard);
        open();
        PaletteEntry *row = host().palette().entry(QStringLiteral("Row"));
        host().palette().scrollArea()->ensureWidgetVisible(row);
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
        RowGridDialog *chooser = nullptr;
        // The assignment is repeated on each poll, so the pointer is set as soon as the dialog is
        // shown. The extra parentheses mark it as intended.
        QTRY_VERIFY((chooser = test::shownDialog<RowGridDialog>()));
        chooser->kindChoice()->setCurrentIndex(kind);
        if (byKeyboard) {
            // The focus widget belongs to the active window, so the key is held back until the
            // chooser is active; otherwise it could reach the palette.
            QTRY_COMPARE(QApplication::activeWindow(), chooser);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            QTest::mouseClick(chooser->acceptButton(), Qt::LeftButton);
        }
        ButtonRowDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = test::shownDialog<ButtonRowDialog>()));
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        // The dialog must place the focus in the count field by itself. The test never clicks the
        // field, and the typed digit goes to whatever widget has the focus.
        QCOMPARE(QApplication::focusWidget(), dialog->countField().edit);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
        // The text must be exactly "4": the typed digit replaces whatever the field held and is
        // not appended to it.
        QCOMPARE(dialog->countField().text(), QStringLiteral("4"));
        if (byKeyboard)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
        QTRY_COMPARE(host().additions.size(), 1);
        // Four cells and four ids in the group show that the typed count reached the result and
        // not just the field.
        QCOMPARE(host().additions.first().components.size(), 4);
        QCOMPARE(host().additions.first().group->componentIds.size(), 4);
    }

private:
    // Uses the editor's own bounds helper, so the corner is the smallest x and smallest y over all
    // cells, which need not belong to the same cell.
    static QPointF componentsBoundsTopLeft(const QList<ComponentPtr> &components)
    {
        return LayoutEditorChrome::componentsBounds(components).topLeft();
    }
};

// This macro creates the application object that initTestCase themes through qApp.
QTEST_MAIN(TestPaletteTaps)
#include "tst_palette_taps.moc"
