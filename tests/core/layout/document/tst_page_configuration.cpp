// Page management apart from any screen: blank pages and their names, the
// command library a draft brings along, and taking the page configuration
// screen's draft over into the live layout.
#include "core/layout/document/page_configuration.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_json.h"
#include "support/layout_ids.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::pageIds;

namespace {

// Each button gets the same text and the same 10 x 10 box at the origin, so the buttons differ by
// id alone. An empty id list gives a page with no components.
PagePtr pageWithButtons(const QString &id, const QString &name, const QStringList &buttonIds = {})
{
    auto page = std::make_shared<OperationPage>(id, name);
    for (const QString &buttonId : buttonIds)
        page->components << std::make_shared<ButtonComponent>(buttonId, QStringLiteral("B"), 0, 0, 10, 10);
    return page;
}

// Ids come back in list order, so comparing the result checks the order of the variables as well
// as which ones are there.
QStringList variableIds(const LayoutModel &layout)
{
    QStringList ids;
    for (const auto &variable : layout.variables)
        ids << variable->id;
    return ids;
}

// Lobby (b1, with its variable), Stage (b2, in group g), Bar (empty).
std::shared_ptr<LayoutModel> threePages()
{
    auto layout = std::make_shared<LayoutModel>();
    layout->canvasWidth = 800;
    layout->canvasHeight = 480;
    layout->pages << pageWithButtons("p1", "Lobby", {"b1"}) << pageWithButtons("p2", "Stage", {"b2"}) << pageWithButtons("p3", "Bar");
    // The three variables cover three bindings: "free" names no page, "onB1" names page p1 and
    // button b1, and "onStage" names page p2 without a button. Removing p1 must therefore take
    // "onB1" and leave the other two.
    layout->variables << std::make_shared<LayoutVariable>("free", "free", VariableType::string)
                      << std::make_shared<LayoutVariable>("onB1", "onB1", VariableType::string, Json(), "p1", "b1")
                      << std::make_shared<LayoutVariable>("onStage", "onStage", VariableType::string, Json(), "p2");
    ButtonGroup group;
    group.id = "g";
    group.name = "Row";
    // The group knows its member by id only, so this has to stay the id of the button on the Stage
    // page; groupsComeFromTheDraft looks the group up through it.
    group.componentIds = {"b2"};
    layout->buttonGroups << group;
    return layout;
}

// Builds the result of a screen that was closed without an edit: a cloned draft, with order and
// names read from the live pages. Tests start here and alter one thing, so a reported change can
// be traced to that edit.
ConfigurePagesDialogResult unchanged(const LayoutModel &live)
{
    ConfigurePagesDialogResult result;
    result.draftLayout = cloneLayoutForPageEditing(live);
    for (const PagePtr &page : live.pages) {
        result.orderedPageIds << page->id;
        result.namesById.insert(page->id, page->name);
    }
    return result;
}

// Id and name are the same text; the merge test tells macros apart by id.
LayoutMacro macro(const QString &id)
{
    LayoutMacro result;
    result.id = id;
    result.name = id;
    return result;
}

} // namespace

