// The property panel's geometry edits over an open layout: the Position and
// Size commits (text that is no number, sizes not above 0, the aspect lock),
// same-id copies of every kind, member copies of a group move, the label
// template in force and the bookkeeping of hand-typed labels, and what
// reaches the document of each report.
#include "core/layout/editor/component_kind_edits.h"
#include "support/component_edit_fixture.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// "x y w h" of the component the document holds now.
QString geometryOf(const test::ComponentEditDocument &f, const QString &id)
{
    // Looked up afresh on each call, because an edit can replace the component object. The id has
    // to be one the document holds. Numbers print without trailing zeros, so 15.5 and 20 read as
    // in the rows.
    const ComponentPtr c = f.component(id);
    return QStringLiteral("%1 %2 %3 %4").arg(c->x).arg(c->y).arg(c->width).arg(c->height);
}

// What is left are the fields a move, a resize or a z change must not touch. The erasing works on
// a copy of the JSON, not on the component.
Json withoutGeometry(const ComponentPtr &component)
{
    Json object = component->toJson();
    for (const char *key : {"x", "y", "width", "height", "zIndex"})
        object.erase(key);
    return object;
}

// Placeholder and index share one name, so "row" makes {{row}} show the index value called "row".
// The text is copied into QStrings, so the pointer need only last for the call.
IndexMapping mappingNamed(const char *placeholder)
{
    IndexMapping mapping;
    mapping.placeholderName = QString::fromLatin1(placeholder);
    mapping.indexName = QString::fromLatin1(placeholder);
    return mapping;
}

} // namespace

