// Reading stored layouts strictly and leniently: what the lenient reader
// keeps, replaces by placeholders, skips with an issue, and when it refuses;
// the issue records themselves; and the indented export.
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/placeholder_component.h"
#include "core/layout/storage/layout_serializer.h"
#include "support/quoted_json.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::jq;

namespace {

// "name:components:visible" per page, joined by ";".
QString pagesSummary(const LayoutModel &layout)
{
    // navVisible is written as 1 or 0, so a visible page "Main" with two components reads
    // "Main:2:1".
    QStringList pages;
    for (const PagePtr &page : layout.pages)
        pages.append(QStringLiteral("%1:%2:%3").arg(page->name).arg(page->components.size()).arg(page->navVisible));
    return pages.join(QLatin1Char(';'));
}

} // namespace

// The tests work on JSON in memory and share nothing. Those on the lenient reader check both what
// it returns and the issues it appends to the caller's list, since a tolerated fault may show up
// in either or in neither.
class TestLayoutReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void issueIdsSeveritiesAndKeys()
    {
        LayoutIds ids;
        const LayoutIssue first = LayoutIssue::parse(ids, LayoutIssueCategory::parseError, QStringLiteral("a"));
        const LayoutIssue second = LayoutIssue::parse(ids, LayoutIssueCategory::parseError, QStringLiteral("a"));
        QVERIFY(first.id != second.id);
        // "issue_", thirteen digits, an underscore and a further number.
        QVERIFY(QRegularExpression(QStringLiteral("^issue_\\d{13}_\\d+$")).match(first.id).hasMatch());
        QCOMPARE(first.severity, LayoutIssueSeverity::warning);
        // The key leaves out the id and the message, so the same problem met twice gets one key
        // although the two issues have different ids.
        QCOMPARE(first.batchSelectionKey(), second.batchSelectionKey());
        QCOMPARE(first.batchSelectionKey(), QStringLiteral("parseError|||||||||"));

        const LayoutIssue variable = LayoutIssue::parse(ids, LayoutIssueCategory::missingVariable, QStringLiteral("m"),
                                                        {.pageId = "p", .componentId = "c", .variableId = "v"});
        // Ten slots joined by nine bars, and an empty slot keeps its bar. Here the component is in
        // the third slot, the variable in the eighth and the page in the ninth, so equal text in
        // different slots cannot be confused.
        QCOMPARE(variable.batchSelectionKey(), QStringLiteral("missingVariable||c|||||v|p|"));
        // The full name puts the enum's name in front, unlike layoutIssueCategoryName(), which
        // gives the bare "missingPage" form.
        QCOMPARE(layoutIssueCategoryFullName(LayoutIssueCategory::missingPage),
                 QStringLiteral("LayoutIssueCategory.missingPage"));
        QCOMPARE(layoutIssueSeverityFullName(LayoutIssueSeverity::info), QStringLiteral("LayoutIssueSeverity.info"));
    }

    void lenientReading_data()
    {
        // An empty refusal means that the reader must succeed; otherwise it is the start of the
        // expected error, and the pages column is not looked at. The issues are compared in both
        // cases.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QStringList>("issues"); // "category|message prefix"
        const QString main = QStringLiteral("{'id':'p1','name':'Main','components':[%1]}");
        const QString button = QStringLiteral("{'type':'button','id':'b1','x':0,'y':0,'width':10,'height':10}");

        // An empty list is no fault: the layout gets one empty page, named after the layout, or
        // "Page 1" in the next row, where there is no name.
        QTest::newRow("empty page list") << "{'name':'Hall','pages':[],'canvasWidth':800}" << "" << "Hall:0:1"
                                         << QStringList();
        QTest::newRow("no pages, no name") << "{}" << "" << "Page 1:0:1" << QStringList();
        // Unlike the empty list above, here there was a page and it was lost. The reader refuses
        // instead of handing out an empty page that could be saved over the real one, and the
        // issue for the page is recorded all the same.
        QTest::newRow("the only page fails")
            << "{'pages':[{'id':5}]}" << "lenient deserializer: all 1 page entries failed to load; refusing to "
                                         "fabricate a replacement layout"
            << "" << QStringList{"parseError|Skipped a page that failed to load: "};
        // The number becomes an empty page called "Page" and no issue is recorded; the page after
        // it reads as usual.
        QTest::newRow("a page entry that is no object")
            << "{'pages':[3," + main.arg(button) + "]}" << "" << "Page:0:1;Main:1:1" << QStringList();
        // A components value of the wrong kind costs the whole page, with an issue. The good page
        // beside it is enough to avoid a refusal.
        QTest::newRow("components not a list")
            << "{'pages':[{'id':'p0','name':'Bad','components':{}}," + main.arg("") + "]}" << ""
            << "Main:0:1" << QStringList{"parseError|Skipped a page that failed to load: "};
        // The 3 is dropped without an issue, which leaves the two buttons. The second one is made
        // from a copy because replace() changes the string it is called on.
        QTest::newRow("components that are no objects")
            << "{'pages':[" + main.arg("3," + button + "," + QString(button).replace("b1", "b2")) + "]}" << ""
            << "Main:2:1" << QStringList();
        // The placeholder counts as a component, hence "Main:1:1": nothing disappears from the
        // page.
        QTest::newRow("unknown component type")
            << "{'pages':[" + main.arg("{'type':'knob','id':'k1'}") + "]}" << "" << "Main:1:1"
            << QStringList{"unknownComponentType|Unknown component type \"knob\" on page \"Main\"; using placeholder."};
        QTest::newRow("component without type")
            << "{'pages':[" + main.arg("{'id':'k2'}") + "]}" << "" << "Main:1:1"
            << QStringList{"unknownComponentType|Component on page \"Main\" has no type; using placeholder."};
        // A known type with a field that does not read also becomes a placeholder, but under
        // another category. The expected text stops at the colon because the parser's own reason
        // follows.
        QTest::newRow("slider that does not read")
            << "{'pages':[" + main.arg("{'type':'slider','id':'s1','min':'low'}") + "]}" << "" << "Main:1:1"
            << QStringList{"parseError|Failed to parse slider component \"s1\" on \"Main\": "};
        QTest::newRow("hidden page stays hidden")
            << "{'pages':[{'id':'p1','name':'Hidden','navVisible':false}]}" << "" << "Hidden:0:0" << QStringList();
        // One bad entry in each of the five lists. The issues are compared by position, so this
        // also fixes the order in which the lists are read, which is not the order of the keys
        // here: folders come last in both, but macros, groups and the rest follow the reader.
        QTest::newRow("bad entries of every library")
            << "{'pages':[],'variables':[{'id':1}],'commands':[7],'macros':[{'id':[]}],'buttonGroups':[{}],"
               "'commandFolders':[{'id':'f'}]}"
            << "" << "Page 1:0:1"
            << QStringList{"skippedModelEntry|Skipped invalid variable: ",
                           "skippedModelEntry|Skipped invalid custom command: ",
                           "skippedModelEntry|Skipped invalid macro: ",
                           "skippedModelEntry|Skipped invalid button group: ",
                           "skippedModelEntry|Skipped invalid command folder: "};
        // A wrong kind in the layout's own name is not recovered from, while wrong entries inside
        // the lists are. No issue is recorded, since the error says it all.
        QTest::newRow("name of the wrong kind") << "{'name':3,'pages':[]}" << "Layout key \"name\"" << ""
                                                << QStringList();
        QTest::newRow("unsupported version") << "{'version':'2.0.0'}" << "Unsupported layout version: 2.0.0" << ""
                                             << QStringList();
    }
    void lenientReading()
    {
        QFETCH(QString, json);
        QFETCH(QString, refusal);
        QFETCH(QString, pages);
        QFETCH(QStringList, issues);
        const Json object = jq(json);
        // Compared with the input at the end, to show that the reader does not change the object
        // it is given, even when it refuses.
        const Json untouched = object;
        // Declared outside the try block so that the issues recorded before a refusal can still be
        // checked after it.
        LayoutIssues found;
        try {
            const LayoutModel layout = layoutModelFromJsonLenient(object, found);
            QVERIFY2(refusal.isEmpty(), "the reader should have refused");
            QCOMPARE(pagesSummary(layout), pages);
        } catch (const KelzoException &e) {
            QVERIFY2(!refusal.isEmpty() && e.message().startsWith(refusal), qPrintable(e.message()));
        }
        // The sizes must agree first, as the loop indexes both lists by the same position.
        QCOMPARE(found.size(), issues.size());
        for (qsizetype i = 0; i < issues.size(); ++i) {
            // Splits at the first bar: the category stands before it, and everything after it is
            // the message, even if that contains bars.
            const QString category = issues[i].section(QLatin1Char('|'), 0, 0);
            QCOMPARE(layoutIssueCategoryName(found[i].category), category);
            QVERIFY2(found[i].message.startsWith(issues[i].section(QLatin1Char('|'), 1)), qPrintable(found[i].message));
        }
        QCOMPARE(object, untouched);
    }

    // A component that does not read stays as a placeholder that keeps the
    // object and the reason, and the issue points at it.
    void placeholdersKeepWhatFailed()
    {
        LayoutIssues issues;
        // One component for each way to fail: no type, an unknown type, and a known type with a
        // bad value.
        const Json object = jq("{'pages':[{'id':'p1','name':'Main','components':[{'id':'k2','x':5},"
                               "{'type':'knob','id':'k1'},{'type':'slider','id':'s1','min':'low'}]}]}");
        const LayoutModel layout = layoutModelFromJsonLenient(object, issues);
        const QList<ComponentPtr> &components = layout.pages.first()->components;
        QCOMPARE(components.size(), 3);
        const auto *missingType = dynamic_cast<const PlaceholderComponent *>(components[0].get());
        QVERIFY(missingType);
        QCOMPARE(missingType->placeholderParseError, std::optional<QString>("Missing type field"));
        // The placeholder holds the whole source object, including the x that was never
        // interpreted, so what could not be read is not lost.
        QCOMPARE(missingType->placeholderRaw, object["pages"][0]["components"][0]);
        QCOMPARE(issues[0].componentId, std::optional<QString>("k2"));
        // What the detail holds depends on the failure: the component's id when the type is
        // missing, the type when it is unknown, and the parse error when a known type does not
        // read.
        QCOMPARE(issues[0].detail, std::optional<QString>("k2"));
        QCOMPARE(issues[0].pageId, std::optional<QString>("p1"));
        QCOMPARE(issues[1].detail, std::optional<QString>("knob"));
        QCOMPARE(dynamic_cast<const PlaceholderComponent *>(components[1].get())->placeholderParseError,
                 std::optional<QString>("Unknown component type: knob"));
        const auto *slider = dynamic_cast<const PlaceholderComponent *>(components[2].get());
        QCOMPARE(slider->placeholderOriginalType, std::optional<QString>("slider"));
        QCOMPARE(issues[2].severity, LayoutIssueSeverity::warning);
        QCOMPARE(issues[2].detail, slider->placeholderParseError);
    }

    void lenientTopLevelFields()
    {
        LayoutIssues issues;
        // Each field gives way on its own: the 3 is dropped from the order, metadata that is no
        // object becomes an empty object, and 12.7 loses its fraction and becomes 12.
        const LayoutModel layout = layoutModelFromJsonLenient(
            jq("{'commandOrder':['c:a',3,'f:b'],'metadata':5,'lastModifiedEpochMs':12.7}"), issues);
        QCOMPARE(layout.commandOrder, (QStringList{"c:a", "f:b"}));
        QCOMPARE(layout.metadata, std::optional<Json>(Json::object()));
        QCOMPARE(layout.lastModifiedEpochMs, 12);
        // A null metadata means none, unlike the 5 above, which gives an empty object. An order
        // that is no list gives an empty one.
        const LayoutModel other =
            layoutModelFromJsonLenient(jq("{'commandOrder':'c:a','metadata':null}"), issues);
        QVERIFY(other.commandOrder.isEmpty());
        QVERIFY(!other.metadata);
        // The list was passed to both readings, so neither recorded an issue for these repairs.
        QVERIFY(issues.isEmpty());
    }

    void strictThenLenient()
    {
        LayoutIssues issues;
        // Passes the strict reading, so the lenient one leaves no trace in the issues.
        const Json readable = jq("{'name':'ok','pages':[{'id':'p','name':'Main'}]}");
        QCOMPARE(deserializeStrictThenLenient(readable, &issues).name, std::optional<QString>("ok"));
        QVERIFY(issues.isEmpty());

        const Json badVariable =
            jq("{'name':'ok','pages':[{'id':'p','name':'Main'}],'variables':[{'id':'v','name':'V','type':'string'},"
               "{'id':2}]}");
        const LayoutModel recovered = deserializeStrictThenLenient(badVariable, &issues);
        QCOMPARE(recovered.variables.size(), 1);
        // The note about the failed strict reading comes first, then what the lenient reading
        // skipped. The reply to an applied layout counts both.
        QCOMPARE(issues.size(), 2);
        QVERIFY(issues[0].message.startsWith(QLatin1String("Layout did not pass strict validation (")));
        QVERIFY(issues[0].message.endsWith(QLatin1String("). Recovered a partial layout where possible.")));
        QCOMPARE(issues[0].category, LayoutIssueCategory::parseError);
        QVERIFY(issues[1].message.startsWith(QLatin1String("Skipped invalid variable: ")));

        LayoutIssues untouched;
        // When the lenient reading refuses too, the exception reaches the caller and the list
        // stays empty, although layoutModelFromJsonLenient() called directly does record the lost
        // page.
        QVERIFY_THROWS_EXCEPTION(KelzoException, deserializeStrictThenLenient(jq("{'pages':[{'id':1}]}"), &untouched));
        QVERIFY(untouched.isEmpty());
    }

    void exportIsIndentedByTwoSpacesAndReadsBack()
    {
        LayoutModel layout = LayoutModel::empty();
        layout.name = QStringLiteral("Export");
        const QString text = LayoutSerializer::exportToJsonString(layout);
        QVERIFY(text.startsWith(QLatin1String("{\n  \"version\": \"1.0.0\",\n  \"name\": \"Export\",")));
        // A page lies two levels deep, inside the object and its list, so its brace is indented by
        // four spaces and its keys by six.
        QVERIFY(text.contains(QLatin1String("\n    {\n      \"id\": ")));
        // Compares the JSON of both models, so any field that the export loses or changes shows
        // up.
        QCOMPARE(LayoutSerializer::deserialize(Json::parse(text.toStdString())).toJson(), layout.toJson());
        QVERIFY_THROWS_EXCEPTION(LayoutFormatError, LayoutSerializer::deserialize(jq("{'version':'0.9'}")));
    }
};

QTEST_GUILESS_MAIN(TestLayoutReading)
#include "tst_layout_reading.moc"
