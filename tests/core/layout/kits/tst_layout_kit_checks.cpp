/*
 * Reads kits from JSON and checks their validation, the renaming of repeated command ids, and the
 * slices, seed ids and selection buckets derived from them. A kit starts from shared test JSON,
 * changed by kitJsonPatched or kitKitOfTemplates, so a test spells out just the part it is about.
 * LayoutKitDefinition::fromJson lets faulty kits through; the faults come out as a
 * LayoutKitValidationException when validateOrThrow or slicesForMode runs. The messages are
 * compared word for word, so changing a text means changing it here too.
 */
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_errors.h"
#include "layout_kit_test_data.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::kitJsonPatched;

namespace {

// Returns the message of the first rule that fails, or an empty string when the kit passes.
// Another type of exception is not caught and fails the test.
QString kitCheckFailure(const Json &kit)
{
    try {
        LayoutKitDefinition::fromJson(kit).validateOrThrow();
    } catch (const LayoutKitValidationException &e) {
        return e.message();
    }
    return QString();
}

QStringList kitSliceIdsOf(const QList<LayoutKitSlice> &slices)
{
    QStringList ids;
    for (const LayoutKitSlice &slice : slices)
        ids.append(slice.id);
    return ids;
}

QStringList kitCommandIdsOf(const LayoutKitDefinition &kit)
{
    QStringList ids;
    for (const LayoutKitCommand &command : kit.commands)
        ids.append(command.id);
    return ids;
}

// Builds a kit with one command per given id, repeats included, named by the id in capitals. An
// empty slices argument keeps the slices of the base kit, while packs are replaced even by an
// empty list.
LayoutKitDefinition kitKitOfTemplates(const QStringList &ids, const Json &slices = Json::array(), const Json &packs = Json::array())
{
    Json kit = test::validKitJson();
    kit["commands"] = Json::array();
    for (const QString &id : ids)
        kit["commands"].push_back({{"id", id}, {"name", id.toUpper()}});
    if (!slices.empty())
        kit["slices"] = slices;
    kit["packs"] = packs;
    return LayoutKitDefinition::fromJson(kit);
}

} // namespace