// Each test starts from a new document and sink, so the exact report lists and notice counts
// belong to that test's edits alone.
class TestComponentEditsGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commit_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("lastFocused");
        QTest::addColumn<QString>("expected"); // "x y w h" after the commit; empty: nothing reported
        // Blanks around a number are ignored: " 20 " equals the y of 20 held now. With neither
        // value changed, the commit returns false and reports nothing.
        QTest::newRow("position with unchanged text reports nothing") << "b1" << "position" << "10" << " 20 " << "" << "";
        QTest::newRow("only X changes x") << "b1" << "position" << "15.5" << "20" << "" << "15.5 20 100 40";
        // Each field is judged on its own. The unreadable X falls back to the current 10 while the
        // Y of 25 is still committed.
        QTest::newRow("no number keeps the coordinate") << "b1" << "position" << "abc" << "25" << "" << "10 25 100 40";
        QTest::newRow("NaN and Infinity are no numbers") << "b1" << "position" << "NaN" << "Infinity" << "" << "";
        QTest::newRow("width abc and height 80") << "b1" << "size" << "abc" << "80" << "" << "10 20 100 80";
        // Both sides fall back to the current 100 and 40, which leaves no change to report.
        QTest::newRow("sides not above 0 keep the current ones") << "b1" << "size" << "0" << "-5" << "" << "";
        // The text is refused as a whole, not read up to the comma as 120. The width stays 100,
        // and the height of 40 is what it was.
        QTest::newRow("a comma is no decimal point") << "b1" << "size" << "120,5" << "40" << "" << "";
        // The image is locked at 2 to 1. With no field focused the width leads here, so 300 gives
        // a height of 150 and the typed 100 is dropped.
        QTest::newRow("locked image width 300") << "img" << "size" << "300" << "100" << "" << "0 100 300 150";
        // Height 5 would make 10 by 5 at this ratio. The height is raised to 20 instead, and the
        // width follows from the raised value: 20 * 2 = 40.
        QTest::newRow("locked image height 5, height focused") << "img" << "size" << "200" << "5" << "height"
                                                               << "0 100 40 20";
        // The focused field wins over the other typed one: 50 * 2 = 100, and the typed width of
        // 300 is ignored.
        QTest::newRow("locked image both typed, height focused: the height leads")
            << "img" << "size" << "300" << "50" << "height" << "0 100 100 50";
        // With no ratio to derive a side from, the lock has no effect and both typed values are
        // taken.
        QTest::newRow("locked without a ratio and height 0: as typed") << "img0" << "size" << "80" << "30" << ""
                                                                       << "0 300 80 30";
    }
    void commit()
    {
        QFETCH(QString, id);
        QFETCH(QString, card);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, lastFocused);
        QFETCH(QString, expected);
        test::ComponentEditDocument f(test::componentEditLayoutText());
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        // Rows that expect no report compare against this, so an edit that changes the document
        // yet returns false still fails.
        const QString before = geometryOf(f, id);
        // Stays empty for rows that name no field, which is the case where no size field had the
        // focus.
        std::optional<SizeField> focused;
        if (lastFocused == QLatin1String("width"))
            focused = SizeField::width;
        else if (lastFocused == QLatin1String("height"))
            focused = SizeField::height;
        const bool reported = card == QLatin1String("position")
                                  ? commitPositionFromFields(f.target(id), sink, first, second)
                                  : commitSizeFromFields(f.target(id), sink, first, second, focused);
        QCOMPARE(reported, !expected.isEmpty());
        QCOMPARE(geometryOf(f, id), expected.isEmpty() ? before : expected);
        QCOMPARE(sink.notices, reported ? 1 : 0);
    }

    // A moved copy is the same component in every other respect.
    void copiesKeepEveryField()
    {
        test::ComponentEditDocument f(test::componentEditLayoutText());
        // Runs over the whole fixture page, so a component kind added to that page is covered
        // without a new row.
        for (const ComponentPtr &c : f.document->layout().getPageById(QStringLiteral("p1"))->components) {
            // Empty members mean "keep the original's value"; only x and zIndex are given.
            const ComponentPtr copy = copyComponent(c, ComponentCopyChanges{c->x + 5, {}, {}, {}, 7});
            // The copy must be a new object, so whoever still holds the original does not see it
            // move.
            QVERIFY2(copy != c, qPrintable(c->id));
            QCOMPARE(copy->type, c->type);
            QCOMPARE(copy->x, c->x + 5);
            QCOMPARE(copy->y, c->y);
            QCOMPARE(copy->zIndex, qint64(7));
            QCOMPARE(withoutGeometry(copy), withoutGeometry(c));
        }
    }

    void movedKeepsKindFields_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::newRow("a dropdown keeps its display labels") << "dd" << "displayLabels";
        QTest::newRow("a locked text stays locked") << "txt" << "locked";
    }
    void movedKeepsKindFields()
    {
        QFETCH(QString, id);
        QFETCH(QString, key);
        test::ComponentEditDocument f(test::componentEditLayoutText());
        // Read before the edit for comparison afterwards. at() requires the key, so a row cannot
        // pass because the field is absent on both sides.
        const Json before = f.component(id)->toJson().at(key.toStdString());
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        // Unset width and height leave the size alone. The txt row also shows that a locked text
        // can still be moved by this edit.
        QVERIFY(updateComponentGeometry(f.target(id), sink, GeometryChanges{42, 43, std::nullopt, std::nullopt}));
        QCOMPARE(f.component(id)->x, 42.0);
        QCOMPARE(f.component(id)->toJson().at(key.toStdString()), before);
    }

    void groupMoveLeavesATextMember()
    {
        test::ComponentEditDocument f(test::componentEditLayoutText());
        const ComponentPtr text = f.component(QStringLiteral("txt"));
        const ComponentPtr button = f.component(QStringLiteral("b1"));
        // A text is handed back as the same object even though a new place and size are given, so
        // comparing pointers is enough to show that it did not change.
        QCOMPARE(createComponentCopyWith(text, 500, 500, 10.0, 10.0), text);
        // The height is left out and stays 40, while place and width are taken from the arguments.
        const ComponentPtr moved = createComponentCopyWith(button, 500, 510, 80.0);
        QVERIFY(moved != button);
        QCOMPARE(moved->x, 500.0);
        QCOMPARE(moved->y, 510.0);
        QCOMPARE(moved->width, 80.0);
        QCOMPARE(moved->height, 40.0);
        QCOMPARE(moved->zIndex, button->zIndex);
    }

    void labelTemplates_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QStringList>("labelMappings");
        QTest::addColumn<QString>("labelTemplate");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("label"); // for the index values {row: 1, col: 2, n: 3}
        // A placeholder without an index value stays in the label as written. The values hold row,
        // col and n but no rowIndex, so the default grid template comes out unchanged.
        QTest::newRow("grid without mappings") << true << QStringList{} << "" << "R{{rowIndex}} C{{colIndex}}" << "R{{rowIndex}} C{{colIndex}}";
        QTest::newRow("grid with row and col") << true << QStringList{"row", "col"} << "" << "R{{row}} C{{col}}" << "R1 C2";
        // A grid needs both a row and a column mapping to build its template from them. With only
        // one it falls back to the default names.
        QTest::newRow("grid with one mapping") << true << QStringList{"row"} << "" << "R{{rowIndex}} C{{colIndex}}" << "R{{rowIndex}} C{{colIndex}}";
        QTest::newRow("row with n") << false << QStringList{"n"} << "" << "Button {{n}}" << "Button 3";
        QTest::newRow("row without mappings") << false << QStringList{} << "" << "Button {{index}}" << "Button {{index}}";
        // A blank is not empty, so it counts as the group's template and no default replaces it.
        // The label made from it is empty, though, while " In 3" in the next row keeps its leading
        // blank.
        QTest::newRow("a single blank is the template") << false << QStringList{"n"} << " " << " " << "";
        QTest::newRow("the group's own, untrimmed") << false << QStringList{"n"} << " In {{n}}" << " In {{n}}" << " In 3";
    }
    void labelTemplates()
    {
        QFETCH(bool, grid);
        QFETCH(QStringList, labelMappings);
        QFETCH(QString, labelTemplate);
        QFETCH(QString, expected);
        QFETCH(QString, label);
        ButtonGroup group;
        // Setting gridColumns is what makes the group a grid; left unset, it is treated as a row.
        if (grid)
            group.gridColumns = 2;
        for (const QString &name : labelMappings)
            group.labelIndexMappings << mappingNamed(qPrintable(name));
        group.labelTemplate = labelTemplate;
        QCOMPARE(effectiveLabelTemplateString(group), expected);
        const GroupIndexValues values{{QStringLiteral("row"), 1}, {QStringLiteral("col"), 2}, {QStringLiteral("n"), 3}};
        QCOMPARE(resolveGroupLabelForChild(group, values), label);
    }

    void customLabels_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("customLabelIds"); // after the edit
        QTest::addColumn<QStringList>("reports");
        // The group starts with b2 as its only hand-typed label. b1's template label is "Button
        // 0", and the blanks are ignored in the comparison, so the list stays as it is and no
        // group report follows.
        QTest::newRow("the template's label, blanks around") << "b1" << "  Button 0 " << QStringList{"b2"}
                                                             << QStringList{"component b1"};
        // "Main" differs from "Button 0", so b1 is added behind b2 and the changed list is
        // reported as a second edit.
        QTest::newRow("a hand-typed label is appended once") << "b1" << "Main" << QStringList{"b2", "b1"}
                                                             << QStringList{"component b1", "group g"};
        QTest::newRow("a listed member typed back to its template label leaves the list")
            << "b2" << "Button 1" << QStringList{} << QStringList{"component b2", "group g"};
        // An empty label does not count as hand-typed, so b2 goes back to being labelled by the
        // template.
        QTest::newRow("a cleared label leaves the list") << "b2" << "" << QStringList{}
                                                         << QStringList{"component b2", "group g"};
        // b2 is listed already and stays so. The list is unchanged, and only the component is
        // reported.
        QTest::newRow("a listed member typed again reports no group") << "b2" << "Other" << QStringList{"b2"}
                                                                      << QStringList{"component b2"};
    }
    void customLabels()
    {
        QFETCH(QString, id);
        QFETCH(QString, text);
        QFETCH(QStringList, customLabelIds);
        QFETCH(QStringList, reports);
        test::ComponentEditDocument f(test::componentEditLayoutText());
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        ButtonChanges changes;
        changes.text = text;
        // Passing the group id makes g the selected group, which the bookkeeping depends on.
        QVERIFY(updateButton(f.target(id, QStringLiteral("g")), sink, changes));
        QCOMPARE(sink.reports, reports);
        QCOMPARE(f.group(QStringLiteral("g"))->customLabelIds, customLabelIds);
        // One notice per report, so an edit that also changes the group's list gives two.
        QCOMPARE(sink.notices, reports.size());
    }

    void labelledDropdownLabelIsBookkeptToo()
    {
        test::ComponentEditDocument f(test::componentEditLayoutText());
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        DropdownWithLabelChanges changes;
        // This kind keeps its caption in label, not text, but it enters the group's list in the
        // same way as a button.
        changes.label = QStringLiteral("Inputs");
        QVERIFY(updateDropdownWithLabel(f.target(QStringLiteral("dwl"), QStringLiteral("gd")), sink, changes));
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        QCOMPARE(sink.reports, (QStringList{"component dwl", "group gd"}));
        QCOMPARE(f.group(QStringLiteral("gd"))->customLabelIds, QStringList{QStringLiteral("dwl")});
    }

    // Outside the selected group (or with none) a rename reports the button only.
    void renameOutsideTheSelectedGroup()
    {
        test::ComponentEditDocument f(test::componentEditLayoutText());
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        ButtonChanges changes;
        changes.text = QStringLiteral("Main");
        // gd is selected but b1 is not one of its members, so "Main" is not recorded there.
        QVERIFY(updateButton(f.target(QStringLiteral("b1"), QStringLiteral("gd")), sink, changes));
        // Here no group is selected. The button already has this text from the edit before, and it
        // is reported all the same.
        QVERIFY(updateButton(f.target(QStringLiteral("b1")), sink, changes));
        QCOMPARE(sink.reports, (QStringList{"component b1", "component b1"}));
    }

    // The component left the page meanwhile: nothing is re-added, and no
    // group report follows the refused one.
    void refusedReportStopsTheEdit()
    {
        test::ComponentEditDocument f(test::componentEditLayoutText());
        // Must be taken before the removal: the target then still holds a b1 that the document no
        // longer has.
        const EditTarget target = f.target(QStringLiteral("b1"), QStringLiteral("g"));
        QCOMPARE(f.document->removeComponents(QStringLiteral("p1"), {QStringLiteral("b1")}), 1);
        test::DocumentEditSink sink(*f.document, QStringLiteral("p1"));
        ButtonChanges changes;
        changes.text = QStringLiteral("Main");
        // The component report comes first, and its refusal ends the edit. Otherwise "Main" would
        // also have put b1 in the list of g and reported the group.
        QVERIFY(!updateButton(target, sink, changes));
        QVERIFY(!f.component(QStringLiteral("b1")));
        QVERIFY(sink.reports.isEmpty());
        QCOMPARE(sink.notices, 0);
    }

    void unreadableLayoutIsLeftAlone()
    {
        // A JSON array is not a layout. The document is marked unreadable but still has a page,
        // whose id the sink uses below.
        test::ComponentEditDocument f(QStringLiteral("[]"));
        QVERIFY(f.document->isUnreadable());
        const QString stored = f.storedText();
        test::DocumentEditSink sink(*f.document, f.document->layout().pages.first()->id);
        // The button made below is on no page. With this check off, the refusal has to come from
        // the document being unreadable.
        sink.requireOnPage = false;
        EditTarget target;
        target.selectedComponent = std::make_shared<ButtonComponent>(QStringLiteral("b"), QStringLiteral("B"), 0, 0, 10, 10);
        QVERIFY(!updateComponentGeometry(target, sink, GeometryChanges{5, 5, std::nullopt, std::nullopt}));
        QCOMPARE(sink.notices, 0);
        // A pending save would replace the stored text later on, so comparing the text now would
        // not be enough by itself.
        QVERIFY(!f.context().layouts().hasPendingSaves());
        QCOMPARE(f.storedText(), stored);
    }
};

// A main of its own makes this a separate test program, run without a GUI application.
QTEST_GUILESS_MAIN(TestComponentEditsGeometry)
#include "tst_component_edits_geometry.moc"