// Methods ending in _data fill a table, and Qt Test runs the method of the same name once per row.
// Each run builds its layouts anew, so no row sees what an earlier one changed and rows can be
// added or moved freely.
class TestPageConfiguration : public QObject
{
    Q_OBJECT

private slots:
    // The target layout holds two pages, so the default name is "Page 3" wherever the new page
    // lands. The name column is a QVariant because an invalid one can stand for "no name given",
    // which a QString column could not tell from a text. Indexes outside 0 to 2 are clamped: 99
    // becomes 2 and -4 becomes 0.
    void blankPages_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<int>("expectedAt");
        QTest::newRow("no name, middle") << QVariant() << 1 << "Page 3" << 1;
        QTest::newRow("trimmed name") << QVariant("  Foyer ") << 0 << "Foyer" << 0;
        QTest::newRow("only spaces") << QVariant("   ") << 2 << "Page 3" << 2;
        QTest::newRow("beyond the end appends") << QVariant() << 99 << "Page 3" << 2;
        QTest::newRow("negative goes to the front") << QVariant() << -4 << "Page 3" << 0;
    }
    void blankPages()
    {
        QFETCH(QVariant, name);
        QFETCH(int, index);
        QFETCH(QString, expectedName);
        QFETCH(int, expectedAt);
        LayoutModel layout;
        layout.canvasWidth = 640;
        layout.canvasHeight = 360;
        layout.pages << pageWithButtons("a", "A") << pageWithButtons("b", "B");
        // An invalid QVariant turns into nullopt while the row with spaces passes a real string,
        // so the missing name and the blank name are tested as separate inputs that must both end
        // in the default.
        const PagePtr page = insertBlankPage(layout, index, name.isValid() ? std::optional(name.toString()) : std::nullopt);
        QCOMPARE(page->name, expectedName);
        // The list holds shared pointers, so indexOf finds the page by object. This proves that
        // the returned page is the one in the layout and not an equal copy.
        QCOMPARE(layout.pages.indexOf(page), expectedAt);
        QVERIFY(page->components.isEmpty());
        QCOMPARE(page->canvasWidth, 640.0);
        QCOMPARE(page->canvasHeight, 360.0);
        // The test does not fix the exact id; it must be non-empty and differ from those of the
        // two pages already there.
        QVERIFY(!page->id.isEmpty() && page->id != "a" && page->id != "b");
    }

    // What the live layout has stays as it is, even where the draft's copy differs.
    void mergeAddsOnlyWhatLiveLacks()
    {
        LayoutModel live;
        live.commands << LayoutCommand::custom("c1", "Live one", Protocol::udp, "A", PayloadFormat::string, "h", 1);
        live.commandFolders << CommandFolder{"f1", "Live folder"};
        live.commandOrder = {"c:c1", "f:f1"};
        live.macros << macro("m1");
        LayoutModel draft;
        // "c1" repeats a live id under another name and must be ignored, while "c2" and "c3" are
        // new to the live layout and must be added.
        draft.commands << LayoutCommand::custom("c1", "Changed", Protocol::udp, "Z", PayloadFormat::string, "h", 1)
                       << LayoutCommand::custom("c2", "Kit", Protocol::udp, "B", PayloadFormat::string, "h", 1)
                       << LayoutCommand::custom("c3", "Kit 2", Protocol::udp, "C", PayloadFormat::string, "h", 1);
        draft.commandFolders << CommandFolder{"f1", "Changed"} << CommandFolder{"f2", "Kit folder"};
        // The draft's order names the known "c:c1" between two new entries and leaves "c3" out,
        // which tests both skipping and a command without an order entry.
        draft.commandOrder = {"f:f2", "c:c1", "c:c2"};
        // The new macro stands before the known one, so matching by position instead of by id
        // would give a wrong list.
        draft.macros << macro("m2") << macro("m1");

        mergeDraftLibraryIntoLive(live, draft);
        QStringList names;
        for (const LayoutCommand &command : live.commands)
            names << command.name;
        QCOMPARE(names, (QStringList{"Live one", "Kit", "Kit 2"}));
        QCOMPARE(live.commandFolders, (QList<CommandFolder>{{"f1", "Live folder"}, {"f2", "Kit folder"}}));
        // Live entries keep their places and the missing ones follow in draft order: "c:c1",
        // "f:f1", then "f:f2" and "c:c2". "c3" joined the commands above but gets no order entry,
        // since the draft had none.
        QCOMPARE(live.commandOrder, (QStringList{"c:c1", "f:f1", "f:f2", "c:c2"}));
        QCOMPARE(live.macros.size(), 2);
        QCOMPARE(live.macros.at(1).id, QStringLiteral("m2"));

        // A second merge of the same draft must add nothing. Comparing the whole JSON text also
        // catches a duplicate in a list that the checks above do not read.
        const QString once = toJsonText(live.toJson());
        mergeDraftLibraryIntoLive(live, draft);
        QCOMPARE(toJsonText(live.toJson()), once);
    }

    void cloneIsDeepAndSharesTheIdSource()
    {
        const auto live = threePages();
        const auto draft = cloneLayoutForPageEditing(*live);
        // Equality has to be checked before the edits below, which make the draft differ on
        // purpose.
        QCOMPARE(toJsonText(draft->toJson()), toJsonText(live->toJson()));
        draft->pages.first()->name = "Changed";
        // Pages and variables are held by shared pointer, so copying just the lists would let this
        // value and the new name show up in the live layout. "free" was made without a value, so
        // the live one must still be null.
        draft->variables.first()->setValue(Json("x"));
        QCOMPARE(live->pages.first()->name, QStringLiteral("Lobby"));
        QVERIFY(live->variables.first()->value().is_null());
        // Compares addresses: both layouts must use one and the same id source, and a second
        // source with equal contents would fail.
        QCOMPARE(&draft->ids(), &live->ids());
    }

    // Each case edits the draft and the result as the screen would; the live
    // layout must show exactly the expected pages and variables afterwards.
    void applyingTheResult_data()
    {
        // "edit" is a keyword that the if chain in applyingTheResult turns into changes, and
        // "changed" is the expected return value. The three lists give the expected state in
        // order, with "names" running parallel to "pages".
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("variables");
        const QStringList all{"free", "onB1", "onStage"};
        QTest::newRow("nothing") << "none" << false << QStringList{"p1", "p2", "p3"}
                                 << QStringList{"Lobby", "Stage", "Bar"} << all;
        QTest::newRow("reorder") << "reorder" << true << QStringList{"p3", "p1", "p2"}
                                 << QStringList{"Bar", "Lobby", "Stage"} << all;
        QTest::newRow("rename") << "rename" << true << QStringList{"p1", "p2", "p3"}
                                << QStringList{"Entrance", "Stage", "Bar"} << all;
        // The expected return value is true although pages, names and variables all end as they
        // began.
        QTest::newRow("blank name keeps the old one") << "blank" << true << QStringList{"p1", "p2", "p3"}
                                                      << QStringList{"Lobby", "Stage", "Bar"} << all;
        QTest::newRow("colour and hiding") << "look" << true << QStringList{"p1", "p2", "p3"}
                                           << QStringList{"Lobby", "Stage", "Bar"} << all;
        // Only "onB1" is bound to p1, so it goes with the page; "free" has no page and "onStage"
        // belongs to p2.
        QTest::newRow("remove drops its variables") << "remove" << true << QStringList{"p2", "p3"}
                                                    << QStringList{"Stage", "Bar"} << QStringList{"free", "onStage"};
        QTest::newRow("added page with its variable") << "add" << true << QStringList{"p1", "p2", "p3", "p4"}
                                                      << QStringList{"Lobby", "Stage", "Bar", "New"}
                                                      << QStringList{"free", "onB1", "onStage", "onNew"};
    }
    void applyingTheResult()
    {
        QFETCH(QString, edit);
        QFETCH(bool, changed);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, names);
        QFETCH(QStringList, variables);
        const auto live = threePages();
        // These pointers are taken before the result is applied. After a removal the live layout
        // no longer lists the variable, and this reference is what keeps it alive for the disposed
        // check at the end.
        const std::shared_ptr<LayoutVariable> onB1 = live->variables.at(1);
        const PagePtr lobby = live->pages.first();
        ConfigurePagesDialogResult result = unchanged(*live);
        // A reference to the model inside the result, so edits made through it are what
        // applyConfigurePagesResult reads.
        LayoutModel &draft = *result.draftLayout;
        // "none" matches no branch and leaves the result untouched. A misspelt keyword would do
        // the same, so a new row needs its own branch here.
        if (edit == "reorder") {
            result.orderedPageIds = {"p3", "p1", "p2"};
        } else if (edit == "rename") {
            result.namesById["p1"] = "  Entrance ";
        } else if (edit == "blank") {
            result.namesById["p1"] = "  ";
        } else if (edit == "look") {
            draft.pages.at(1)->navColor = 0xFFFF0000;
            draft.pages.at(2)->navVisible = false;
        } else if (edit == "remove") {
            // A removal shows in three places that have to agree: the draft's pages, the order and
            // the names. removeFirst fits because p1 leads the order built by unchanged.
            draft.removePage("p1");
            result.orderedPageIds.removeFirst();
            result.namesById.remove("p1");
        } else if (edit == "add") {
            // The draft page is called "Untitled" while the names map says "New". The row expects
            // "New", so the map wins over the name stored on the draft's page.
            draft.pages << pageWithButtons("p4", "Untitled", {"b4"});
            draft.variables << std::make_shared<LayoutVariable>("onNew", "onNew", VariableType::string, Json(), "p4", "b4");
            result.orderedPageIds << "p4";
            result.namesById["p4"] = "New";
        }
        // Read before applying, because the stamp must end up strictly later in every row, even in
        // "nothing" where the return value is false.
        const qint64 epoch = live->lastModifiedEpochMs;

        QCOMPARE(applyConfigurePagesResult(*live, result), changed);
        QCOMPARE(pageIds(*live), pages);
        QStringList shownNames;
        for (const PagePtr &page : live->pages)
            shownNames << page->name;
        QCOMPARE(shownNames, names);
        QCOMPARE(variableIds(*live), variables);
        QVERIFY(live->lastModifiedEpochMs > epoch);
        // Live pages keep their objects; a removed page's variable is disposed.
        if (edit != "remove")
            QCOMPARE(live->getPageById("p1"), lobby);
        // Compared with the condition itself, so the check works both ways: disposed after a
        // removal, and still in use after every other edit.
        QCOMPARE(onB1->disposed(), edit == "remove");
        if (edit == "look") {
            // 0xFFFF0000 is 4294901760, too large for a signed 32-bit int, so the colour is
            // compared as qint64. This edit does not reorder, so live positions 1 and 2 are still
            // the pages edited in the draft.
            QCOMPARE(live->pages.at(1)->navColor, std::optional<qint64>(0xFFFF0000));
            QVERIFY(!live->pages.at(2)->navVisible);
        }
    }

    // The draft's groups replace the live ones, and a changed count alone is a change.
    void groupsComeFromTheDraft()
    {
        const auto live = threePages();
        ConfigurePagesDialogResult result = unchanged(*live);
        // Pages, order and names still match the live layout, so a true return can come only from
        // the group count going from 1 to 0.
        result.draftLayout->buttonGroups.clear();
        QVERIFY(applyConfigurePagesResult(*live, result));
        QVERIFY(live->buttonGroups.isEmpty());
        QVERIFY(!live->getGroupByComponentId("b2"));
    }

    // A page still in the new order is followed to its new place: "b" moves from 1 to 0. If it is
    // gone, the old index is kept, so 1 now shows "c", unless it lies past the end: 2 with two
    // pages left becomes 1.
    void remappingTheShownPage_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("ordered");
        QTest::addColumn<int>("expected");
        QTest::newRow("follows its page") << "b" << 1 << QStringList{"b", "a", "c"} << 0;
        QTest::newRow("removed, index stays") << "b" << 1 << QStringList{"a", "c"} << 1;
        QTest::newRow("removed last, clamped") << "c" << 2 << QStringList{"a", "b"} << 1;
    }
    void remappingTheShownPage()
    {
        QFETCH(QString, pageId);
        QFETCH(int, index);
        QFETCH(QStringList, ordered);
        QFETCH(int, expected);
        QCOMPARE(remapCurrentPageIndex(pageId, index, ordered), expected);
    }

    // Zero leaves out the sentence about controls, and one and two cover the singular and the
    // plural form.
    void deleteQuestion_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << "Delete \"Bar\"? This cannot be undone.";
        QTest::newRow("one") << 1 << "Delete \"Bar\"? This page has 1 control. This cannot be undone.";
        QTest::newRow("two") << 2 << "Delete \"Bar\"? This page has 2 controls. This cannot be undone.";
    }
    void deleteQuestion()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(pageDeleteConfirmBody(QStringLiteral("Bar"), count), text);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The Q_OBJECT class is declared
// in a .cpp file, which is why the generated .moc has to be included after it.
QTEST_GUILESS_MAIN(TestPageConfiguration)
#include "tst_page_configuration.moc"