class TestLayoutKitChecks : public QObject
{
    Q_OBJECT

private slots:
    // The number in a row name gives the place of the rule in the order of checks. Rows with two
    // faults pin that order down, since only the first fault found is reported.
    void validation_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("message"); // empty: passes
        QTest::newRow("valid") << "{}" << "";
        QTest::newRow("1 id blank") << R"({"id": "  "})" << "Kit \"id\" is required.";
        QTest::newRow("2 title missing") << R"({"title": null})" << "Kit \"title\" is required.";
        QTest::newRow("3 no commands") << R"({"commands": []})" << "Kit must contain at least one command.";
        // Slices of the wrong JSON type read as an empty list and end in this message, not in a
        // parse error.
        QTest::newRow("4 no slices") << R"({"slices": "x"})" << "Kit must contain at least one slice.";
        QTest::newRow("5 template id blank") << R"({"commands": [{"id": " ", "name": "A"}]})"
                                             << "Each command requires a non-empty \"id\".";
        QTest::newRow("5 template name blank") << R"({"commands": [{"id": "a", "name": " "}]})"
                                               << "Command \"a\" requires a non-empty \"name\".";
        // Blanks are trimmed only to see whether an id is empty. The id " a" keeps its blank, and
        // the slice has to name it with the blank.
        QTest::newRow("5 leading blank id kept") << R"({"commands": [{"id": " a", "name": "A"}], "slices": [{"id": "s", "commandIds": [" a"]}]})"
                                                 << "";
        // An id that occurs three times is named once.
        QTest::newRow("6 a b a a") << R"({"commands": [{"id": "a", "name": "A"}, {"id": "b", "name": "B"}, {"id": "a", "name": "A"}, {"id": "a", "name": "A"}]})"
                                   << "Duplicate command ids detected: a";
        QTest::newRow("6 a b a b") << R"({"commands": [{"id": "a", "name": "A"}, {"id": "b", "name": "B"}, {"id": "a", "name": "A"}, {"id": "b", "name": "B"}]})"
                                   << "Duplicate command ids detected: a, b";
        QTest::newRow("7.2 null in button slice") << R"({"slices": [{"id": "s", "commandIds": ["a", null]}]})"
                                                  << "Slice \"s\" has a null commandId. Only toggle edges may be null.";
        QTest::newRow("7.2 unknown id by case") << R"({"slices": [{"id": "s", "commandIds": ["A"]}]})"
                                                << "Slice \"s\" references unknown command id \"A\".";
        // A toggle may leave an edge without a command; the null still counts towards the length,
        // so 2 ids, 2 labels and 2 values agree.
        QTest::newRow("7.3 toggle with null edge") << R"({"slices": [{"id": "t", "cell": "toggle", "commandIds": [null, "a"], "stateLabels": ["Off", "On"], "stateValues": ["0", "1"]}]})"
                                                   << "";
        // Three ids against two labels and two values: the lengths differ.
        QTest::newRow("7.3 toggle three ids") << R"({"slices": [{"id": "t", "cell": "toggle", "commandIds": ["a", "b", "a"], "stateLabels": ["Off", "On"], "stateValues": ["0", "1"]}]})"
                                              << "Toggle slice \"t\" needs stateLabels, stateValues, and commandIds of the same length (at least 2).";
        // Here the lengths agree, but one state is below the minimum of two.
        QTest::newRow("7.3 toggle one state") << R"({"slices": [{"id": "t", "cell": "toggle", "commandIds": ["a"], "stateLabels": ["On"], "stateValues": ["1"]}]})"
                                              << "Toggle slice \"t\" needs stateLabels, stateValues, and commandIds of the same length (at least 2).";
        // The lengths are fine at 2 each, so the check gets as far as the expand rule, which needs
        // at least one id that is not null.
        QTest::newRow("7.4 toggle expand without command") << R"({"slices": [{"id": "t", "cell": "toggle", "commandIds": [null, null], "stateLabels": ["Off", "On"], "stateValues": ["0", "1"], "expandSingleCommandToGrid": true, "grid": {"rows": 2}}]})"
                                                           << "Toggle slice \"t\" with expandSingleCommandToGrid needs at least one command.";
        QTest::newRow("7.4 expand two ids") << R"({"slices": [{"id": "s", "commandIds": ["a", "b"], "expandSingleCommandToGrid": true, "grid": {"rows": 2}}]})"
                                            << "Slice \"s\" with expandSingleCommandToGrid requires exactly one commandId.";
        // A missing grid gives the same message as rows 0 below; 1 is the smallest value that
        // passes.
        QTest::newRow("7.4 expand no rows") << R"({"slices": [{"id": "s", "commandIds": ["a"], "expandSingleCommandToGrid": true}]})"
                                            << "Slice \"s\" with expandSingleCommandToGrid requires grid.rows >= 1.";
        QTest::newRow("7.4 expand rows 0") << R"({"slices": [{"id": "s", "commandIds": ["a"], "expandSingleCommandToGrid": true, "grid": {"rows": 0}}]})"
                                           << "Slice \"s\" with expandSingleCommandToGrid requires grid.rows >= 1.";
        QTest::newRow("7.4 expand rows 1") << R"({"slices": [{"id": "s", "commandIds": ["a"], "expandSingleCommandToGrid": true, "grid": {"rows": 1}}]})"
                                           << "";
        // Both faults are present, a repeated slice id and the unknown command "x". The contents
        // of the slices are checked first, so the repeat goes unreported.
        QTest::newRow("8 slice error before repeat") << R"({"slices": [{"id": "s1", "commandIds": ["a"]}, {"id": "s1", "commandIds": ["x"]}]})"
                                                     << "Slice \"s1\" references unknown command id \"x\".";
        QTest::newRow("8 repeated slices") << R"({"slices": [{"id": "s1", "commandIds": ["a"]}, {"id": "s1", "commandIds": ["b"]}]})"
                                           << "Duplicate slice ids detected: s1";
        QTest::newRow("9 pack id blank") << R"({"packs": [{"id": " ", "commandIds": []}]})" << "Each pack requires a non-empty \"id\".";
        // Packs work the other way round: the repeated id is reported before the unknown "zz"
        // inside the second pack is looked at.
        QTest::newRow("9 pack twice before its entries") << R"({"packs": [{"id": "p", "commandIds": ["a"]}, {"id": "p", "commandIds": ["zz"]}]})"
                                                         << "Duplicate pack id \"p\".";
        QTest::newRow("9 pack unknown") << R"({"packs": [{"id": "p", "commandIds": ["a", "zz"]}]})"
                                        << "Pack \"p\" references unknown command id \"zz\".";
        // "s1" exists in the base kit, so the message names the second entry.
        QTest::newRow("10 custom unknown slice") << R"({"supportedImports": {"modes": {"custom": {"sliceIds": ["s1", "nope"]}}}})"
                                                 << "supportedImports.modes.custom references unknown slice id \"nope\".";
    }
    void validation()
    {
        QFETCH(QString, patch);
        QFETCH(QString, message);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call.
        QCOMPARE(kitCheckFailure(kitJsonPatched(patch.toUtf8().constData())), message);
    }

    void conflicts()
    {
        // An id gives one conflict however often it repeats: three times "a" and twice "b" make
        // two entries, in order of first appearance.
        const LayoutKitDefinition repeated = kitKitOfTemplates({"a", "b", "a", "b", "a"});
        QCOMPARE(repeated.detectTemplateCommandIdConflicts(),
                 (QList<LayoutKitPreflightConflict>{{"a"}, {"b"}}));
        QVERIFY(kitKitOfTemplates({"a", "b"}).detectTemplateCommandIdConflicts().isEmpty());
    }

    void renaming()
    {
        // The first slice names "a" four times while the kit has three commands with that id, so
        // one mention is left over.
        const LayoutKitDefinition kit = kitKitOfTemplates(
            {"a", "b", "a", "a"},
            Json::parse(R"([{"id": "s1", "commandIds": ["a", "a", "a", "a"]},
                            {"id": "t", "cell": "toggle", "commandIds": [null, "a"], "stateLabels": ["x", "y"], "stateValues": ["0", "1"]}])"),
            Json::parse(R"([{"id": "p", "commandIds": ["a", "b"]}])"));
        const LayoutKitDefinition renamed = kit.autoRenameTemplateCommandIds();
        // The first "a" keeps its id; the later ones get a suffix with their place among the equal
        // ids, 2 and 3.
        QCOMPARE(kitCommandIdsOf(renamed), (QStringList{"a", "b", "a__dup2", "a__dup3"}));
        // Renaming touches the id, not the name shown.
        QCOMPARE(renamed.commands[2].name, QString("A"));
        // Mentions are paired with the equal commands in order: the first stays "a", the second
        // and third take the new ids, and the fourth, with no further command to take, is "a"
        // again.
        QCOMPARE(renamed.slices[0].commandIds,
                 (QList<std::optional<QString>>{QString("a"), QString("a__dup2"), QString("a__dup3"), QString("a")}));
        // The count starts afresh in the next slice, so its single "a" is the first command again,
        // and the null edge stays null.
        QCOMPARE(renamed.slices[1].commandIds, (QList<std::optional<QString>>{std::nullopt, QString("a")}));
        // Pack entries still point at the first command of that id.
        QCOMPARE(renamed.packs[0].commandIds, (QStringList{"a", "b"}));
        renamed.validateOrThrow();
        QCOMPARE(kit.commands[2].id, QString("a")); // the original stays as it was

        // A new id that a template already bears is reported by the check.
        const LayoutKitDefinition clash = kitKitOfTemplates({"a", "a", "a__dup2"}).autoRenameTemplateCommandIds();
        // The second "a" becomes "a__dup2", the id the third command already has.
        QVERIFY_THROWS_EXCEPTION(LayoutKitValidationException, clash.validateOrThrow());
    }

    void slicesForMode()
    {
        Json json = kitJsonPatched(R"({"slices": [{"id": "s1", "commandIds": ["a"]}, {"id": "s2", "commandIds": ["b"]},
                                                   {"id": "s3", "commandIds": ["a", "b"]}],
            "supportedImports": {"modes": {"minimal": {"sliceIds": []}, "full": {"enabled": true},
                                           "custom": {"sliceIds": ["s2", "s1", "s2"]}}}})");
        const LayoutKitDefinition kit = LayoutKitDefinition::fromJson(json);
        // The custom list sets the order, and its second "s2" is dropped.
        QCOMPARE(kitSliceIdsOf(kit.slicesForMode(LayoutKitImportMode::custom)), (QStringList{"s2", "s1"}));
        // An empty list of slice ids means no restriction, so the slices come in kit order, the
        // same as for a mode without a list.
        QCOMPARE(kitSliceIdsOf(kit.slicesForMode(LayoutKitImportMode::minimal)), (QStringList{"s1", "s2", "s3"}));
        QCOMPARE(kitSliceIdsOf(kit.slicesForMode(LayoutKitImportMode::full)), (QStringList{"s1", "s2", "s3"}));

        // The definition made above doesn't follow later edits of the JSON, so the changed list
        // has to be read into a new one.
        json["supportedImports"]["modes"]["custom"]["sliceIds"] = {"s1", "gone"};
        const LayoutKitDefinition broken = LayoutKitDefinition::fromJson(json);
        try {
            broken.slicesForMode(LayoutKitImportMode::custom);
            // Reached only when nothing was thrown; without it a missing exception would pass
            // unnoticed.
            QFAIL("no error");
        } catch (const LayoutKitValidationException &e) {
            // The wording differs from the message validateOrThrow gives for the same kind of
            // fault.
            QCOMPARE(e.message(), QString("unknown slice id \"gone\" in custom import list"));
        }
    }

    void lastSliceOfARepeatedIdIsTaken()
    {
        // validateOrThrow would refuse this kit for its repeated slice id, but slicesForMode
        // doesn't depend on that check, so its choice between the two has to be settled: one slice
        // comes back, the later one.
        const LayoutKitDefinition kit = LayoutKitDefinition::fromJson(kitJsonPatched(
            R"({"slices": [{"id": "s", "commandIds": ["a"]}, {"id": "s", "commandIds": ["b"]}],
                "supportedImports": {"modes": {"custom": {"sliceIds": ["s"]}}}})"));
        const QList<LayoutKitSlice> slices = kit.slicesForMode(LayoutKitImportMode::custom);
        QCOMPARE(slices.size(), 1);
        QCOMPARE(slices[0].commandIds, (QList<std::optional<QString>>{QString("b")}));
    }

    void seedTemplateIds()
    {
        const LayoutKitDefinition packs = LayoutKitDefinition::fromJson(kitJsonPatched(
            R"({"commands": [{"id": "a", "name": "A"}, {"id": "b", "name": "B"}, {"id": "c", "name": "C"}],
                "slices": [{"id": "s1", "commandIds": ["c", "a"]}, {"id": "s2", "commandIds": ["b", "c"]}],
                "packs": [{"id": "p1", "commandIds": ["b", "a"], "defaultIn": ["minimal"]},
                          {"id": "p2", "commandIds": ["a", "c"], "defaultIn": ["minimal"]}]})"));
        // The packs that list the mode in defaultIn are joined in kit order and repeats dropped:
        // "b", "a" from p1, then "c" from p2, whose "a" is already there.
        QCOMPARE(packs.seedTemplateIdsForMode(LayoutKitImportMode::minimal), (QStringList{"b", "a", "c"}));
        // No pack names full: the template ids of the full mode's slices.
        QCOMPARE(packs.seedTemplateIdsForMode(LayoutKitImportMode::full), (QStringList{"c", "a", "b"}));
    }

    void selectionBuckets()
    {
        const LayoutKitDefinition slices = LayoutKitDefinition::fromJson(kitJsonPatched(
            R"({"slices": [{"id": "power_and_input", "cell": "toggle", "commandIds": [null, "a"], "stateLabels": ["x", "y"], "stateValues": ["0", "1"]}]})"));
        // Without packs the buckets come from the slices. A slice with no title is shown by its id
        // with underscores turned into blanks, and the null edge is left out of the ids.
        QCOMPARE(slices.selectionBuckets(),
                 (QList<LayoutKitSelectionBucket>{{"power_and_input", "power and input", std::nullopt, {"a"}}}));
        const LayoutKitDefinition packs = LayoutKitDefinition::fromJson(
            kitJsonPatched(R"({"packs": [{"id": "p", "title": "Pack", "description": "d", "commandIds": ["b"]}]})"));
        // Once the kit has packs, they alone make the buckets, and the slices of the base kit
        // don't appear.
        QCOMPARE(packs.selectionBuckets(), (QList<LayoutKitSelectionBucket>{{"p", "Pack", QString("d"), {"b"}}}));
    }
};

QTEST_GUILESS_MAIN(TestLayoutKitChecks)
#include "tst_layout_kit_checks.moc"
