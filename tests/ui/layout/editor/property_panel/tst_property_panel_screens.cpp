// The property panel in its sidebar at the smallest and the largest window,
// one picture per kind of selection, and the variable picker: its sheet over
// the window for each scope, the remembered scope, its ways of closing and
// the choice it reports.
#include "core/layout/editor/variable_picker_scope.h"
#include "support/component_edit_fixture.h"
#include "support/test_env.h"
#include "support/ui/property_panel_host.h"
#include "support/ui/text_fit.h"
#include "ui/base/theme.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Every name but "800" gives the large window, so a third size in the rows needs a case here
// first.
QSize windowSizeOf(const QString &name) { return name == u"800" ? QSize(800, 600) : QSize(1920, 1080); }

} // namespace

// The tests share one host, which open() builds and cleanup() drops. The panel tests select
// through the host's controller and look for a card by name. The picker tests put a
// VariablePickerField of their own over the host, open its sheet and follow the scope and the
// chosen signal back to the field. Whatever reads m_host, pickerParams() included, needs open()
// first.
class PropertyPanelScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PropertyPanelHost> m_host;

    // Returns only when the window is shown and settled, so a test can place and click widgets
    // right after it.
    void open(const QString &size)
    {
        m_host = std::make_unique<test::PropertyPanelHost>(test::propertyPanelLayoutText(), windowSizeOf(size));
        m_host->showAndSettle();
    }
    // Asks for the body anew on each call and gives null while there is none, so it can be polled
    // while the panel changes its content. A widget that exists but is hidden within the body
    // counts as not shown.
    QWidget *shown(const QString &name)
    {
        QWidget *body = m_host->panel().body();
        QWidget *found = body ? body->findChild<QWidget *>(name) : nullptr;
        return found && found->isVisibleTo(body) ? found : nullptr;
    }
    // The bound variable, v_far, belongs to page p2 while the field stands on p1 with group g. The
    // narrower scopes therefore leave it out, which is what the row orders below depend on.
    VariablePickerField::Params pickerParams()
    {
        VariablePickerField::Params params;
        params.variables = m_host->document().layout().variables;
        params.selectedVariableId = QStringLiteral("v_far");
        params.labelText = QStringLiteral("Variable");
        params.showType = true;
        params.pageId = QStringLiteral("p1");
        // The group is copied out of the document; if no group had the id "g", params.group would
        // keep its default.
        for (const ButtonGroup &g : m_host->document().layout().buttonGroups)
            if (g.id == u"g")
                params.group = g;
        return params;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    // A test's picker field is a local with the host as its parent. It is destroyed when the test
    // returns, before this runs; a host that went first would delete it as a child although it
    // lives on the stack.
    void cleanup() { m_host.reset(); }

    void panelInItsSidebar_data()
    {
        QTest::addColumn<QString>("size");
        // Read in four forms: "nothing", the exact text "b1 in g", ids joined by "+", or a single
        // id.
        QTest::addColumn<QString>("selection");
        // The object name of a widget in the panel's body whose showing proves that the panel has
        // turned to this kind of selection.
        QTest::addColumn<QString>("expect");
        for (const QString &size : QStringList{"800", "1920"}) {
            QTest::addRow("nothing %s", qPrintable(size)) << size << "nothing" << "noSelection";
            QTest::addRow("slider %s", qPrintable(size)) << size << "sl" << "sizeCard";
            QTest::addRow("single button %s", qPrintable(size)) << size << "b2" << "zOrderCard";
            QTest::addRow("multiselection %s", qPrintable(size)) << size << "b1+sl+txt" << "alignmentCard";
            QTest::addRow("member %s", qPrintable(size)) << size << "b1 in g" << "memberBanner";
            QTest::addRow("placeholder %s", qPrintable(size)) << size << "ph" << "placeholderCard";
        }
    }
    void panelInItsSidebar()
    {
        QFETCH(QString, size);
        QFETCH(QString, selection);
        QFETCH(QString, expect);
        open(size);
        EditModeController &controller = m_host->controller();
        // A member is selected together with its group, so the group has to be found in the
        // document first; the id alone would go to selectOnlyComponent.
        if (selection == u"b1 in g") {
            for (const ButtonGroup &g : m_host->document().layout().buttonGroups)
                if (g.id == u"g")
                    controller.selectSingleInGroup(QStringLiteral("b1"), g);
        } else if (selection.contains(u'+')) {
            controller.selectMultiple(selection.split(u'+'));
        } else if (selection != u"nothing") {
            // For "nothing" no branch runs and the controller stays as the new host left it.
            controller.selectOnlyComponent(selection);
        }
        QTRY_VERIFY2(shown(expect), qPrintable(expect));
        // The row's tag becomes the picture's name: "single button 800" gives
        // property_panel_single_button_800. Tags must stay distinct, or one picture would replace
        // another.
        const QString name = QStringLiteral("property_panel_") + QString(QTest::currentDataTag()).replace(u' ', u'_');
        test::saveScreenshot(m_host.get(), name);
        // The canvas's scaled controls are the canvas's business.
        KELZO_VERIFY_TEXT_FITS(m_host->sidebar());
        // The panel never reaches wider than its sidebar.
        QCOMPARE(m_host->sidebar()->width(), PropertyPanel::kWidth);
    }

    void variableSheetForEachScope_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("scope");
        // The ids from top to bottom; the empty one in front is the row for no variable.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("note");
        for (const QString &size : QStringList{"800", "1920"}) {
            // The bound v_far (page p2) stands first wherever the scope leaves it out.
            QTest::addRow("all %s", qPrintable(size))
                << size << int(VariablePickerScope::all) << QStringList{"", "v_b1", "v_txt", "v_level", "v_mode", "v_far"}
                << false;
            QTest::addRow("this page %s", qPrintable(size))
                << size << int(VariablePickerScope::thisPage) << QStringList{"", "v_far", "v_b1", "v_txt", "v_level", "v_mode"}
                << false;
            QTest::addRow("this group %s", qPrintable(size))
                << size << int(VariablePickerScope::thisGroup) << QStringList{"", "v_far", "v_b1"} << false;
        }
    }
    // Opens the sheet by a real click on the field's box, chooses the scope by its chip, then
    // checks the rows, the note, the picture and what the field has remembered.
    void variableSheetForEachScope()
    {
        QFETCH(QString, size);
        QFETCH(int, scope);
        open(size);
        VariablePickerField field(pickerParams(), m_host.get());
        // No layout places this field in the host, so it gets its position and size by hand.
        field.setGeometry(20, 20, 260, 80);
        field.show();
        QCOMPARE(field.summaryText(), QStringLiteral("Far away (boolean)"));
        QTest::mouseClick(field.box(), Qt::LeftButton);
        QTRY_VERIFY(field.sheet() && field.sheet()->isVisible());
        VariablePickerSheet *sheet = field.sheet();
        // The product is cut to whole pixels, not rounded: a host 1080 high gives 777.6 and so a
        // panel of 777.
        QCOMPARE(sheet->panel()->height(), int(m_host->height() * 0.72));
        // The chips are named by the number of their scope, such as scope_1 for this page. For 0
        // nothing is clicked, so that row checks the scope a new field opens on.
        if (scope != 0) {
            auto *chip = sheet->findChild<QPushButton *>(QStringLiteral("scope_") + QString::number(scope));
            QTest::mouseClick(chip, Qt::LeftButton);
        }
        QTRY_COMPARE(int(sheet->scope()), scope);
        QTEST(sheet->rowIds(), "rows");
        QTEST(sheet->findChild<QWidget *>(QStringLiteral("fallbackNote"))->isVisible(), "note");
        const QString name = QStringLiteral("property_panel_variables_") + QString(QTest::currentDataTag()).replace(u' ', u'_');
        test::saveScreenshot(m_host.get(), name);
        KELZO_VERIFY_TEXT_FITS(sheet);
        // Read while the sheet is still open: the scope is remembered when it is chosen, not when
        // the sheet closes.
        QCOMPARE(field.rememberedScope(), VariablePickerScope(scope));
    }

    void theFallbackNoteShowsWhenAScopeMatchesNothing()
    {
        open(QStringLiteral("800"));
        VariablePickerField::Params params = pickerParams();
        // The group scope offers only v_b1, and this filter drops it, so the scope has nothing of
        // its own to show. What remains is the row for none and v_far, which is boolean and bound.
        params.allowedTypes = {VariableType::boolean};
        VariablePickerField field(params, m_host.get());
        field.show();
        VariablePickerSheet *sheet = field.openSheet();
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("scope_2")), Qt::LeftButton);
        QTRY_VERIFY(sheet->findChild<QWidget *>(QStringLiteral("fallbackNote"))->isVisible());
        QCOMPARE(sheet->rowIds(), QStringList({"", "v_far"}));
        test::saveScreenshot(m_host.get(), QStringLiteral("property_panel_variables_fallback_800"));
    }

    void theScopeIsRememberedHoweverTheSheetCloses_data()
    {
        QTest::addColumn<QString>("close");
        QTest::newRow("escape") << "escape";
        QTest::newRow("close button") << "button";
        QTest::newRow("a click outside") << "outside";
    }
    void theScopeIsRememberedHoweverTheSheetCloses()
    {
        QFETCH(QString, close);
        open(QStringLiteral("800"));
        VariablePickerField field(pickerParams(), m_host.get());
        field.show();
        // The outer optional tells whether the signal came at all, the inner one what it carried.
        // With a single optional, no report and a report of "none" would look the same.
        std::optional<std::optional<QString>> reported;
        connect(&field, &VariablePickerField::chosen, this, [&](const std::optional<QString> &id) { reported = id; });
        // Becomes null when the sheet is deleted, so the wait below asks for the sheet to be gone,
        // not merely hidden.
        QPointer<VariablePickerSheet> sheet = field.openSheet();
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("scope_1")), Qt::LeftButton);
        // The last branch takes every other name, so a new way of closing needs its own case
        // before it.
        if (close == u"escape")
            QTest::keyClick(sheet->search(), Qt::Key_Escape);
        else if (close == u"button")
            QTest::mouseClick(sheet->findChild<QToolButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        else
            QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTRY_VERIFY(!sheet);
        // Closing without a choice must send nothing, not even "none", which would read as a wish
        // to unbind the variable.
        QVERIFY(!reported);
        // New parameters keep it; the next sheet opens on it.
        field.setParams(pickerParams());
        sheet = field.openSheet();
        QCOMPARE(sheet->scope(), VariablePickerScope::thisPage);
        sheet->close();
        // The scope is remembered by each field for itself: a second field on the same host starts
        // on all.
        VariablePickerField fresh(pickerParams(), m_host.get());
        QCOMPARE(fresh.rememberedScope(), VariablePickerScope::all);
    }

    void aChosenRowIsReportedAndTheSheetCloses_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("row");
        // Empty stands for a report that carries no variable, not for a missing report.
        QTest::addColumn<QString>("reported");
        // No id has to be known: the type alone finds v_level, and upper or lower case makes no
        // difference.
        QTest::newRow("a variable found by its type") << "NUMBER" << "variableRow_v_level" << "v_level";
        QTest::newRow("none") << "" << "noneRow" << "";
    }
    void aChosenRowIsReportedAndTheSheetCloses()
    {
        QFETCH(QString, search);
        QFETCH(QString, row);
        open(QStringLiteral("800"));
        VariablePickerField field(pickerParams(), m_host.get());
        field.show();
        std::optional<std::optional<QString>> got;
        connect(&field, &VariablePickerField::chosen, this, [&](const std::optional<QString> &id) { got = id; });
        QPointer<VariablePickerSheet> sheet = field.openSheet();
        QTest::keyClicks(sheet->search(), search);
        QTRY_VERIFY(sheet->findChild<QPushButton *>(row));
        // The row for none stays above the matches while a search is on.
        if (!search.isEmpty())
            QCOMPARE(sheet->rowIds(), QStringList({"", "v_level"}));
        QTest::mouseClick(sheet->findChild<QPushButton *>(row), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        // Has to stand before the comparison, which dereferences the outer optional; a failed
        // check returns here.
        QVERIFY(got);
        QFETCH(QString, reported);
        QCOMPARE(*got, reported.isEmpty() ? std::nullopt : std::optional<QString>(reported));
    }

    // With no variables and "none" not allowed there is nothing to choose. The field then shows a
    // dash, its box is disabled, openSheet() gives null and a help text says where variables are
    // added.
    void aFieldWithNothingToOfferIsDisabled()
    {
        open(QStringLiteral("800"));
        VariablePickerField::Params params;
        params.allowNone = false;
        VariablePickerField field(params, m_host.get());
        field.show();
        QCOMPARE(field.summaryText(), QStringLiteral("—"));
        QVERIFY(!field.box()->isEnabled());
        QVERIFY(!field.openSheet());
        QVERIFY(field.findChild<QLabel *>()); // caption and help
        bool helpShown = false;
        // The help label is found by its text among all labels of the field, and it must be
        // visible as well, so a hidden one does not count.
        for (QLabel *label : field.findChildren<QLabel *>())
            helpShown |= label->text() == u"No variables defined — add variables on the Variables page." && label->isVisible();
        QVERIFY(helpShown);
    }
};

QTEST_MAIN(PropertyPanelScreensTest)
#include "tst_property_panel_screens.moc"
