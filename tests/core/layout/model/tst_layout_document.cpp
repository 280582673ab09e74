// The layout document: its JSON at the outermost level, ids and the
// modification epoch, the component-to-group index, taking over another
// document, one-page views, and the page operations with their cascades.
#include "core/layout/model/button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/text_component.h"
#include "support/layout_ids.h"
#include "support/log_capture.h"
#include "support/quoted_json.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::jq;
using kelzo::test::pageIds;
using kelzo::test::q;

namespace {

// Single quotes keep these texts readable; q() turns them into the text that toJsonText is
// compared with. Since whole texts are compared, the order of the keys and the form of the numbers
// (1920.0, not 1920) are part of what the tests fix.
const char *const pageTail = ",'components':[],'canvasWidth':1920.0,'canvasHeight':1080.0}";
const char *const documentTail =
    "'variables':[],'commands':[],'macros':[],'buttonGroups':[],'commandFolders':[],'commandOrder':[],"
    "'metadata':%1,'infiniteCanvasMode':false,'lastModifiedEpochMs':%2}";

QString document(const QString &pages, const QString &metadata = "null", qint64 epoch = 0,
                 const QString &head = "'version':'1.0.0','name':null,'canvasWidth':1920.0,'canvasHeight':1080.0")
{
    // Both arg() calls bind to the tail alone, so percent signs in the head or the pages are left
    // as they are. The metadata is put in first and the result is scanned again for the epoch, so
    // a metadata text must not contain a marker such as %1: it would take the epoch and leave %2
    // standing.
    return "{" + head + ",'pages':[" + pages + "]," + QString::fromLatin1(documentTail).arg(metadata).arg(epoch);
}

QString page(const QString &id, const QString &name)
{
    return "{'id':'" + id + "','name':'" + name + "'" + pageTail;
}

// All buttons share label, position and size, so two of them differ only by id unless a test sets
// more.
std::shared_ptr<ButtonComponent> button(const QString &id)
{
    return std::make_shared<ButtonComponent>(id, QStringLiteral("B"), 0, 0, 10, 10);
}

PagePtr pageWith(const QString &id, const QString &name, const QList<ComponentPtr> &components)
{
    auto result = std::make_shared<OperationPage>(id, name);
    result->components = components;
    return result;
}

ButtonGroup group(const QString &id, const QString &name, const QStringList &members)
{
    ButtonGroup result;
    result.id = id;
    result.name = name;
    result.componentIds = members;
    result.commandTemplate = QStringLiteral("route {{in}}");
    return result;
}

// The id serves as the name too. Without a page id and a component id the variable belongs to
// nothing that a page removal could find directly; only a group's sharedVariableId can then lead
// to it.
std::shared_ptr<LayoutVariable> variable(const QString &id, std::optional<QString> pageId = std::nullopt,
                                         std::optional<QString> componentId = std::nullopt)
{
    return std::make_shared<LayoutVariable>(id, id, VariableType::string, Json(""), pageId, componentId);
}

// Document order is kept, so a comparison with the result checks the order as well as what is
// left.
QStringList idsOf(const QList<std::shared_ptr<LayoutVariable>> &variables)
{
    QStringList ids;
    for (const auto &v : variables)
        ids.append(v->id);
    return ids;
}

} // namespace

class TestLayoutDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyLayout()
    {
        const LayoutModel layout = LayoutModel::empty();
        const QString id = layout.pages.first()->id;
        // The suffix is 1 because this page takes the first id from the new layout's own counter.
        // The digits before it differ from run to run, so the expected text below is built with
        // the id just read.
        QVERIFY2(QRegularExpression("^[0-9]{16,}_1$").match(id).hasMatch(), qPrintable(id));
        QCOMPARE(toJsonText(layout.toJson()),
                 q(document(page(id, "Page 1"), "null", 0,
                            "'version':'1.0.0','name':'New Layout','canvasWidth':1920.0,'canvasHeight':1080.0")));
    }

    void read_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // @ stands for the id of a page made by the reader
        QTest::addColumn<bool>("logged");
        const QString p1 = page("p1", "One");
        // A missing version and a null one both count as the current format and are written back
        // as 1.0.0.
        QTest::newRow("no version") << "{'pages':[" + p1 + "]}" << document(p1) << false;
        QTest::newRow("null version") << "{'version':null,'pages':[" + p1 + "]}" << document(p1) << false;
        // With no pages key at all, the page that is made takes the name and canvas size of the
        // document. Whole numbers come back as 800.0 and 600.0, and nothing is logged, because a
        // missing key is not lost data.
        QTest::newRow("no pages: named after the layout")
            << "{'name':'Lobby','canvasWidth':800,'canvasHeight':600}"
            << document("{'id':'@','name':'Lobby','components':[],'canvasWidth':800.0,'canvasHeight':600.0}", "null", 0,
                        "'version':'1.0.0','name':'Lobby','canvasWidth':800.0,'canvasHeight':600.0")
            << false;
        // Here the key is present but gives no page, so the reader makes Page 1 and logs it. Text
        // in place of the array is handled the same way.
        QTest::newRow("empty pages") << "{'pages':[]}" << document(page("@", "Page 1")) << true;
        QTest::newRow("pages as text") << "{'pages':'lost'}" << document(page("@", "Page 1")) << true;
        // Metadata of the wrong kind becomes an empty object, while missing metadata stays null,
        // as the rows above show.
        QTest::newRow("metadata as text") << "{'pages':[" + p1 + "],'metadata':'x'}" << document(p1, "{}") << false;
        QTest::newRow("metadata kept")
            << "{'pages':[" + p1 + "],'metadata':{'zoom':1.5,'guides':[1,null,{'a':'b'}],'n':2}}"
            << document(p1, "{'zoom':1.5,'guides':[1,null,{'a':'b'}],'n':2}") << false;
        // Fractions are cut and not rounded: 12.9 is read as 12.
        QTest::newRow("epoch cut") << "{'pages':[" + p1 + "],'lastModifiedEpochMs':12.9}" << document(p1, "null", 12) << false;
        // These five lists turn empty when they hold another kind of value. The command order is
        // stricter: as text it makes the reader refuse the document.
        QTest::newRow("other lists of another kind")
            << "{'pages':[" + p1 + "],'variables':{},'commands':'x','macros':null,'buttonGroups':5,'commandFolders':true}"
            << document(p1) << false;
        // The color 4294901760 is above 2147483647, so it must not pass through a signed 32-bit
        // number on its way. The icon 12.7 is cut to 12, and null components become an empty list.
        QTest::newRow("page with navigation look")
            << "{'pages':[{'id':'p','name':'N','components':null,'navIcon':12.7,'navColor':4294901760,'navVisible':false}]}"
            << document("{'id':'p','name':'N','components':[],'canvasWidth':1920.0,'canvasHeight':1080.0,'navIcon':12,'navColor':4294901760,'navVisible':false}")
            << false;
        // A visible page is written without navVisible; the flag appears in the text only when it
        // is false.
        QTest::newRow("visible page") << "{'pages':[{'id':'p','name':'N','navVisible':true}]}" << document(page("p", "N")) << false;
    }
    void read()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(bool, logged);
        test::LogCapture log;
        const LayoutModel layout = LayoutModel::fromJson(jq(input));
        // The generated id is known only after reading, so the @ is replaced here. Rows without an
        // @ compare unchanged. Taking the first page relies on the reader never returning a
        // document without pages.
        QCOMPARE(toJsonText(layout.toJson()), q(expected.replace("@", layout.pages.first()->id)));
        QCOMPARE(log.contains("pages array was present but yielded no pages"), logged);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("newer version") << "{'version':'2.0.0'}" << "Unsupported layout version: 2.0.0";
        // The expected message holds the field name with its quotation marks, so the field must
        // really be named in the error; the bare word elsewhere in the text is not enough.
        QTest::newRow("version as number") << "{'version':1}" << "\"version\"";
        QTest::newRow("name as number") << "{'name':1}" << "\"name\"";
        QTest::newRow("canvas as text") << "{'canvasWidth':'1920'}" << "\"canvasWidth\"";
        QTest::newRow("mode as text") << "{'infiniteCanvasMode':'no'}" << "\"infiniteCanvasMode\"";
        QTest::newRow("epoch as text") << "{'lastModifiedEpochMs':'1'}" << "\"lastModifiedEpochMs\"";
        // A number has no fields, so the error names id, a field the variable needs, and not the
        // list around it. A component that is no object is reported with the name of its list
        // instead.
        QTest::newRow("variable that is no object") << "{'variables':[5]}" << "\"id\"";
        // One wrong entry refuses the whole order; the valid entry before it is not kept.
        QTest::newRow("order holding a number") << "{'commandOrder':['c:a',1]}" << "\"commandOrder\"";
        QTest::newRow("order as text") << "{'commandOrder':'c:a'}" << "\"commandOrder\"";
        QTest::newRow("folder without name") << "{'commandFolders':[{'id':'f'}]}" << "\"name\"";
        QTest::newRow("unknown component") << "{'pages':[{'id':'p','name':'n','components':[{'type':'knob'}]}]}"
                                           << "Unknown component type: knob";
        QTest::newRow("component that is no object") << "{'pages':[{'id':'p','name':'n','components':[1]}]}"
                                                     << "\"components\"";
        QTest::newRow("page without name") << "{'pages':[{'id':'p'}]}" << "\"name\"";
        QTest::newRow("page icon as text") << "{'pages':[{'id':'p','name':'n','navIcon':'home'}]}" << "\"navIcon\"";
        QTest::newRow("hidden flag as text") << "{'pages':[{'id':'p','name':'n','navVisible':'no'}]}" << "\"navVisible\"";
    }
    void refused()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        try {
            LayoutModel::fromJson(jq(input));
            // QFAIL leaves the test function here, so a document that is accepted by mistake
            // cannot pass. Only KelzoException is handled below; an exception of any other type
            // does not count as a refusal.
            QFAIL("read without an error");
        } catch (const KelzoException &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    // A document with some of everything is written back as it was read.
    void richDocumentRoundTrip()
    {
        LayoutModel layout = LayoutModel::empty();
        layout.metadata = jq("{'canvasZoom':0.5,'sessions':[{'id':'s'}]}");
        layout.infiniteCanvasMode = true;
        layout.lastModifiedEpochMs = 1700000000123;
        // Components of different classes share one list, so the reader has to pick the class
        // again from the type written for each of them.
        layout.pages.first()->components = {button("b1"), std::make_shared<TextComponent>("t1", "Hi", 1, 2, 3, 4)};
        layout.pages.append(pageWith("p2", "Two", {std::make_shared<RadioGroupComponent>("r1", QStringList{"a"}, "r1")}));
        layout.pages.last()->navVisible = false;
        // This variable is tied to page p2 and to component r1 at once, so both optional ids have
        // to survive the trip.
        layout.variables.append(variable("v1", "p2", "r1"));
        CustomCommandOptions telnet;
        telnet.connectionStrategy = ConnectionStrategy::telnetPersistent;
        layout.commands.append(LayoutCommand::custom("c1", "Power", Protocol::tcp, "PWR ON", PayloadFormat::string,
                                                     QStringLiteral("10.0.0.5"), 23, telnet));
        layout.commandFolders.append(CommandFolder{"f1", "Power"});
        // The order mixes folders and commands in one list and tells them apart by prefix: f:f1 is
        // the folder f1 and c:c1 the command c1, both added above.
        layout.commandOrder = {"f:f1", "c:c1"};
        LayoutMacro macro;
        macro.id = "m1";
        macro.name = "Start";
        layout.macros.append(macro);
        layout.addGroup(group("g1", "Row", {"b1"}));
        const QString text = toJsonText(layout.toJson());
        // The text is parsed and written a second time. Any field that the reader drops or changes
        // makes the two texts differ.
        const QString again = toJsonText(LayoutModel::fromJson(Json::parse(text.toStdString())).toJson());
        // Finds the first differing character, so that a failure prints the surroundings and not
        // two whole documents. Near the start mid() gets a negative position and shortens the
        // piece: with at = 10 it is mid(-70, 160), the first 90 characters.
        qsizetype at = 0;
        while (at < text.size() && at < again.size() && text[at] == again[at])
            ++at;
        QVERIFY2(again == text, qPrintable(text.mid(at - 80, 160) + "\n" + again.mid(at - 80, 160)));
    }

    void idsAndEpoch()
    {
        LayoutIds ids;
        // The number after the underscore comes from the LayoutIds object passed in, so two ids
        // made from one source differ even within the same millisecond.
        const QString first = generateId(ids);
        const QString second = generateId(ids);
        QVERIFY(first != second);
        QVERIFY(first.endsWith("_1"));
        QVERIFY(second.endsWith("_2"));

        // Pages made by one document's reader and its duplication share a source.
        LayoutModel layout = LayoutModel::empty();
        // The first page of the empty layout took number 1, so its copy gets 2. A counter of its
        // own for the duplication would start again at 1.
        const PagePtr copy = layout.duplicateOperationPage(*layout.pages.first());
        QVERIFY(copy->id.endsWith("_2"));

        const qint64 future = QDateTime::currentMSecsSinceEpoch() + 60000;
        // A stored epoch that lies ahead of the clock must not fall back to the current time. It
        // grows by one with each bump, so a later change always has the larger number.
        layout.lastModifiedEpochMs = future;
        layout.bumpModificationEpoch();
        QCOMPARE(layout.lastModifiedEpochMs, future + 1);
        layout.bumpModificationEpoch();
        QCOMPARE(layout.lastModifiedEpochMs, future + 2);
        layout.lastModifiedEpochMs = 5;
        // Taken before the bump, so the comparison holds whether or not the clock moves on in
        // between; equal values are fine.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        layout.bumpModificationEpoch();
        QVERIFY(layout.lastModifiedEpochMs >= before);
    }

    void groupIndex()
    {
        LayoutModel layout = LayoutModel::empty();
        layout.pages.first()->components = {button("a"), button("b"), button("c")};
        layout.addGroup(group("g1", "First", {"a", "b"}));
        layout.addGroup(group("g2", "Second", {"b"}));
        QCOMPARE(layout.getGroupByComponentId("a")->id, QStringLiteral("g1"));
        QCOMPARE(layout.getGroupByComponentId("b")->id, QStringLiteral("g2")); // the later group wins
        QVERIFY(!layout.getGroupByComponentId("c"));

        // Changes made by a caller count once the caller invalidates.
        layout.getGroupById("g1")->componentIds.append("c");
        // The look-up answers from an index built earlier. The append went straight into the
        // member list through the pointer, which the index does not notice, so c has no group
        // until the caller invalidates.
        QVERIFY(!layout.getGroupByComponentId("c"));
        layout.invalidateComponentGroupIndex();
        QCOMPARE(layout.getGroupByComponentId("c")->id, QStringLiteral("g1"));
        // Unlike the direct append, removeGroup refreshes the index itself: b falls back to g1
        // below without a call to invalidate. A second removal finds nothing and returns false.
        QVERIFY(layout.removeGroup("g2"));
        QVERIFY(!layout.removeGroup("g2"));
        QCOMPARE(layout.getGroupByComponentId("b")->id, QStringLiteral("g1"));
    }

    // A look-up of a group whose member list names a member twice changes
    // nothing; the repair step rebuilds the list and marks the document changed.
    void duplicateMembersRepairedOnlyByTheRepair()
    {
        LayoutModel layout = LayoutModel::empty();
        auto b = button("b");
        // Only b and c carry a value for the name index; a has none. The group's mapping below
        // uses the same name, and this is what the repair goes by.
        b->groupIndexValues = GroupIndexValues{{"index", 0}};
        auto c = button("c");
        c->groupIndexValues = GroupIndexValues{{"index", 1}};
        layout.pages.first()->components = {button("a"), b, c};
        // The list names a twice and leaves out c, although c carries a matching index value.
        ButtonGroup members = group("g", "Row", {"a", "b", "a"});
        members.indexMappings.append(IndexMapping::fromJson(jq("{'placeholderName':'in','indexName':'index','indexValue':0}")));
        layout.addGroup(members);
        // Set after the preparation, so only the calls below can move it. Any bump lifts 10 to the
        // current time, which makes even a single one visible.
        layout.lastModifiedEpochMs = 10;

        QCOMPARE(layout.getGroupByComponentId("a")->id, QStringLiteral("g"));
        QCOMPARE(layout.buttonGroups.first().componentIds, (QStringList{"a", "b", "a"}));
        QCOMPARE(layout.lastModifiedEpochMs, qint64(10));

        QCOMPARE(layout.repairDuplicateGroupMembers(), 1);
        // The list is rebuilt from the index values and not merely freed of the repeated entry,
        // which would have given a and b. So a drops out, having no value, and c joins.
        QCOMPARE(layout.buttonGroups.first().componentIds, (QStringList{"b", "c"}));
        QVERIFY(layout.lastModifiedEpochMs > 10);
        QVERIFY(!layout.getGroupByComponentId("a"));
        QCOMPARE(layout.getGroupByComponentId("c")->id, QStringLiteral("g"));
        const qint64 repaired = layout.lastModifiedEpochMs;
        // A sound list is left alone and the epoch with it, so repeating the repair does not mark
        // the document as changed.
        QCOMPARE(layout.repairDuplicateGroupMembers(), 0);
        QCOMPARE(layout.lastModifiedEpochMs, repaired);
    }

    void replaceContents()
    {
        LayoutModel layout = LayoutModel::empty();
        // The test keeps its own pointer, so it can still ask whether the variable was disposed
        // after the layout has let go of it.
        const auto old = variable("old");
        layout.variables.append(old);
        // This epoch is far ahead of the clock. The check for a larger value further down can
        // therefore succeed only if the layout takes over the other document's epoch and then
        // counts on from it.
        LayoutModel other = LayoutModel::fromJson(jq("{'name':'Other','lastModifiedEpochMs':99999999999999,'metadata':{'a':1},"
                                                     "'variables':[{'id':'v','name':'V','type':'string','value':'x'}],"
                                                     "'commandOrder':['c:x']}"));
        const auto kept = other.variables.first();
        // Written before the move, because other no longer holds its contents afterwards.
        const QString otherText = toJsonText(other.toJson());
        const QList<PagePtr> *pageList = &layout.pages;

        layout.replaceContentsFrom(std::move(other));
        // Disposing the emptied document must not reach the variables that have moved on. If other
        // still held them, kept would be disposed while the layout uses it.
        other.dispose(); // the document the contents came from is dropped
        QVERIFY(old->disposed());
        QVERIFY(!kept->disposed());
        QCOMPARE(layout.variables.first(), kept);
        QCOMPARE(pageList, &layout.pages);
        QCOMPARE(layout.name.value_or(""), QStringLiteral("Other"));
        QVERIFY(layout.lastModifiedEpochMs > 99999999999999);
        Json written = layout.toJson();
        // The epoch is the one field that is meant to differ after the takeover, so it is set back
        // before the whole texts are compared.
        written["lastModifiedEpochMs"] = 99999999999999;
        QCOMPARE(toJsonText(written), otherText);
        QVERIFY(!layout.getGroupByComponentId("x"));
    }

    void onePageView()
    {
        LayoutModel layout = LayoutModel::empty();
        layout.pages.append(pageWith("p2", "Two", {button("b")}));
        layout.pages.last()->canvasWidth = 800;
        // Name and canvas size come from the page (Two, 800), while variables and groups are the
        // lists of the layout itself. What is appended through the view is therefore in the layout
        // at once.
        const LayoutPageView view = LayoutModel::forPage(layout.pages.last(), layout);
        QCOMPARE(view.name(), QStringLiteral("Two"));
        QCOMPARE(view.canvasWidth(), 800.0);
        view.variables().append(variable("added"));
        QCOMPARE(idsOf(layout.variables), QStringList{"added"});
        view.buttonGroups().append(group("g", "G", {"b"}));
        // The group went straight into the list and not through addGroup, so the caller has to
        // invalidate the index here as well.
        view.invalidateComponentGroupIndex();
        QCOMPARE(layout.getGroupByComponentId("b")->id, QStringLiteral("g"));
    }

    void removePageCascade()
    {
        LayoutModel layout = LayoutModel::empty();
        layout.pages = {pageWith("p1", "One", {button("b1"), button("b2")}), pageWith("p2", "Two", {button("b3")})};
        // Four cases for the cascade: tied to the removed page, tied to component b2 on it, tied
        // to the other page, and tied to neither but used by the group whole.
        layout.variables = {variable("onPage", "p1"), variable("ofB2", std::nullopt, "b2"), variable("other", "p2"),
                            variable("shared")};
        const auto onPage = layout.variables[0];
        const auto shared = layout.variables[3];
        ButtonGroup whole = group("whole", "Whole", {"b1", "b2"});
        whole.sharedVariableId = "shared";
        layout.addGroup(whole);
        // This group reaches over both pages, so it must lose b2 and stay with b3. The group whole
        // loses all its members and goes, and elsewhere is not touched.
        layout.addGroup(group("split", "Split", {"b2", "b3"}));
        layout.addGroup(group("elsewhere", "Elsewhere", {"b3"}));
        // The look-up before the removal makes the later one meaningful: the index has already
        // answered split for b2, so a stale index would still do so.
        QCOMPARE(layout.getGroupByComponentId("b2")->id, QStringLiteral("split"));
        layout.lastModifiedEpochMs = 10;

        QVERIFY(!layout.removePage("nope"));
        QVERIFY(layout.removePage("p1"));
        QCOMPARE(pageIds(layout), QStringList{"p2"});
        // The shared variable has no page or component of its own. It goes because the group that
        // names it goes.
        QCOMPARE(idsOf(layout.variables), QStringList{"other"});
        QVERIFY(onPage->disposed() && shared->disposed());
        QCOMPARE(layout.buttonGroups.size(), 2);
        QCOMPARE(layout.buttonGroups[0].componentIds, QStringList{"b3"});
        QCOMPARE(layout.buttonGroups[1].id, QStringLiteral("elsewhere"));
        QVERIFY(!layout.getGroupByComponentId("b2"));
        QVERIFY(layout.lastModifiedEpochMs > 10);

        // The text includes the epoch, so a refused removal must not count as a change either.
        const QString before = toJsonText(layout.toJson());
        QVERIFY(!layout.removePage("p2")); // the last page stays
        QCOMPARE(toJsonText(layout.toJson()), before);
    }

    void duplicatePage()
    {
        LayoutModel layout = LayoutModel::empty();
        auto b1 = button("b1");
        b1->variableId = "v1";
        layout.pages = {pageWith("p1", "Lobby", {b1, button("b2"), std::make_shared<RadioGroupComponent>("r", QStringList{"a"}, "rv")}),
                        pageWith("p2", "Lobby copy", {button("x9")})};
        layout.pages.first()->navIcon = 0xe503;
        ButtonGroup whole = group("whole", "Row", {"b1", "b2"});
        whole.sharedVariableId = "sv";
        // No component has the id gone. The copy must keep b2 under its new id and leave the stale
        // entry out, here and in the original layouts below.
        whole.customLabelIds = {"b2", "gone"};
        whole.originalLayouts = jq("{'b2':{'x':1.0,'y':2.0,'width':3.0,'height':4.0},'gone':{'x':0.0}}");
        layout.addGroup(whole);
        // One member lies on each page, and the only stored layout belongs to x9, which is not
        // copied.
        ButtonGroup split = group("split", "Split", {"x9", "b2"});
        split.originalLayouts = jq("{'x9':{'x':5.0}}");
        layout.addGroup(split);
        layout.addGroup(group("untouched", "Other", {"x9"}));
        const QString sourceBefore = toJsonText(layout.pages.first()->toJson());
        layout.lastModifiedEpochMs = 10;

        // The page is only returned; inserting it is up to the caller. The copied groups, however,
        // are in the layout as soon as this call returns.
        const PagePtr copy = layout.duplicateOperationPage(*layout.pages.first());
        QCOMPARE(pageIds(layout), (QStringList{"p1", "p2"})); // not inserted
        QCOMPARE(copy->name, QStringLiteral("Lobby (2)"));
        QCOMPARE(copy->navIcon, std::optional<qint64>(0xe503));
        QCOMPARE(copy->components.size(), 3);
        // The copy keeps the order of the components, so the new ids can be read by position.
        const QString n1 = copy->components[0]->id, n2 = copy->components[1]->id, nr = copy->components[2]->id;
        QVERIFY(n1 != "b1" && n2 != "b2" && nr != "r" && copy->id != "p1");
        // A copied button loses its variable, so pressing it cannot change the value of the
        // original. The radio group needs a variable id and gets its own new id in place of rv.
        QVERIFY(!std::static_pointer_cast<ButtonComponent>(copy->components[0])->variableId);
        QCOMPARE(std::static_pointer_cast<RadioGroupComponent>(copy->components[2])->variableId, nr);
        QCOMPARE(toJsonText(layout.pages.first()->toJson()), sourceBefore);

        // Three groups and two copies: untouched has no member on the page and is not copied. The
        // copies stand behind the originals in the same order, at 3 and 4.
        QCOMPARE(layout.buttonGroups.size(), 5);
        const ButtonGroup &wholeCopy = layout.buttonGroups[3];
        // A group that lies wholly on the page is copied as a new group with a new name. The part
        // copy of split keeps its name and holds only the member that was copied.
        QCOMPARE(wholeCopy.name, QStringLiteral("Row copy"));
        QCOMPARE(wholeCopy.componentIds, (QStringList{n1, n2}));
        QCOMPARE(wholeCopy.customLabelIds, QStringList{n2});
        QVERIFY(!wholeCopy.sharedVariableId);
        QCOMPARE(toJsonText(*wholeCopy.originalLayouts), q("{'" + n2 + "':{'x':1.0,'y':2.0,'width':3.0,'height':4.0}}"));
        const ButtonGroup &splitCopy = layout.buttonGroups[4];
        QCOMPARE(splitCopy.name, QStringLiteral("Split"));
        QCOMPARE(splitCopy.componentIds, QStringList{n2});
        // No stored layout belonged to the copied member, so the entries are taken over unchanged.
        // In the group whole there was one for b2, and there only that entry is kept, under the
        // new id.
        QCOMPARE(toJsonText(*splitCopy.originalLayouts), q("{'x9':{'x':5.0}}"));
        QCOMPARE(layout.getGroupByComponentId(n1)->name, QStringLiteral("Row copy"));
        QVERIFY(layout.lastModifiedEpochMs > 10);
        QVERIFY(layout.variables.isEmpty());
    }

    void duplicateNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("first copy") << QStringList{"Lobby"} << "Lobby" << "Lobby copy";
        QTest::newRow("copy taken") << QStringList{"Lobby", "Lobby copy"} << "Lobby" << "Lobby (2)";
        // After the plain copy the numbers start at 2 and go up to the first free one, always on
        // the name of the source: Lobby copy, Lobby (2), Lobby (3).
        QTest::newRow("(2) taken") << QStringList{"Lobby", "Lobby copy", "Lobby (2)"} << "Lobby" << "Lobby (3)";
        QTest::newRow("names compared exactly") << QStringList{"Lobby", "lobby copy"} << "Lobby" << "Lobby copy";
        // The blanks around the name are cut before the suffix is added. If nothing is left, Page
        // takes its place, as in the next row.
        QTest::newRow("padded name") << QStringList{" Lobby "} << " Lobby " << "Lobby copy";
        QTest::newRow("blank name") << QStringList{"   "} << "   " << "Page copy";
    }
    void duplicateNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, source);
        QFETCH(QString, suggested);
        // A layout built this way starts without pages, unlike LayoutModel::empty(), so the names
        // in the row are the only ones taken.
        LayoutModel layout;
        for (const QString &name : names)
            layout.pages.append(std::make_shared<OperationPage>(name, name));
        QCOMPARE(layout.suggestDuplicatePageName(source), suggested);
    }

    void reorder_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("permutation") << QStringList{"c", "a", "b"} << QStringList{"c", "a", "b"};
        QTest::newRow("one short") << QStringList{"c", "a"} << QStringList{"a", "b", "c"};
        QTest::newRow("unknown id") << QStringList{"c", "a", "x"} << QStringList{"a", "b", "c"};
        // The count is right here and each id is known, so neither check alone would catch it: b
        // is missing, and accepting the order would lose that page.
        QTest::newRow("a page twice") << QStringList{"c", "a", "a"} << QStringList{"a", "b", "c"};
    }
    void reorder()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, result);
        LayoutModel layout;
        // An index of -1 appends, so the pages start out as a, b, c.
        for (const char *id : {"a", "b", "c"})
            layout.insertPage(-1, std::make_shared<OperationPage>(id, id));
        layout.lastModifiedEpochMs = 10;
        layout.reorderPagesById(order);
        QCOMPARE(pageIds(layout), result);
        // An order that is turned down must leave the epoch at 10. Only the permutation row has
        // result equal to order, so only there is a bump expected.
        QCOMPARE(layout.lastModifiedEpochMs > 10, result == order);
    }

    void bottomNavigation()
    {
        LayoutModel layout;
        // An index beyond the end appends as well, while 0 below puts z in front of the others.
        for (const char *id : {"a", "b", "c"})
            layout.insertPage(99, std::make_shared<OperationPage>(id, id));
        layout.insertPage(0, std::make_shared<OperationPage>("z", "z"));
        QCOMPARE(pageIds(layout), (QStringList{"z", "a", "b", "c"}));
        for (const PagePtr &p : layout.pages)
            p->navVisible = false;
        // With every page hidden, the bar still gets one entry when a page id is passed along.
        QCOMPARE(pagesForBottomNav(layout.pages, QStringLiteral("b")).size(), 1);
        layout.pages[1]->navVisible = true;
        layout.pages[3]->navVisible = true;
        const QList<PagePtr> nav = pagesForBottomNav(layout.pages, std::nullopt);
        QCOMPARE(nav.size(), 2);
        // The visible pages are a and c, so entry 1 of the bar is c, which stands at position 3 of
        // z, a, b, c. Entry and page positions differ as soon as a page before is hidden.
        QCOMPARE(operationPageIndexFromNavIndex(layout.pages, 1, nav), 3);
        // The size is the first index past the end. It gives -1 just like a negative index, so
        // callers have to check the result before using it as a page position.
        QCOMPARE(operationPageIndexFromNavIndex(layout.pages, nav.size(), nav), -1);
        QCOMPARE(operationPageIndexFromNavIndex(layout.pages, -1, nav), -1);

        // The foreground follows the background: near-black on white, white on black. The number
        // is in ARGB order, so the leading FF is full opacity.
        QCOMPARE(pageNavIconForeground(Qt::white).rgba(), 0xFF212121u);
        QCOMPARE(pageNavIconForeground(Qt::black), QColor(Qt::white));
        QCOMPARE(pageNavIconData(std::nullopt).name, QStringLiteral("route"));
        // A number without a known icon falls back to the same icon as no number at all.
        QCOMPARE(pageNavIconData(1).name, QStringLiteral("route"));
        QCOMPARE(pageNavIconData(0xe503).name, QStringLiteral("radio_button_checked"));
    }
};

// QColor works without a GUI application, so the color checks above do not call for more than
// this.
QTEST_GUILESS_MAIN(TestLayoutDocument)
#include "tst_layout_document.moc"
