/*
 * Exercises layout kit import end to end: a small kit is built from JSON, imported into an
 * in-memory layout, and the library, page and membership metadata are then inspected. The helpers
 * at the top build the layout, kit and seed request, and turn a layout into bytes so that "nothing
 * changed" can be checked as plain equality. The tests go from the importer itself to provenance
 * (managed, forked or hand-rolled commands), then to selection sync, and last to page seeding,
 * which builds on all of these. No model is shared between tests, so each one can be changed or
 * run alone.
 */
#include "core/layout/kits/layout_kit_errors.h"
#include "core/layout/kits/layout_kit_importer.h"
#include "core/layout/kits/layout_kit_page_seeding.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "core/layout/kits/layout_kit_selection_sync.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/macro_step.h"
#include "core/layout/model/toggle_button_component.h"
#include "core/layout/storage/layout_serializer.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::waitTask;

namespace {

// Imported commands take this as their target, and the reference fingerprints are computed with
// the same address.
const QString kImportAddress = QStringLiteral("192.168.1.40");

// Starts with one page, "p1", and one command that belongs to no kit. "own" is listed in both
// commands and commandOrder, where the "c:" prefix marks a command and "f:" a folder, so tests can
// see that imports and syncs leave a user's entry alone.
LayoutModel importLayout()
{
    LayoutModel model;
    model.pages.append(std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Page")));
    LayoutCommand own;
    own.id = QStringLiteral("own");
    own.name = QStringLiteral("Own");
    model.commands.append(own);
    model.commandOrder = {QStringLiteral("c:own")};
    return model;
}

// Templates a, b, c; slice s1 (a, b in 2 columns), slice s2 (c), slice s3 (toggle b/c).
LayoutKitDefinition importKit(const char *patch = "{}")
{
    // The ids overlap on purpose for several tests: "s2" names both a slice and a pack, and
    // template c is used by slices s2 and s3. The full mode lists no sliceIds, which places all
    // three slices, while minimal places s1 and custom places s2 and s3.
    Json kit = Json::parse(R"({"kelzoLayoutKit": 1, "id": "lights", "title": "Lights",
        "commands": [{"id": "a", "name": "A", "hex": "41"}, {"id": "b", "name": "B", "hex": "42"},
                     {"id": "c", "name": "C", "kind": "telnet_line", "line": "C"}],
        "slices": [{"id": "s1", "commandIds": ["a", "b"], "grid": {"columns": 2, "width": 100, "height": 40}},
                   {"id": "s2", "commandIds": ["c"], "grid": {"columns": 1, "width": 100, "height": 40}},
                   {"id": "s3", "cell": "toggle", "commandIds": ["b", "c"], "stateLabels": ["Off", "On"],
                    "stateValues": ["0", "1"], "grid": {"width": 80, "height": 40}}],
        "supportedImports": {"modes": {"minimal": {"enabled": true, "sliceIds": ["s1"]}, "full": {"enabled": true},
                                       "custom": {"enabled": true, "sliceIds": ["s2", "s3"]}}},
        "packs": [{"id": "s2", "commandIds": ["c"], "defaultIn": ["full"]},
                  {"id": "basic", "commandIds": ["a", "b"], "defaultIn": ["minimal", "full"]}]})");
    // A JSON merge patch merges objects key by key but replaces an array whole. A patch that
    // changes one command or slice must therefore restate the full list, while {"title": ""}
    // touches the title and nothing else. A null inside a replaced array stays as a value; as an
    // object member it would delete the key.
    kit.merge_patch(Json::parse(patch));
    return LayoutKitDefinition::fromJson(kit);
}

// Serialises the whole layout, so one comparison covers pages, groups, library and metadata at
// once. Take the bytes before the call under test and compare them afterwards.
QByteArray layoutBytes(const LayoutModel &model)
{
    return toJsonBytes(model.toJson());
}

// Restricts the comparison to the three library parts, for imports that are expected to change the
// page and its groups but not the library.
QByteArray libraryBytes(const LayoutModel &model)
{
    Json json = model.toJson();
    return toJsonBytes(Json{{"commands", json["commands"]}, {"commandFolders", json["commandFolders"]},
                            {"commandOrder", json["commandOrder"]}});
}

// Fixes the address and the page "p1" and puts the varying arguments in the order tests change
// them most. A test that needs another page has to call importAtomically itself.
LayoutKitImportOutcome importInto(LayoutModel &model, const LayoutKitDefinition &kit,
                                  LayoutKitImportDestination destination = LayoutKitImportDestination::canvasAndLibrary,
                                  LayoutKitImportMode mode = LayoutKitImportMode::full,
                                  const std::optional<LayoutKitRenames> &renames = std::nullopt,
                                  const std::optional<QStringList> &sliceIds = std::nullopt)
{
    return LayoutKitImporter::importAtomically(sliceIds, destination, kImportAddress, kit, model, mode,
                                               QStringLiteral("p1"), renames);
}

// Lists template ids in library order and skips commands without one, such as "own". Duplicates
// are kept, so a template imported twice shows up twice and a test can prove that none was added.
QStringList kitCommandTemplates(const LayoutModel &model)
{
    QStringList ids;
    for (const LayoutCommand &command : model.commands)
        if (command.layoutKitTemplateId)
            ids.append(*command.layoutKitTemplateId);
    return ids;
}

// The default mode is minimal, so a plain seed places slice s1, which is two buttons. No resolver
// is set here; a test that seeds a page already holding kit controls sets
// options.resolveExistingKitControls first.
LayoutKitSeedRequest seedRequest(const LayoutKitDefinition &kit, LayoutKitImportMode mode = LayoutKitImportMode::minimal)
{
    LayoutKitSeedRequest request;
    request.asset = QStringLiteral("source/json/-2_layout_kits/lights.json");
    request.deviceAddress = kImportAddress;
    request.definition = kit;
    request.kitVersion = 1;
    request.mode = mode;
    request.pageId = QStringLiteral("p1");
    return request;
}

// Builds the callback that stands in for the user's choice about existing kit controls. The count
// it is given goes through a shared pointer, so the test can read it after the seed has finished;
// a value still at 0 means no controls were reported.
std::function<QCoro::Task<KitPlaceDecision>(qint64)> answer(KitPlaceDecision decision, std::shared_ptr<qint64> asked)
{
    // The captures live in the function object and not in the coroutine frame, so that object must
    // stay alive until the task has finished. This matters as soon as a co_await is added before
    // the captures are used.
    return [decision, asked](qint64 count) -> QCoro::Task<KitPlaceDecision> {
        *asked = count;
        co_return decision;
    };
}

// Returns the first match in library order, so with two commands of one template it finds the
// earlier one. The pointer goes into model.commands: it is null when nothing matches and must not
// be kept across a change to that list.
const LayoutCommand *commandOfTemplate(const LayoutModel &model, const QString &templateId)
{
    for (const LayoutCommand &command : model.commands)
        if (command.layoutKitTemplateId == templateId)
            return &command;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a slot from the one with the same
// name plus "_data". A helper that is not a test therefore has to sit outside the private slots
// sections.
class TestLayoutKitImport : public QObject
{
    Q_OBJECT

private slots:
    void preflightRenamesThenChecks()
    {
        const LayoutKitPreflightOutcome clean = LayoutKitImporter::preflight(importKit());
        QVERIFY(!clean.hadAutoRename);
        const LayoutKitPreflightOutcome renamed = LayoutKitImporter::preflight(importKit(
            R"({"commands": [{"id": "a", "name": "A"}, {"id": "a", "name": "A2"}, {"id": "b", "name": "B"}, {"id": "c", "name": "C"}]})"));
        QVERIFY(renamed.hadAutoRename);
        // The second "a" is renamed and the first keeps its id, so a duplicate is repaired before
        // validation instead of being refused. Faults that a rename cannot mend, such as the empty
        // title below, still throw.
        QCOMPARE(renamed.definition.commands[1].id, QString("a__dup2"));
        QVERIFY_THROWS_EXCEPTION(LayoutKitValidationException, LayoutKitImporter::preflight(importKit(R"({"title": ""})")));
    }

    void fullImport()
    {
        LayoutModel model = importLayout();
        const qint64 before = model.lastModifiedEpochMs;
        const LayoutKitImportOutcome outcome = importInto(model, importKit());
        // Three templates become three commands. The controls are two from s1, one from s2 and one
        // toggle from s3, which makes four, and they come with two groups.
        QCOMPARE(outcome, (LayoutKitImportOutcome{3, 4, 2, "Imported kit"}));
        QCOMPARE(kitCommandTemplates(model), (QStringList{"a", "b", "c"}));
        const LayoutCommand &a = *commandOfTemplate(model, "a");
        QCOMPARE(a.layoutKitId, QString("lights"));
        QCOMPARE(a.target, kImportAddress);
        // The stored fingerprint must equal one computed again from the finished command. If a
        // field were changed after the fingerprint was taken, a fresh import would already look
        // edited by the user.
        QCOMPARE(a.layoutKitFingerprint, LayoutKitProvenance::fingerprintCommand(a));
        QCOMPARE(model.commandFolders.size(), 1);
        QCOMPARE(a.folderId, model.commandFolders[0].id);
        // The five entries are "c:own", the new folder and the three kit commands. The folder
        // comes at index 1, so the import appends after what the user already had.
        QCOMPARE(model.commandOrder.size(), 5);
        QCOMPARE(model.commandOrder[1], QStringLiteral("f:") + model.commandFolders[0].id);
        QVERIFY(model.lastModifiedEpochMs > before);
        // The new group is found through the layout's look-up.
        const PagePtr page = model.getPageById("p1");
        QVERIFY(model.getGroupByComponentId(page->components[0]->id));
        // The toggle slice drives its edges with the library's commands.
        const auto *toggle = dynamic_cast<const ToggleButtonComponent *>(page->components[3].get());
        QVERIFY(toggle);
        // Template ids in the slice have to be translated to the ids of the created commands, in
        // slice order: b drives the first state and c the second.
        QCOMPARE(toggle->commandIdsOnEdge,
                 (OptionalTexts{commandOfTemplate(model, "b")->id, commandOfTemplate(model, "c")->id}));
    }

    void libraryOnlyWithoutThePage()
    {
        LayoutModel model = importLayout();
        // Without any page a library import must still work, though the helper goes on passing
        // "p1". An unknown page is an error when the import also places controls.
        model.pages.clear();
        const LayoutKitImportOutcome outcome = importInto(model, importKit(), LayoutKitImportDestination::libraryOnly);
        QCOMPARE(outcome, (LayoutKitImportOutcome{3, 0, 0, "Imported kit"}));
    }

    void canvasOnlyLeavesTheLibrary()
    {
        LayoutModel model = importLayout();
        // A folder and an order entry of the user's own make the byte comparison stricter, as it
        // would also catch a reordered or pruned library.
        model.commandFolders.append(CommandFolder{"f0", "Mine"});
        model.commandOrder.prepend("f:f0");
        const QByteArray library = libraryBytes(model);
        const LayoutKitImportOutcome outcome = importInto(model, importKit(), LayoutKitImportDestination::canvasOnly);
        QCOMPARE(libraryBytes(model), library);
        QCOMPARE(outcome.commandCount, 0);
        // The folder name is still reported although no folder is created, so a non-empty
        // folderName does not prove that the library changed.
        QCOMPARE(outcome.folderName, QString("Imported kit"));
        QCOMPARE(outcome.componentCount, 4);
        // With no commands imported, a control must not keep a template id where a command id
        // belongs. All the places that can hold one are checked: the direct command, the override,
        // each toggle edge and the shared command of a group.
        for (const ComponentPtr &control : model.getPageById("p1")->components) {
            const Json json = control->toJson();
            QVERIFY(json.value("commandId", Json()).is_null());
            QVERIFY(json.value("overrideCommandId", Json()).is_null());
            for (const Json &edge : json.value("commandIdsOnEdge", Json::array()))
                QVERIFY(edge.is_null());
        }
        for (const ButtonGroup &group : model.buttonGroups)
            QVERIFY(!group.sharedCommandId);
    }

    void folderNames()
    {
        LayoutModel model = importLayout();
        // Both the plain name and "(2)" are taken, so the search has to go on to "(3)" and may not
        // stop at the first suffix.
        model.commandFolders = {{"f1", "Imported kit"}, {"f2", "Imported kit (2)"}};
        QCOMPARE(importInto(model, importKit(), LayoutKitImportDestination::libraryOnly).folderName,
                 QString("Imported kit (3)"));
    }

    void existingRenames()
    {
        LayoutModel model = importLayout();
        importInto(model, importKit(), LayoutKitImportDestination::libraryOnly);
        const QString aId = commandOfTemplate(model, "a")->id;
        // Each pair maps a template id to the id of a command already in the library. A pair whose
        // command exists reuses it; a pair that points nowhere is treated as if the template had
        // not been imported.
        LayoutKitRenames renames{{"a", aId}, {"b", "deleted_command"}, {"c", commandOfTemplate(model, "c")->id}};
        const LayoutKitImportOutcome outcome =
            importInto(model, importKit(), LayoutKitImportDestination::libraryOnly, LayoutKitImportMode::full, renames);
        // b's command is gone: its template comes again, into the kit's folder.
        QCOMPARE(outcome.commandCount, 1);
        QCOMPARE(outcome.folderName, QString("Imported kit"));
        // The first b is still in the library, since only its mapping was wrong, so the new one
        // makes b appear twice. The folder count below shows that the existing kit folder was
        // reused.
        QCOMPARE(kitCommandTemplates(model), (QStringList{"a", "b", "c", "b"}));
        QCOMPARE(model.commandFolders.size(), 1);
        // With b mapped to the command just created, all three pairs resolve and the same import
        // adds nothing.
        renames[1].second = model.commands.last().id;
        QCOMPARE(importInto(model, importKit(), LayoutKitImportDestination::libraryOnly, LayoutKitImportMode::full, renames).commandCount, 0);
    }

    void automaticPlacement()
    {
        LayoutModel model = importLayout();
        // The width decides the wrap. Slice s2 starts at 254 and ends at 354, so the toggle would
        // start at 386 and end at 466, which is past 400. It moves to x = 12 and to y = 12 + 40 +
        // 24 = 76.
        model.pages[0]->canvasWidth = 400;
        importInto(model, importKit(), LayoutKitImportDestination::canvasAndLibrary, LayoutKitImportMode::full);
        const QList<ComponentPtr> &controls = model.pages[0]->components;
        // s1 at (12, 12), 210 wide; s2 32 to its right; the toggle no longer fits in 400 and starts a row.
        QCOMPARE(QPointF(controls[0]->x, controls[0]->y), QPointF(12, 12));
        QCOMPARE(QPointF(controls[2]->x, controls[2]->y), QPointF(12 + 210 + 32, 12));
        QCOMPARE(QPointF(controls[3]->x, controls[3]->y), QPointF(12, 12 + 40 + 24));
    }

    void failingSliceChangesNothing()
    {
        LayoutModel model = importLayout();
        const QByteArray before = layoutBytes(model);
        // The bad slice comes last, after two that can be placed. An import that wrote to the
        // model slice by slice would leave s1 and s2 behind when s3 fails.
        const LayoutKitDefinition kit = importKit(R"({"slices": [
            {"id": "s1", "commandIds": ["a", "b"]}, {"id": "s2", "commandIds": ["c"]},
            {"id": "s3", "cell": "toggle", "commandIds": [null, null], "stateLabels": ["x", "y"], "stateValues": ["0", "1"]}]})");
        try {
            importInto(model, kit);
            QFAIL("no error");
        } catch (const LayoutKitValidationException &e) {
            QCOMPARE(e.message(), QString("Toggle slice \"s3\" needs at least one command."));
        }
        QCOMPARE(layoutBytes(model), before);
        // An unknown page id raises a different error type from a faulty kit, and it too must
        // leave the layout byte for byte as it was.
        QVERIFY_THROWS_EXCEPTION(LayoutArgumentError,
                                 LayoutKitImporter::importAtomically(std::nullopt, LayoutKitImportDestination::canvasAndLibrary,
                                                                     kImportAddress, importKit(), model,
                                                                     LayoutKitImportMode::full, "nope", std::nullopt));
        QCOMPARE(layoutBytes(model), before);
    }

