/*
 * Pins down how kit JSON is read: which odd input is refused, which falls back to a default and
 * which is converted. Most tests parse a literal document through a fromJson() and compare single
 * members, with table rows where one rule has several spellings. The rules differ from member to
 * member, for instance in whether case and blanks matter, so a change to a shared reading helper
 * can break one member while it suits another. The membership record is also written back to JSON,
 * which fixes its key order and the omission of an unset version.
 */
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_errors.h"
#include "core/layout/kits/layout_kit_index_entry.h"
#include "core/layout/kits/layout_kit_membership.h"
#include "core/layout/model/layout_errors.h"
#include "layout_kit_test_data.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::kitFrom;
using kelzo::test::kitJsonPatched;

class TestLayoutKitFormat : public QObject
{
    Q_OBJECT

private slots:
    // In the first row the commands member is malformed too, yet the expected error is about the
    // version, so the version has to be checked before anything else is read.
    void versionIsCheckedFirst_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("message"); // empty: read as version 1
        QTest::newRow("missing") << R"({"commands": "x"})" << "Unsupported kelzoLayoutKit version: -1 (expected 1)";
        // A null version is reported as -1, the same as a missing one, so the message cannot be
        // told from that of a document which really says -1.
        QTest::newRow("null") << R"({"kelzoLayoutKit": null})" << "Unsupported kelzoLayoutKit version: -1 (expected 1)";
        QTest::newRow("two") << R"({"kelzoLayoutKit": 2})" << "Unsupported kelzoLayoutKit version: 2 (expected 1)";
        QTest::newRow("minus one") << R"({"kelzoLayoutKit": -1})" << "Unsupported kelzoLayoutKit version: -1 (expected 1)";
        // The fraction is cut off and not rounded: 1.9 becomes 1 and passes, where rounding would
        // make it 2 and refuse the kit.
        QTest::newRow("1.9 is 1") << R"({"kelzoLayoutKit": 1.9})" << "";
        QTest::newRow("1.7 is 1") << R"({"kelzoLayoutKit": 1.7})" << "";
    }
    void versionIsCheckedFirst()
    {
        QFETCH(QString, document);
        QFETCH(QString, message);
        const Json json = Json::parse(document.toStdString());
        if (message.isEmpty()) {
            QCOMPARE(LayoutKitDefinition::fromJson(json).version, 1);
            return;
        }
        // The message itself is compared, which needs a catch block. QFAIL returns from the
        // function when nothing was thrown, and an exception of another type is not caught and
        // fails the test as well.
        try {
            LayoutKitDefinition::fromJson(json);
            QFAIL("no error");
        } catch (const LayoutKitValidationException &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Number members are strict: text, flags, arrays and objects raise LayoutTypeError and are not
    // replaced by a default. An unsupported version number is a different case and raises
    // LayoutKitValidationException.
    void numberMembersRefuseOtherTypes_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("version as text") << R"({"kelzoLayoutKit": "1"})";
        QTest::newRow("telnet port as text") << R"({"kelzoLayoutKit": 1, "commandDefaults": {"telnet": {"port": "23"}}})";
        QTest::newRow("udp port as flag") << R"({"kelzoLayoutKit": 1, "commandDefaults": {"udp": {"port": true}}})";
        QTest::newRow("grid columns as array") << R"({"kelzoLayoutKit": 1, "slices": [{"grid": {"columns": [4]}}]})";
        QTest::newRow("origin as object") << R"({"kelzoLayoutKit": 1, "slices": [{"origin": {"x": {}}}]})";
    }
    void numberMembersRefuseOtherTypes()
    {
        QFETCH(QString, document);
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, LayoutKitDefinition::fromJson(Json::parse(document.toStdString())));
    }

    void folderName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "" << "Imported kit";
        // The name is trimmed before it is tested for emptiness, so three blanks end in the
        // default just like a missing name.
        QTest::newRow("blanks only") << R"({"name": "   "})" << "Imported kit";
        QTest::newRow("null name") << R"({"name": null})" << "Imported kit";
        QTest::newRow("not an object") << R"("Lights")" << "Imported kit";
        QTest::newRow("trimmed") << R"({"name": "  Lights  "})" << "Lights";
    }
    void folderName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        Json kit = test::validKitJson();
        // An empty cell adds no folder member at all, which is not the same as adding a null or an
        // empty object.
        if (!folder.isEmpty())
            kit["folder"] = Json::parse(folder.toStdString());
        QCOMPARE(LayoutKitDefinition::fromJson(kit).folderName, expected);
    }

    void supportedImports()
    {
        // Leaving supportedImports out and giving it empty mean different things. Left out, the
        // minimal import is enabled; as an empty object it enables none, though the default mode
        // still reads as minimal.
        const LayoutKitDefinition missing = LayoutKitDefinition::fromJson(test::validKitJson());
        QVERIFY(missing.supportedImports.minimal.enabled);
        QVERIFY(!missing.supportedImports.full.enabled);
        QVERIFY(!missing.supportedImports.custom.enabled);
        QCOMPARE(missing.supportedImports.defaultMode, LayoutKitImportMode::minimal);

        const LayoutKitDefinition empty = LayoutKitDefinition::fromJson(kitJsonPatched(R"({"supportedImports": {}})"));
        QVERIFY(!empty.supportedImports.minimal.enabled);
        QVERIFY(!empty.supportedImports.full.enabled);
        QCOMPARE(empty.supportedImports.defaultMode, LayoutKitImportMode::minimal);

        // Once modes is given, a mode must be an object with enabled set to count: minimal is
        // absent and "custom": "on" is no object, so both are off. The default mode is read
        // independently and may name a mode that is not enabled, as custom does here.
        const LayoutKitDefinition modes = LayoutKitDefinition::fromJson(kitJsonPatched(R"({"supportedImports": { "default": "custom", "notes": "n", "modes": {"full": {"enabled": true, "sliceIds": ["s1"], "allowGridOverrides": true}, "custom": "on"}}})"));
        QVERIFY(!modes.supportedImports.minimal.enabled);
        QVERIFY(modes.supportedImports.full.enabled);
        QCOMPARE(modes.supportedImports.full.sliceIds, QStringList{"s1"});
        QVERIFY(modes.supportedImports.full.allowGridOverrides);
        QVERIFY(!modes.supportedImports.custom.enabled);
        QCOMPARE(modes.supportedImports.defaultMode, LayoutKitImportMode::custom);
        QCOMPARE(modes.supportedImports.notes, QString("n"));

        const auto defaultOf = [](const char *word) {
            Json kit = test::validKitJson();
            kit["supportedImports"] = {{"default", word}};
            return LayoutKitDefinition::fromJson(kit).supportedImports.defaultMode;
        };
        // The mode word is matched with its case, so "Full" is unknown and falls back to minimal.
        QCOMPARE(defaultOf("Full"), LayoutKitImportMode::minimal);
        QCOMPARE(defaultOf("full"), LayoutKitImportMode::full);
    }

    void commandTemplate()
    {
        const LayoutKitDefinition kit = kitFrom(R"({"kelzoLayoutKit": 1, "commands": [ "skipped", 7, {"id": "a", "name": "A", "full": true, "layoutCommand": {"port": 1}}, {"id": "b", "full": null, "layoutCommand": {"port": 2}, "method": "POST"}, {"id": "c", "full": {"port": 3}, "layoutCommand": {"port": 4}, "method": " post"}, {"id": 5, "name": null, "kind": null, "hex": 41, "method": "get"}]})");
        // Entries that are not objects are dropped, so six array elements leave four commands and
        // the third element becomes index 0.
        QCOMPARE(kit.commands.size(), 4);
        QCOMPARE(kit.commands[0].id, QString("a"));
        // A "full" that is not null takes precedence even when it is unusable: true hides the
        // layoutCommand beside it and leaves no override.
        QVERIFY(!kit.commands[0].layoutCommand);
        // A null "full" counts as absent, so the layoutCommand next to it is used.
        QCOMPARE(kit.commands[1].layoutCommand, Json::parse(R"({"port": 2})"));
        QCOMPARE(kit.commands[1].method, HttpMethod::post);
        QCOMPARE(kit.commands[1].name, QString());
        QCOMPARE(kit.commands[2].layoutCommand, Json::parse(R"({"port": 3})"));
        // Case is ignored in a method but blanks are not: "POST" is read as post, while " post" is
        // unknown and becomes get.
        QCOMPARE(kit.commands[2].method, HttpMethod::get);
        // Scalars are turned into text, so the numbers 5 and 41 become "5" and "41". A null name
        // becomes the word "null", whereas a missing name is empty and a null kind is unset.
        QCOMPARE(kit.commands[3].id, QString("5"));
        QCOMPARE(kit.commands[3].name, QString("null"));
        QVERIFY(!kit.commands[3].kind);
        QCOMPARE(kit.commands[3].hex, QString("41"));
        QCOMPARE(kit.commands[3].method, HttpMethod::get);
        // No method at all stays unset, which is distinct from the get that an unknown word
        // yields.
        QVERIFY(!kit.commands[0].method);
    }

    void commandDefaults_data()
    {
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<QString>("strategy"); // empty: none
        QTest::addColumn<QString>("frame");    // empty: none
        QTest::addColumn<QString>("readyPattern");
        // Strategy words are trimmed and compared without case. A word that names no telnet
        // strategy, such as "tcp" below, leaves the default unset and raises no error.
        QTest::newRow("one-shot with blanks") << R"({"telnet": {"connectionStrategy": "  One-Shot "}})" << "telnetOneshot" << "" << "";
        QTest::newRow("persistent") << R"({"telnet": {"connectionStrategy": "telnetPersistent"}})" << "telnetPersistent" << "" << "";
        QTest::newRow("tcp is none") << R"({"telnet": {"connectionStrategy": "tcp"}})" << "" << "" << "";
        // The word "none", in whatever case, and the empty string both mean that no frame is set.
        QTest::newRow("frame NONE") << R"({"udp": {"frame": "NONE"}})" << "" << "" << "";
        QTest::newRow("frame empty") << R"({"udp": {"frame": ""}})" << "" << "" << "";
        QTest::newRow("udpFrame Zuze") << R"({"udp": {"udpFrame": "Zuze"}})" << "" << "zuze" << "";
        // When both spellings are present, "frame" is used and "udpFrame" is not looked at.
        QTest::newRow("frame wins") << R"({"udp": {"frame": "zuze", "udpFrame": "x"}})" << "" << "zuze" << "";
        QTest::newRow("expectedIndicator wins") << R"({"telnet": {"expectedIndicator": ">", "readyPattern": "#"}})" << "" << "" << ">";
        // A null expectedIndicator does not block the other spelling, so readyPattern is used.
        QTest::newRow("readyPattern") << R"({"telnet": {"expectedIndicator": null, "readyPattern": "#"}})" << "" << "" << "#";
        // A section of the wrong type is ignored as a whole, in contrast to a port of the wrong
        // type inside a proper section, which raises an error.
        QTest::newRow("telnet not an object") << R"({"telnet": "x", "udp": []})" << "" << "" << "";
    }
    void commandDefaults()
    {
        QFETCH(QString, defaults);
        QFETCH(QString, strategy);
        QFETCH(QString, frame);
        QFETCH(QString, readyPattern);
        const LayoutKitCommandDefaults read = LayoutKitCommandDefaults::fromJson(Json::parse(defaults.toStdString()));
        // The table holds plain strings, so an unset strategy is turned into an empty one before
        // the comparison.
        QCOMPARE(read.telnetConnectionStrategy ? connectionStrategyName(*read.telnetConnectionStrategy) : QString(), strategy);
        QCOMPARE(read.udpFrame.value_or(QString()), frame);
        QCOMPARE(read.telnetReadyPattern.value_or(QString()), readyPattern);
    }

    void appendFlagsTakeOnlyTrue()
    {
        const LayoutKitCommandDefaults read = LayoutKitCommandDefaults::fromJson(
            Json::parse(R"({"telnet": {"appendCrlf": "true", "port": 23.8}, "udp": {"appendCrlf": true}})"));
        // The text "true" is not the flag true and leaves appending off, while the port 23.8 is
        // accepted and cut to 23.
        QVERIFY(!read.telnetAppendCrlf);
        QVERIFY(read.udpAppendCrlf);
        QCOMPARE(read.telnetPort, 23);
    }

    void slice()
    {
        const LayoutKitDefinition kit = kitFrom(R"({"kelzoLayoutKit": 1, "slices": [{"id": "s", "commandIds": [null, "on", 3], "cell": "Toggle", "grid": {"columns": 4}, "stateLabels": ["Off", "On"], "labelIndexStartAtOne": 1, "skipStyle": true, "indexMappings": [{"placeholderName": "p", "indexName": "i", "indexValue": 0}, "x"], "groupCustomValueMappings": {"a": 1}}, {"cell": " toggle ", "grid": "big", "origin": {"y": 5}}], "packs": [{"id": "p", "commandIds": [null, "a"], "defaultIn": ["Full", "MINIMAL"]}]})");
        const LayoutKitSlice &first = kit.slices[0];
        // A null id keeps its place as an empty entry, so the ids after it do not move up. Packs
        // treat the same input differently and store the word "null".
        QCOMPARE(first.commandIds, (QList<std::optional<QString>>{std::nullopt, QString("on"), QString("3")}));
        QCOMPARE(first.cell, LayoutKitCellType::button);
        QCOMPARE(first.grid.columns, 4);
        // A grid that names just its columns keeps the default for each other member: no row
        // count, cells of 100 by 50 and gaps of 10.
        QVERIFY(!first.grid.rows);
        QCOMPARE(first.grid.width, 100.0);
        QCOMPARE(first.grid.height, 50.0);
        QCOMPARE(first.grid.hGap, 10.0);
        QCOMPARE(first.grid.vGap, 10.0);
        QVERIFY(!first.origin);
        // The number 1 is not accepted for a flag, so the labels do not start at one.
        QVERIFY(!first.labelIndexStartAtOne);
        QVERIFY(first.skipStyle);
        // The second element is the text "x" and is left out, so one mapping remains.
        QCOMPARE(first.indexMappings.size(), 1);
        QCOMPARE(first.groupCustomValueMappings, Json::parse(R"({"a": 1})"));
        QVERIFY(!first.dropdownOptions);
        const LayoutKitSlice &second = kit.slices[1];
        QCOMPARE(second.id, QString());
        QCOMPARE(second.cell, LayoutKitCellType::toggle);
        // A grid that is not an object is replaced by the default grid and raises no error.
        QCOMPARE(second.grid, LayoutKitGridSpec());
        // An origin with one coordinate is still an origin; the missing x is taken as 0.
        QCOMPARE(second.origin, (LayoutKitOrigin{0, 5}));
        QCOMPARE(kit.packs[0].commandIds, (QStringList{"null", "a"}));
        // These mode words are stored in lower case, although the default mode of supportedImports
        // is matched with its case.
        QCOMPARE(kit.packs[0].defaultIn, (QStringList{"full", "minimal"}));
        // A pack without a title shows its id.
        QCOMPARE(kit.packs[0].title, QString("p"));
    }

    void cellWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<LayoutKitCellType>("cell");
        QTest::newRow("toggle") << "toggle" << LayoutKitCellType::toggle;
        // Blanks around the word are removed but its case has to match, so "Toggle" is as unknown
        // as "slider" and both become a button.
        QTest::newRow("Toggle") << "Toggle" << LayoutKitCellType::button;
        QTest::newRow("blanks") << "  dropdownWithLabel " << LayoutKitCellType::dropdownWithLabel;
        QTest::newRow("dropdown") << "dropdown" << LayoutKitCellType::dropdown;
        QTest::newRow("other") << "slider" << LayoutKitCellType::button;
    }
    void cellWords()
    {
        QFETCH(QString, word);
        QFETCH(LayoutKitCellType, cell);
        QCOMPARE(parseLayoutKitCellType(word), cell);
    }

    void insertionDefaults()
    {
        // Null has to stay apart from an unknown word: null means that no default cell is set,
        // while the unknown "x" below is read as a button.
        QVERIFY(!LayoutKitInsertionDefaults::fromJson(Json::parse(R"({"defaultCell": null})")).defaultCell);
        QCOMPARE(LayoutKitInsertionDefaults::fromJson(Json::parse(R"({"defaultCell": "toggle"})")).defaultCell,
                 LayoutKitCellType::toggle);
        QCOMPARE(LayoutKitInsertionDefaults::fromJson(Json::parse(R"({"defaultCell": "x"})")).defaultCell,
                 LayoutKitCellType::button);
    }

    // Texts are compared to fix the key order. An unset kitVersion leaves no key behind, and once
    // set it is written between kitId and asset. Reading back must give an equal record in both
    // states.
    void membershipRoundTrip()
    {
        LayoutKitMembership membership{"k", std::nullopt, "local://k", {"a", "b"}, {"p"}};
        QCOMPARE(toJsonText(membership.toJson()),
                 QString("{\"kitId\":\"k\",\"asset\":\"local://k\",\"selectedTemplateIds\":[\"a\",\"b\"],\"selectedPackIds\":[\"p\"]}"));
        QCOMPARE(LayoutKitMembership::fromJson(membership.toJson()), membership);
        membership.kitVersion = 3;
        QCOMPARE(toJsonText(membership.toJson()),
                 QString("{\"kitId\":\"k\",\"kitVersion\":3,\"asset\":\"local://k\",\"selectedTemplateIds\":[\"a\",\"b\"],\"selectedPackIds\":[\"p\"]}"));
        QCOMPARE(LayoutKitMembership::fromJson(membership.toJson()), membership);
        // An empty object is valid and gives the default record, but a version of the wrong type
        // still raises an error.
        QCOMPARE(LayoutKitMembership::fromJson(Json::object()), LayoutKitMembership());
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, LayoutKitMembership::fromJson(Json::parse(R"({"kitVersion": "1"})")));
    }

    void indexRow()
    {
        const LayoutKitIndexEntry row = LayoutKitIndexEntry::fromJson(Json::parse(
            R"({"id": "x", "title": "X", "asset": "a.json", "tags": ["t"], "vendor": "V", "commandCount": 12.5, "source": null, "fullCommandCount": 3})"));
        QCOMPARE(row.id, QString("x"));
        QCOMPARE(row.tags, QStringList{"t"});
        QCOMPARE(row.vendor, QString("V"));
        // Counts follow the same rule as other numbers: 12.5 is cut to 12, and text such as "2"
        // raises LayoutTypeError. A null source and a missing count are both unset.
        QCOMPARE(row.commandCount, 12);
        QVERIFY(!row.source);
        QVERIFY(!row.sliceCount);
        QCOMPARE(row.fullCommandCount, 3);
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, LayoutKitIndexEntry::fromJson(Json::parse(R"({"sliceCount": "2"})")));
    }
};

QTEST_GUILESS_MAIN(TestLayoutKitFormat)
#include "tst_layout_kit_format.moc"
