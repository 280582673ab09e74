// Button groups and their index mappings: JSON with the lenient names and the
// refusals, the member-list repair, the execution target and the copies.
#include "core/layout/model/button_group.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/toggle_button_component.h"
#include "platform/kelzo_exception.h"
#include "support/quoted_json.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::jq;
using kelzo::test::q;

namespace {

// The shared start of each group text, with the two members a and b. Texts here use single quotes
// to stay legible in C++; jq gives the parsed JSON and q the text to compare with.
const QString head = QStringLiteral("'id':'g','name':'Row','componentIds':['a','b']");
// One index mapping in the form the writer gives it, unset values spelled out as null. %1 takes
// the operation type, so a row can show which name was read.
const QString mapping = QStringLiteral(
    "{'placeholderName':'in','indexName':'index','indexValue':0,'operationType':'%1','lookupVariableId':null,'offset':null,'multiplier':null,'expression':null,'listValues':null}");

// A group as written: `childType` and template, then `middle`, then the transport keys.
QString writtenGroup(const QString &middle, const QString &tail = "'protocol':'tcp','connectionStrategy':null,'httpMethod':null,'target':null,'port':null")
{
    // The round trip compares text, so the order of the keys counts as much as their values. Unset
    // keys appear here as null, empty or their default, while optionsDisplayLabels, appendCrlf and
    // udpFrame are missing because the writer leaves them out when unset.
    return "{" + head + ",'childType':'button','commandTemplate':'x','indexMappings':[],'labelIndexMappings':[],"
           "'sharedCommandId':null,'sharedMacroId':null,'sharedVariableId':null,'sharedVariableShowSelected':true,"
           "'gridColumns':null,'originalLayouts':null,'customValueMappings':{},'labelTemplate':'','customLabelIds':[],"
           "'optionsList':null" + middle + "," + tail + "}";
}

QString storedGroup(const QString &rest)
{
    // The shortest group that reads: the head and a template. The comma is added only when
    // something follows, since a trailing one would not parse.
    return "{" + head + ",'commandTemplate':'x'" + (rest.isEmpty() ? QString() : "," + rest) + "}";
}

// Position 1, 2 and size 30 by 40 are fixed here and come back as the stored layout in
// copiesAndLayouts. Index values and command id are what the rebuilding of the member list looks
// at.
std::shared_ptr<ButtonComponent> button(const QString &id, std::optional<GroupIndexValues> index,
                                        std::optional<QString> commandId = std::nullopt)
{
    auto b = std::make_shared<ButtonComponent>(id, QStringLiteral("B"), 1, 2, 30, 40);
    b->groupIndexValues = std::move(index);
    b->commandId = std::move(commandId);
    return b;
}

} // namespace