    void expandedGrids()
    {
        LayoutModel model = importLayout();
        // The list slice has 3 x 3 = 9 cells but four list values, and the list sets the number of
        // controls. The toggle slice has no list and fills its 3 x 2 = 6 cells, which gives ten
        // controls in all.
        const LayoutKitDefinition kit = importKit(R"({"slices": [
            {"id": "list", "commandIds": ["a"], "expandSingleCommandToGrid": true, "grid": {"columns": 3, "rows": 3},
             "indexMappings": [{"placeholderName": "n", "indexName": "index", "indexValue": 0, "operationType": "listLookup", "listValues": "1|2|3|4"}]},
            {"id": "toggles", "cell": "toggle", "commandIds": ["b", "c"], "stateLabels": ["x", "y"], "stateValues": ["0", "1"],
             "expandSingleCommandToGrid": true, "grid": {"columns": 3, "rows": 2}}]})");
        const LayoutKitImportOutcome outcome = importInto(model, kit);
        QCOMPARE(outcome.componentCount, 4 + 6);
        QCOMPARE(outcome.groupCount, 1);
        const ButtonGroup &group = model.buttonGroups.first();
        // Expanded buttons send one command, so the group holds it as the shared command. The
        // toggles get no group; each carries its own pair of edge commands instead.
        QCOMPARE(group.sharedCommandId, commandOfTemplate(model, "a")->id);
        // The first four components belong to the list slice, so indexes 4 to 9 are the toggles.
        // Changing the list values or the slice order moves this range.
        for (qsizetype i = 4; i < 10; ++i) {
            const auto *toggle = dynamic_cast<const ToggleButtonComponent *>(model.pages[0]->components[i].get());
            QCOMPARE(toggle->commandIdsOnEdge,
                     (OptionalTexts{commandOfTemplate(model, "b")->id, commandOfTemplate(model, "c")->id}));
        }
    }

    void customSlices_data()
    {
        QTest::addColumn<std::optional<QStringList>>("selected");
        QTest::addColumn<qint64>("controls");
        // No selection and an empty selection mean different things: the first falls back to the
        // slices of the custom mode, s2 and s3, and the second places none. Collapsing the
        // optional into a plain list would lose that.
        QTest::newRow("none given: the custom mode's slices") << std::optional<QStringList>() << qint64(2);
        QTest::newRow("unknown ids ignored") << std::optional<QStringList>(QStringList{"s2", "zz"}) << qint64(1);
        QTest::newRow("empty places nothing") << std::optional<QStringList>(QStringList{}) << qint64(0);
    }
    void customSlices()
    {
        QFETCH(std::optional<QStringList>, selected);
        QFETCH(qint64, controls);
        LayoutModel model = importLayout();
        const LayoutKitImportOutcome outcome = importInto(model, importKit(), LayoutKitImportDestination::canvasAndLibrary,
                                                          LayoutKitImportMode::custom, std::nullopt, selected);
        QCOMPARE(outcome.componentCount, controls);
        // The slice selection limits what is placed on the page, not the library: all three
        // commands arrive even when no control does.
        QCOMPARE(outcome.commandCount, 3);
    }

    void previewOfASelection()
    {
        LayoutModel model = importLayout();
        const LayoutKitDefinition kit = importKit(R"({"commands": [{"id": "a", "name": "A", "hex": "41"},
            {"id": "b", "name": "B", "hex": "42"}, {"id": "c", "name": "C", "hex": "43"}]})");
        importInto(model, kit, LayoutKitImportDestination::libraryOnly);
        for (LayoutCommand &command : model.commands)
            if (command.layoutKitTemplateId == QString("b"))
                command.payload = QStringLiteral("FF"); // edited: a fork
        // The selection mixes an untouched template, an edited one and "x", which the kit does not
        // have, while c is in the library but left out.
        QCOMPARE(LayoutKitProvenance::previewDelta(kit, model, {"a", "b", "x"}, kImportAddress),
                 (LayoutKitSelectionPreview{1, 2, 0, 1}));
        const LayoutKitFingerprints fingerprints = LayoutKitProvenance::referenceFingerprints(kit, kImportAddress);
        QCOMPARE(LayoutKitProvenance::classify(*commandOfTemplate(model, "a"), "lights", fingerprints), LayoutKitCommandRelation::managed);
        // The kit id is checked as well as the fingerprint: the same unedited command counts as
        // hand-rolled when it is asked about for another kit.
        QCOMPARE(LayoutKitProvenance::classify(*commandOfTemplate(model, "a"), "other", fingerprints), LayoutKitCommandRelation::handRolled);
        QCOMPARE(LayoutKitProvenance::classify(*commandOfTemplate(model, "b"), "lights", fingerprints), LayoutKitCommandRelation::forked);
        // A name, a folder or an address does not make a fork.
        LayoutCommand renamed = *commandOfTemplate(model, "a");
        renamed.name = "Renamed";
        renamed.target = "10.1.1.1";
        QCOMPARE(LayoutKitProvenance::classify(renamed, "lights", fingerprints), LayoutKitCommandRelation::managed);
    }

    void memberships()
    {
        LayoutModel model = importLayout();
        // The list holds entries that are not memberships, the number 5 and an empty kitId, next
        // to two real ones. Reading has to skip these without failing, and "other" has to survive
        // the writes.
        model.metadata = Json::parse(R"({"other": 1, "layoutKitMemberships": [{"kitId": "x"}, 5, {"kitId": ""}, {"kitId": "y"}]})");
        LayoutKitProvenance::writeMembership(model, {"x", 2, "a", {"t"}, {}});
        LayoutKitProvenance::writeMembership(model, {"z", std::nullopt, "b", {}, {}});
        QStringList ids;
        for (const LayoutKitMembership &membership : LayoutKitProvenance::readMemberships(model))
            ids.append(membership.kitId);
        // Writing "x" updates its entry in place, so it stays ahead of "y" and is not listed
        // twice, whereas the new "z" goes to the end.
        QCOMPARE(ids, (QStringList{"x", "y", "z"}));
        QCOMPARE(LayoutKitProvenance::membershipFor(model, "x")->kitVersion, 2);
        QCOMPARE(model.metadata->value("other", 0), 1);
    }

    void syncKeepsWhatIsStillUsed()
    {
        LayoutModel model = importLayout();
        const LayoutKitDefinition kit = importKit();
        importInto(model, kit, LayoutKitImportDestination::libraryOnly);
        // This is a copy and not a reference, because the sync below removes commands from the
        // list and a pointer into it could then dangle.
        const LayoutCommand a = *commandOfTemplate(model, "a");
        // A macro two levels deep sends a's command.
        MacroStep inner;
        inner.commandId = a.id;
        MacroStep loop;
        loop.bodySteps = QList<MacroStep>{inner};
        MacroStep outer;
        outer.bodySteps = QList<MacroStep>{loop};
        LayoutMacro macro;
        macro.id = "m";
        macro.steps = {outer};
        model.macros.append(macro);
        // The reference sits two bodySteps levels down, so the collector has to walk nested steps
        // recursively. Looking at top-level steps alone would let the sync delete a command that a
        // macro still sends.
        QVERIFY(LayoutKitProvenance::collectReferencedCommandIds(model).contains(a.id));

        // The template list decides what stays, not the pack list: "basic" contains a and b, yet
        // both are up for removal because only c is selected. Template b goes, and a is kept
        // because of the macro.
        const LayoutKitSelectionSyncResult result =
            LayoutKitSelectionSync::apply("asset", kImportAddress, kit, 1, model, {"basic"}, {"c"});
        QCOMPARE(result.removedCommands, 1); // b
        QCOMPARE(result.stillUsed, QStringList{"A (a)"});
        QCOMPARE(result.addedCommands, 0);
        QCOMPARE(result.folderName, QString("Imported kit"));
        QVERIFY(!result.placedOnPage);
        QCOMPARE(kitCommandTemplates(model), (QStringList{"a", "c"}));
        QVERIFY(!model.commandOrder.contains("c:" + commandOfTemplate(model, "c")->id + "x"));
        const LayoutKitMembership membership = *LayoutKitProvenance::membershipFor(model, "lights");
        // The membership records what is really in the library, so a is listed although the
        // selection left it out.
        QCOMPARE(membership.selectedTemplateIds, (QStringList{"a", "c"}));

        // Selecting b again adds it to the kit's folder, after its other commands.
        const LayoutKitSelectionSyncResult again =
            LayoutKitSelectionSync::apply("asset", kImportAddress, kit, 1, model, {}, {"a", "b", "c", "nope"});
        QCOMPARE(again.addedCommands, 1);
        QCOMPARE(kitCommandTemplates(model), (QStringList{"a", "c", "b"}));
        QCOMPARE(commandOfTemplate(model, "b")->folderId, commandOfTemplate(model, "a")->folderId);
    }

    void syncEmptiesAndPrunesTheFolder()
    {
        LayoutModel model = importLayout();
        const LayoutKitDefinition kit = importKit();
        importInto(model, kit, LayoutKitImportDestination::libraryOnly);
        // An empty folder with a numbered variant of the kit's folder name, not created by the
        // import above, must be pruned too, together with its "f:" entry in commandOrder.
        model.commandFolders.append(CommandFolder{"stray", "Imported kit (3)"});
        model.commandOrder.append("f:stray");
        const LayoutKitSelectionSyncResult result = LayoutKitSelectionSync::apply("asset", kImportAddress, kit, 1, model, {}, {});
        QCOMPARE(result.removedCommands, 3);
        QVERIFY(model.commandFolders.isEmpty());
        QCOMPARE(model.commandOrder, QStringList{"c:own"});
    }

    // A sync whose expansion fails after it decided on removals leaves the
    // library and the memberships as they were.
    void failingSyncChangesNothing()
    {
        LayoutModel model = importLayout();
        importInto(model, importKit(), LayoutKitImportDestination::libraryOnly);
        const QByteArray before = layoutBytes(model);
        // Selecting "bad" alone marks a, b and c for removal and then fails while "bad" is
        // expanded, so any removal applied early would show in the bytes.
        const LayoutKitDefinition broken = importKit(R"({"commands": [{"id": "a", "name": "A", "hex": "41"},
            {"id": "b", "name": "B", "hex": "42"}, {"id": "c", "name": "C", "kind": "telnet_line", "line": "C"},
            {"id": "bad", "name": "Bad", "layoutCommand": {"protocol": 5}}]})");
        QVERIFY_THROWS_EXCEPTION(KelzoException,
                                 LayoutKitSelectionSync::apply("asset", kImportAddress, broken, 1, model, {}, {"bad"}));
        QCOMPARE(layoutBytes(model), before);
    }

    void seedingTwiceAddsNoDuplicate()
    {
        LayoutModel model = importLayout();
        const std::optional<LayoutKitImportOutcome> first = waitTask(seedKitOntoPage(seedRequest(importKit()), model));
        // The mode limits the controls to slice s1 but not the commands, so c is imported as well.
        QCOMPARE(first->commandCount, 3); // every template goes into the library
        QCOMPARE(first->componentCount, 2);
        const auto asked = std::make_shared<qint64>(0);
        LayoutKitSeedRequest again = seedRequest(importKit());
        // A resolver is needed now, since the page already holds the two buttons from the first
        // seed. They are the count of 2 it is asked about.
        again.options.resolveExistingKitControls = answer(KitPlaceDecision::add, asked);
        const std::optional<LayoutKitImportOutcome> second = waitTask(seedKitOntoPage(again, model));
        QCOMPARE(*asked, 2);
        // The add decision places two more buttons that point to the commands already there, so
        // the library does not grow.
        QCOMPARE(second->commandCount, 0);
        QCOMPARE(second->componentCount, 2);
        QCOMPARE(kitCommandTemplates(model), (QStringList{"a", "b", "c"}));
        const LayoutKitMembership membership = *LayoutKitProvenance::membershipFor(model, "lights");
        // The membership stores the selection behind the minimal mode, a and b, and not the
        // library's content, which also has c.
        QCOMPARE(membership.selectedTemplateIds, (QStringList{"a", "b"}));
        QCOMPARE(membership.selectedPackIds, QStringList{"basic"});
        QCOMPARE(membership.asset, QString("source/json/-2_layout_kits/lights.json"));
        QCOMPARE(syncResultFromPageSeed(*second), (LayoutKitSelectionSyncResult{0, 0, 0, {}, "Imported kit", 2, true}));
    }

    void cancelChangesNothing()
    {
        LayoutModel model = importLayout();
        waitTask(seedKitOntoPage(seedRequest(importKit()), model));
        const QByteArray before = layoutBytes(model);
        LayoutKitSeedRequest request = seedRequest(importKit());
        request.options.resolveExistingKitControls = answer(KitPlaceDecision::cancel, std::make_shared<qint64>(0));
        bool warned = false;
        // The hook announces a coming change, so it may not fire before the user has answered;
        // after a cancel it must not have fired at all.
        request.options.onWillMutate = [&warned] { warned = true; };
        QVERIFY(!waitTask(seedKitOntoPage(request, model)));
        QVERIFY(!warned);
        QCOMPARE(layoutBytes(model), before);
    }

    void replaceRemovesTheKitsControls()
    {
        LayoutModel model = importLayout();
        const LayoutKitDefinition kit = importKit();
        waitTask(seedKitOntoPage(seedRequest(kit), model));
        const QString a = commandOfTemplate(model, "a")->id;
        const QString b = commandOfTemplate(model, "b")->id;
        OperationPage &page = *model.pages[0];
        // Three more controls use kit commands, each in a different way: through its own command,
        // through one toggle edge, and through the shared command of its group. A fourth uses
        // "own" and must not be touched.
        auto direct = std::make_shared<ButtonComponent>("direct", "D");
        direct->commandId = a;
        auto edge = std::make_shared<ToggleButtonComponent>("edge", QStringList{"x", "y"}, QStringList{"0", "1"},
                                                            OptionalTexts{std::nullopt, b});
        auto shared = std::make_shared<ButtonComponent>("shared", "S");
        ButtonGroup group;
        group.id = "g_shared";
        group.componentIds = {"shared"};
        group.sharedCommandId = a;
        auto handRolled = std::make_shared<ButtonComponent>("hand", "H");
        handRolled->commandId = "own";
        page.components += {direct, edge, shared, handRolled};
        model.addGroup(group);

        const auto asked = std::make_shared<qint64>(0);
        LayoutKitSeedRequest request = seedRequest(kit);
        request.options.resolveExistingKitControls = answer(KitPlaceDecision::replace, asked);
        const std::optional<LayoutKitImportOutcome> outcome = waitTask(seedKitOntoPage(request, model));
        // Two seeded buttons plus "direct", "edge" and "shared" make five. A count of four would
        // mean that one of the three kinds of reference was missed.
        QCOMPARE(*asked, 5);
        QCOMPARE(outcome->componentCount, 2);
        QStringList left;
        for (const ComponentPtr &control : model.pages[0]->components)
            left.append(control->id);
        // What is left is "hand" and the two new buttons, with "hand" first because new controls
        // are appended. Groups whose controls were removed must go too, so the one remaining group
        // belongs to the new buttons.
        QCOMPARE(left.size(), 3);
        QCOMPARE(left.first(), QString("hand"));
        QVERIFY(!model.getGroupById("g_shared"));
        QCOMPARE(model.buttonGroups.size(), 1);
    }

    void refusedReplaceKeepsThePage()
    {
        LayoutModel model = importLayout();
        waitTask(seedKitOntoPage(seedRequest(importKit()), model));
        const QByteArray before = layoutBytes(model);
        // The same kit, now with a slice the import refuses.
        LayoutKitSeedRequest request = seedRequest(importKit(R"({"slices": [{"id": "s1", "commandIds": ["a", "b"]},
            {"id": "bad", "cell": "toggle", "commandIds": [null, null], "stateLabels": ["x", "y"], "stateValues": ["0", "1"]}],
            "supportedImports": {"modes": {"minimal": {"sliceIds": ["s1", "bad"]}}}})"));
        request.options.resolveExistingKitControls = answer(KitPlaceDecision::replace, std::make_shared<qint64>(0));
        QVERIFY_THROWS_EXCEPTION(LayoutKitValidationException, waitTask(seedKitOntoPage(request, model)));
        QCOMPARE(layoutBytes(model), before);
        // The two old buttons are still there: the removal and the new import have to succeed
        // together or not at all.
        QCOMPARE(model.pages[0]->components.size(), 2);
    }

    // A layout is saved and opened again between imports: every kind of template
    // must still read as the kit's own command after its JSON round trip, or a
    // later kit change would keep the user's "forks" and never update them.
    void managedAfterAReload_data()
    {
        QTest::addColumn<QByteArray>("patch");
        // Each row keeps the ids a, b and c because the patch replaces the commands but leaves the
        // slices and packs, which name them. This row mixes hex with spaces, a path with a space,
        // a JSON body and non-ASCII text, where a round trip could change a value.
        QTest::newRow("1 every kind with defaults") << QByteArray(R"({"commandDefaults": {
            "telnet": {"port": 23, "appendCrlf": true, "connectionStrategy": "oneshot", "readyPattern": ">"},
            "udp": {"port": 9000, "appendCrlf": true, "frame": "cr"}},
          "commands": [{"id": "a", "name": "A", "hex": " 41 42 "},
                       {"id": "b", "name": "B", "kind": "http_get", "path": "/api?x=1 2"},
                       {"id": "c", "name": "C", "kind": "http_post_json", "path": "/set", "body": "[1, {}]"},
                       {"id": "d", "name": "D", "kind": "udp_line", "line": "PWR 1"},
                       {"id": "e", "name": "E", "kind": "udp_hex", "hex": "0d0a"},
                       {"id": "f", "name": "F", "kind": "rs232_hex", "hex": "FF"},
                       {"id": "g", "name": "G", "kind": "telnet_line", "line": "é ✓"}]})");
        // Template b has an empty line and c has none at all, two cases that saving and loading
        // could easily confuse.
        QTest::newRow("2 telnet CLI preset") << QByteArray(R"({"commandDefaults": {
            "telnet": {"target": "10.0.0.9", "preset": "telnetCli"}},
          "commands": [{"id": "a", "name": "A", "kind": "telnet_line", "line": "show"},
                       {"id": "b", "name": "B", "kind": "telnet_line", "line": ""},
                       {"id": "c", "name": "C", "kind": "telnet_line"}]})");
        // Overrides reach the fields the short form does not: headers, nested parameters, encoding
        // and an empty target. The header and parameter keys are given out of alphabetical order.
        QTest::newRow("3 overrides") << QByteArray(R"({"commands": [
            {"id": "a", "name": "A", "kind": "http_get", "path": "/x", "method": "PUT",
             "layoutCommand": {"httpHeaders": {"X-B": "2", "A": "1"}, "parameters": {"z": 1, "a": [1, "b"]}}},
            {"id": "b", "name": "B", "hex": "42", "layoutCommand": {"port": 5000, "tcpEncoding": "latin1"}},
            {"id": "c", "name": "C", "kind": "telnet_line", "line": "C", "layoutCommand": {"target": ""}}]})");
    }

    void managedAfterAReload()
    {
        QFETCH(QByteArray, patch);
        checkManagedAfterReload(importKit(patch.constData()));
    }

    void shippedKitsManagedAfterAReload_data()
    {
        QTest::addColumn<QString>("file");
        // The file name doubles as the row name, so a failure points directly at the kit
        // concerned.
        for (const char *file : {"hdmi_matrix_4x4.json", "kelzo/kv627_channels.json", "demos/demo_panel.json"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }

    void shippedKitsManagedAfterAReload()
    {
        QFETCH(QString, file);
        // The kits are read from the source tree, so the test needs it at run time and an edit to
        // one of these files is checked without any change here.
        QFile kitFile(kelzo::test::TestRoot::sourceDir() + QStringLiteral("/data/source/json/-2_layout_kits/") + file);
        QVERIFY2(kitFile.open(QIODevice::ReadOnly), qPrintable(kitFile.fileName()));
        checkManagedAfterReload(LayoutKitDefinition::fromJson(parseJson(kitFile.readAll())));
    }

private:
    // Imports the kit once, then saves and reloads the layout twice, and compares the commands
    // each time with fingerprints computed from the kit itself. A failing check returns from this
    // helper only, so callers should do nothing after it.
    void checkManagedAfterReload(const LayoutKitDefinition &kit)
    {
        LayoutModel model = importLayout();
        importInto(model, kit, LayoutKitImportDestination::libraryOnly);
        const LayoutKitFingerprints fingerprints = LayoutKitProvenance::referenceFingerprints(kit, kImportAddress);
        // The second round starts from the output of the first, which catches a value that changes
        // again with each save.
        for (int round = 0; round < 2; ++round) {
            model = deserializeStrictThenLenient(parseJson(layoutBytes(model)));
            QStringList imported;
            for (const LayoutCommand &command : std::as_const(model.commands)) {
                // Skips "own", which comes from no kit and would rightly not count as managed.
                if (!command.layoutKitTemplateId)
                    continue;
                imported.append(*command.layoutKitTemplateId);
                QVERIFY2(LayoutKitProvenance::classify(command, kit.id, fingerprints)
                             == LayoutKitCommandRelation::managed,
                         qPrintable(*command.layoutKitTemplateId + " after reload " + QString::number(round + 1)));
            }
            // Without this count the loop would also pass if a reload dropped the template ids,
            // since there would be nothing left to classify.
            QCOMPARE(imported.size(), kit.commands.size());
        }
    }

private slots:
    void forksAreNotReused()
    {
        LayoutModel model = importLayout();
        waitTask(seedKitOntoPage(seedRequest(importKit()), model));
        for (LayoutCommand &command : model.commands)
            if (command.layoutKitTemplateId == QString("a"))
                command.payload = QStringLiteral("FF");
        const auto asked = std::make_shared<qint64>(0);
        LayoutKitSeedRequest request = seedRequest(importKit());
        request.options.resolveExistingKitControls = answer(KitPlaceDecision::replace, asked);
        const std::optional<LayoutKitImportOutcome> outcome = waitTask(seedKitOntoPage(request, model));
        // The button for a now points to a fork, which counts as the user's own work, so it is
        // neither counted nor replaced.
        QCOMPARE(*asked, 1); // b's button only
        // Template a is imported again next to its fork, while b is reused. The page ends with the
        // fork's old button and two new ones, three in all.
        QCOMPARE(outcome->commandCount, 1);
        QCOMPARE(model.pages[0]->components.size(), 3);
    }

    void customSliceChoice()
    {
        const LayoutKitDefinition kit = importKit();
        // The id "s2" is also a slice id and picks that slice directly, so template a does not add
        // s1. "basic" matches no slice.
        QCOMPARE(resolveCustomSliceIds(kit, {"basic", "s2"}, {"a"}), QStringList{"s2"});
        // With no pack id that names a slice, the templates decide: s1 is the slice that contains
        // a. Below, c selects both s2 and s3.
        QCOMPARE(resolveCustomSliceIds(kit, {"basic"}, {"a"}), QStringList{"s1"});
        QCOMPARE(resolveCustomSliceIds(kit, {}, {"c"}), (QStringList{"s2", "s3"}));
        // With nothing selected, the slices listed for the custom mode are used.
        QCOMPARE(resolveCustomSliceIds(kit, {}, {}), (QStringList{"s2", "s3"}));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include after it
// is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLayoutKitImport)
#include "tst_layout_kit_import.moc"