class TestButtonGroups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: the input itself
        // Shows the defaults: child type button, protocol tcp and sharedVariableShowSelected true,
        // though the input names none of them.
        QTest::newRow("unset values") << storedGroup("") << writtenGroup("");
        QTest::newRow("protocol in capitals, child type in mixed case")
            << storedGroup("'protocol':'HTTP','childType':'DropDown'")
            << writtenGroup("", "'protocol':'http','connectionStrategy':null,'httpMethod':null,'target':null,'port':null");
        QTest::newRow("earlier strategy name")
            << storedGroup("'connectionStrategy':'httpWithCookies','httpMethod':'POST'")
            << writtenGroup("", "'protocol':'tcp','connectionStrategy':'httpManaged','httpMethod':'post','target':null,'port':null");
        // A name that is text but unknown is not an error: the protocol becomes tcp, strategy and
        // method become null. A value of the wrong JSON type is refused instead, as the rows of
        // refused_data show.
        QTest::newRow("unknown names fall back")
            << storedGroup("'protocol':'ftp','connectionStrategy':'carrier','httpMethod':'FETCH'") << writtenGroup("");
        QTest::newRow("frame name trimmed and lower-cased")
            << storedGroup("'udpFrame':' ZUZE '")
            << writtenGroup("", "'protocol':'tcp','connectionStrategy':null,'httpMethod':null,'target':null,'port':null,'udpFrame':'zuze'");
        // "None" in any of its spellings means no frame, so the key is left out, not written as
        // null.
        QTest::newRow("frame none") << storedGroup("'udpFrame':'None'") << writtenGroup("");
        // A real port loses its fraction, 23.9 giving 23. This leniency is the port's own: a real
        // gridColumns or indexValue is refused.
        QTest::newRow("port cut") << storedGroup("'port':23.9")
                                  << writtenGroup("", "'protocol':'tcp','connectionStrategy':null,'httpMethod':null,'target':null,'port':23");
        // Entry a is the number 5 and is dropped, b stays. Its whole numbers come back as reals, 1
        // as 1.0, and the width and height it lacks are not filled in.
        QTest::newRow("layouts that are no objects skipped")
            << storedGroup("'originalLayouts':{'a':5,'b':{'x':1,'y':2}}")
            << writtenGroup("").replace("'originalLayouts':null", "'originalLayouts':{'b':{'x':1.0,'y':2.0}}");
        // Each element becomes text, so null turns into the word "null" and 2 into "2". The
        // display labels are no list and are dropped without an error.
        QTest::newRow("option lists as text forms")
            << storedGroup("'optionsList':['a',null,2],'optionsDisplayLabels':'x'")
            << writtenGroup("").replace("'optionsList':null", "'optionsList':['a','null','2']");
        // Four spellings in one list: " Multiplier " and "MULTIPLY" both give multiply,
        // "listlookup" gets its capital back, and the unknown "spin" falls back to direct. The
        // short input mappings also gain their null keys.
        QTest::newRow("operation type names")
            << storedGroup("'indexMappings':[{'placeholderName':'in','indexName':'index','indexValue':0,'operationType':' Multiplier '},"
                      "{'placeholderName':'in','indexName':'index','indexValue':0,'operationType':'MULTIPLY'},"
                      "{'placeholderName':'in','indexName':'index','indexValue':0,'operationType':'listlookup'},"
                      "{'placeholderName':'in','indexName':'index','indexValue':0,'operationType':'spin'}]")
            << writtenGroup("").replace("'indexMappings':[]", "'indexMappings':[" + mapping.arg("multiply") + "," + mapping.arg("multiply")
                                                             + "," + mapping.arg("listLookup") + "," + mapping.arg("direct") + "]");
        // The input is already in the written form, key order included, so the empty expected
        // column makes it its own expectation. A key lost or moved by the reader or the writer
        // shows up here.
        QTest::newRow("every value")
            << "{" + head + ",'childType':'dropdownWithLabel','commandTemplate':'ROUTE {{in}} {{out}}','indexMappings':[{'placeholderName':'in','indexName':'rowIndex','indexValue':2,'operationType':'lookup','lookupVariableId':'list','offset':1.0,'multiplier':2.5,'expression':'index+1','listValues':'a|b'}],"
               "'labelIndexMappings':[" + mapping.arg("offset") + "],'sharedCommandId':'c','sharedMacroId':'m','sharedVariableId':'v','sharedVariableShowSelected':false,"
               "'gridColumns':4,'originalLayouts':{'a':{'x':1.0,'y':2.0,'width':3.0,'height':4.0}},'customValueMappings':{'z':[1]},'labelTemplate':'In {{in}}','customLabelIds':['b'],"
               "'optionsList':['1','2'],'optionsDisplayLabels':['One','Two'],'protocol':'udp','connectionStrategy':'tcpOneshot','httpMethod':'get','target':'10.0.0.1','port':5000,'appendCrlf':false,'udpFrame':'zuze'}"
            << QString();
    }
    void roundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString once = toJsonText(ButtonGroup::fromJson(jq(input)).toJson());
        QCOMPARE(once, q(expected.isEmpty() ? input : expected));
        // Reading the written text again must change nothing: defaults and corrected names settle
        // in the first pass.
        QCOMPARE(toJsonText(ButtonGroup::fromJson(Json::parse(once.toStdString())).toJson()), once);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("input");
        // The message has to name the key at fault, so that a reader of the error can find the
        // place in the file.
        QTest::addColumn<QString>("key");
        QTest::newRow("no template") << "{" + head + "}" << "commandTemplate";
        QTest::newRow("member not text") << "{'id':'g','name':'n','componentIds':['a',1],'commandTemplate':''}" << "componentIds";
        QTest::newRow("port as text") << storedGroup("'port':'23'") << "port";
        QTest::newRow("columns as real") << storedGroup("'gridColumns':2.5") << "gridColumns";
        QTest::newRow("mappings as object") << storedGroup("'indexMappings':{}") << "indexMappings";
        QTest::newRow("mapping that is no object") << storedGroup("'labelIndexMappings':[1]") << "labelIndexMappings";
        // 1.0 is a whole number and is still refused: an index value has to be written as an
        // integer.
        QTest::newRow("real index value") << storedGroup("'indexMappings':[{'placeholderName':'a','indexName':'i','indexValue':1.0}]") << "indexValue";
        QTest::newRow("offset as text") << storedGroup("'indexMappings':[{'placeholderName':'a','indexName':'i','indexValue':1,'offset':'2'}]") << "offset";
        // Stricter than for a layout that is no object at all, which is skipped: once the entry is
        // an object, its values must be numbers.
        QTest::newRow("layout value as text") << storedGroup("'originalLayouts':{'a':{'x':'1'}}") << "originalLayouts";
        QTest::newRow("mappings as list") << storedGroup("'customValueMappings':[]") << "customValueMappings";
        QTest::newRow("child type as number") << storedGroup("'childType':1") << "childType";
        QTest::newRow("flag as text") << storedGroup("'appendCrlf':'true'") << "appendCrlf";
        QTest::newRow("label ids holding a number") << storedGroup("'customLabelIds':[1]") << "customLabelIds";
    }
    void refused()
    {
        QFETCH(QString, input);
        QFETCH(QString, key);
        try {
            ButtonGroup::fromJson(jq(input));
            // QFAIL marks the failure and leaves the test when fromJson returns normally, so a
            // silently accepted input cannot pass.
            QFAIL("read without an error");
        } catch (const KelzoException &error) {
            QVERIFY2(error.message().contains(key), qPrintable(error.message()));
        }
    }

    void memberListRebuilt()
    {
        // The group asks for two things: index values under the name "index", from its mapping,
        // and the shared command "route". The page below has one component for each way to miss
        // them.
        ButtonGroup group = ButtonGroup::fromJson(jq(storedGroup("'indexMappings':[" + mapping.arg("direct") + "],'sharedCommandId':'route'")));
        group.componentIds = {"a", "b", "a"};
        QVERIFY(group.hasDuplicateComponentIds());
        const QList<ComponentPtr> page = {
            button("a", std::nullopt, "route"),                       // no index values
            button("c", GroupIndexValues{{"index", 1}}, "route"),
            button("b", GroupIndexValues{{"index", 0}}, "route"),
            button("d", GroupIndexValues{{"index", 2}}, "other"),    // another command
            button("e", GroupIndexValues{{"row", 0}}, "route"),      // another index name
            std::make_shared<DropdownComponent>("f", QStringList{"x"}),
        };
        QVERIFY(group.rebuildComponentIds(page));
        // Only c and b meet both conditions. They keep the order of the page, c before b, although
        // b has the lower index value 0. The old members play no part, so a is gone.
        QCOMPARE(group.componentIds, (QStringList{"c", "b"}));

        // Nothing qualifies: the stored layouts keep their members.
        group.componentIds = {"a", "b", "a", "z"};
        // The button y does not qualify. The old list a, b, a, z is then cut to ids with a stored
        // layout, each once: z has none and the second a is a repeat.
        group.originalLayouts = jq("{'a':{},'b':{}}");
        QVERIFY(group.rebuildComponentIds({button("y", std::nullopt)}));
        QCOMPARE(group.componentIds, (QStringList{"a", "b"}));
        group.originalLayouts.reset();
        group.componentIds = {"a", "a"};
        // With no match and no stored layouts there is nothing to rebuild from. The call returns
        // false and leaves the list as it was, its repeat included, rather than emptying the
        // group.
        QVERIFY(!group.rebuildComponentIds({}));
        QCOMPARE(group.componentIds, (QStringList{"a", "a"}));
    }

    void toggleMembersFoundByTheirCommands()
    {
        ButtonGroup group = ButtonGroup::fromJson(jq(storedGroup("'childType':'toggleButton','sharedCommandId':'pulse'")));
        // A toggle has several commands, some possibly absent. The shared command in second place
        // is enough for t1, while t2 has only another one. The group has no mappings here, so
        // missing index values do not rule t1 out.
        auto on = std::make_shared<ToggleButtonComponent>("t1", QStringList{"a", "b"}, QStringList{"0", "1"},
                                                          OptionalTexts{std::nullopt, QStringLiteral("pulse")});
        auto off = std::make_shared<ToggleButtonComponent>("t2", QStringList{"a"}, QStringList{"0"},
                                                           OptionalTexts{QStringLiteral("other")});
        QVERIFY(group.rebuildComponentIds({off, on}));
        QCOMPARE(group.componentIds, QStringList{"t1"});
    }

    void executionTarget_data()
    {
        QTest::addColumn<std::optional<QString>>("command");
        QTest::addColumn<std::optional<QString>>("group");
        QTest::addColumn<QString>("target");
        QTest::newRow("command target") << std::optional<QString>("10.0.0.1") << std::optional<QString>("10.0.0.2") << "10.0.0.1";
        // An empty command target counts as unset and gives way to the group's.
        QTest::newRow("empty command target") << std::optional<QString>("") << std::optional<QString>("10.0.0.2") << "10.0.0.2";
        // An empty group target is different: it is a value and is returned as it is. The third
        // argument is used only when the group has no target at all, as in the next row.
        QTest::newRow("empty group target") << std::optional<QString>() << std::optional<QString>("") << "";
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << "192.168.0.9";
    }
    void executionTarget()
    {
        QFETCH(std::optional<QString>, command);
        QFETCH(std::optional<QString>, group);
        QFETCH(QString, target);
        QCOMPARE(resolveGroupExecutionTarget(command, group, QStringLiteral("192.168.0.9")), target);
    }

    void copiesAndLayouts()
    {
        ButtonGroup group = ButtonGroup::fromJson(jq(storedGroup("'sharedVariableId':'v','appendCrlf':true,'udpFrame':'zuze'")));
        ButtonGroup::Changes changes;
        // Value and clear flag are set together on purpose: the flag wins, so the copy has no
        // variable id and "w" is lost. Fields named by neither, such as the UDP frame, carry over,
        // and the source group keeps its "v".
        changes.sharedVariableId = QStringLiteral("w");
        changes.clearSharedVariableId = true;
        changes.clearAppendCrlf = true;
        changes.name = QStringLiteral("Renamed");
        const ButtonGroup copy = group.copyWith(changes);
        QVERIFY(!copy.sharedVariableId && !copy.appendCrlf);
        QCOMPARE(copy.udpFrame.value_or(""), QStringLiteral("zuze"));
        QCOMPARE(copy.name, QStringLiteral("Renamed"));
        QCOMPARE(group.sharedVariableId.value_or(""), QStringLiteral("v"));

        group.originalLayouts = jq("{'old':{'x':0.0}}");
        // The map is replaced, not added to: "old" disappears. "stranger" is not a member and gets
        // no entry, nor does member a, which is not among the components passed.
        group.storeOriginalLayouts({button("b", std::nullopt), button("stranger", std::nullopt)});
        QCOMPARE(toJsonText(*group.originalLayouts), q("{'b':{'x':1.0,'y':2.0,'width':30.0,'height':40.0}}"));

        const IndexMapping template_ = IndexMapping::fromJson(jq(mapping.arg("offset").replace("'indexValue':0", "'indexValue':7")));
        // 0 is a real index value, not a sign for "unchanged": it replaces the 7 while the
        // operation type is kept.
        QCOMPARE(template_.copyWith(0).indexValue, qint64(0));
        QCOMPARE(template_.copyWith(0).operationType, IndexOperationType::offset);
        // The parser itself reports an empty name as no type. The fallback to direct, seen for
        // "spin" in the round trip, belongs to reading a whole mapping.
        QVERIFY(!IndexMapping::tryParseIndexOperationType(Json("")));
    }
};

QTEST_GUILESS_MAIN(TestButtonGroups)
#include "tst_button_groups.moc"
