/*
 * Checks the user lock editor, the lock map helpers and the display name rule on records built in
 * memory. Most tests are tables: a function ending in _data supplies rows to its namesake.
 * record() and lockedData() make the input, and shown() flattens an editor's groups into short
 * strings that can be compared in one step.
 */
#include "core/add_edit/device_form_rules.h"
#include "core/add_edit/lock_map.h"
#include "core/add_edit/user_lock_editor.h"
#include "core/app/app_context.h"
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;

namespace {

DeviceItem record(const QString &kvId, const Json &data, qint64 id = 1, const QString &tag = QStringLiteral("Rack A"))
{
    // The "data" field ends up as a string in each case: a string is passed through as it is,
    // which lets rows supply malformed text, and any other JSON value is encoded first.
    return DeviceItem::fromMap(Json{{"id", id},          {"tag", tag},          {"ipaddr", "127.0.0.1"}, {"modelid", 1},
                                    {"kvId", kvId},      {"kvIdAlt", kvId},     {"displayName", "X"},    {"modenamelist", ""},
                                    {"portnamelist", ""}, {"savemodelist", ""}, {"data", data.is_string() ? data : Json(jsonEncode(data))},
                                    {"layoutData", ""},  {"listorder", 0}});
}

Json entry(const char *name, bool enabled, const char *parent)
{
    return {{"name", name}, {"enabled", enabled}, {"parent", parent}};
}

// Group -> its listed functions as "key" or "key*" when locked.
QStringList shown(const UserLockEditor &editor)
{
    // Keeps the order of groupKeys() and functions(), so comparing the result also tests the order
    // in which groups and functions are listed.
    QStringList out;
    for (const QString &group : editor.groupKeys()) {
        QStringList keys;
        for (const UserLockEditor::Function &f : editor.functions(group))
            keys << f.key + (f.locked ? QStringLiteral("*") : QString());
        out << group + u':' + keys.join(u',');
    }
    return out;
}

// The three common functions plus one of the kind, locked as given.
Json lockedData(bool tag, bool ip, bool login, bool other)
{
    // Starts from the default map and changes only the enabled flags of the common entries, so
    // their other fields stay as the defaults have them. The "general" group is replaced whole and
    // holds just cecAll.
    Json data = defaultUserLockMap();
    auto &props = data["installer"]["lockedFunctions"]["deviceProperties"];
    props["tag"]["enabled"] = tag;
    props["ipaddr"]["enabled"] = ip;
    props["loginDetails"]["enabled"] = login;
    data["installer"]["lockedFunctions"]["general"] = {{"cecAll", entry("CEC All", other, "general")}};
    return data;
}

} // namespace

class TestUserLockEditor : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    AppContext &context() { return m_sandbox.context(); }
private Q_SLOTS:
    void opensWithTheKindsFunctions_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("groups");
        // With no stored data the default common functions are present and lead their group,
        // followed by the functions of the kind.
        QTest::newRow("layout device without data")
            << "-2" << ""
            << QStringList{"deviceProperties:tag,ipaddr,loginDetails,canvasSettings,manual,tcpConnections,httpSessions",
                           "layout:lockEditToggle,commandsBottomNav,macrosBottomNav,variablesBottomNav,"
                           "feedbackBubblesToggle,layoutRecovery"};
        // Once a record has data, the editor does not add the common three: tag, ipaddr and
        // loginDetails are absent, and the kind's layout group comes first.
        QTest::newRow("layout record holding only its layout")
            << "-2" << "{\"layout\": {\"deviceList\": []}}"
            << QStringList{"layout:lockEditToggle,commandsBottomNav,macrosBottomNav,variablesBottomNav,"
                           "feedbackBubblesToggle,layoutRecovery",
                           "deviceProperties:canvasSettings,manual,tcpConnections,httpSessions"};
        // The placeholder sits right after lockEditToggle, so a row can pass "*" to expect that
        // function locked or an empty text to expect it open.
        const QString layoutGroup = QStringLiteral(
            "layout:lockEditToggle%1,commandsBottomNav,macrosBottomNav,variablesBottomNav,feedbackBubblesToggle,layoutRecovery");
        QTest::newRow("kind's groups before the others")
            << "-2" << "{\"installer\": {\"lockedFunctions\": {\"custom\": {\"a\": {\"name\": \"A\", \"parent\": \"custom\"}}}}}"
            << QStringList{layoutGroup.arg(""), "deviceProperties:canvasSettings,manual,tcpConnections,httpSessions",
                           "custom:a"};
        // The stored "gone" entry is not expected in the list, because shown() covers just what
        // the editor offers; the test body looks for it in the working copy instead.
        QTest::newRow("stored choice kept, names refreshed, unknown entries kept")
            << "-2"
            << "{\"installer\": {\"userLock\": true, \"lockedFunctions\": {\"layout\": {\"lockEditToggle\": "
               "{\"name\": \"old\", \"enabled\": true, \"parent\": \"old\"}, \"gone\": {\"enabled\": true}}}}}"
            << QStringList{layoutGroup.arg("*"), "deviceProperties:canvasSettings,manual,tcpConnections,httpSessions"};
        QTest::newRow("kind without lockable functions") << "612" << "" << QStringList{"deviceProperties:tag,ipaddr,loginDetails"};
    }
    void opensWithTheKindsFunctions()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, data);
        QFETCH(QStringList, groups);
        const UserLockEditor editor(context(), record(kvId, data));
        QCOMPARE(shown(editor), groups);
        // Ties extra checks to one row by its name. If the row were renamed without changing this
        // string, it would reach the else branch and fail there, since its data has userLock set
        // to true.
        if (QTest::currentDataTag() == QByteArray("stored choice kept, names refreshed, unknown entries kept")) {
            QCOMPARE(editor.functions("layout").first().name, QStringLiteral("Lock/Edit Toggle"));
            QVERIFY(editor.workingCopy()["installer"]["lockedFunctions"]["layout"].contains("gone"));
            QVERIFY(editor.lockOn());
        } else {
            QVERIFY(!editor.lockOn());
        }
    }

    void selections_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Json>("data");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("common");
        // The common three are locked and cecAll is open: one function short of everything.
        const Json commonLocked = lockedData(true, true, true, false);
        QTest::newRow("common with all three locked unlocks just them")
            << "common" << lockedData(true, true, true, true)
            << QStringList{"deviceProperties:tag,ipaddr,loginDetails", "general:cecAll*"} << false << false;
        // Starts from a mixed state, with ipaddr and cecAll locked. The action locks the missing
        // two and also opens cecAll, so it sets a selection and does not merely add to it.
        QTest::newRow("common otherwise locks exactly them")
            << "common" << lockedData(false, true, false, true)
            << QStringList{"deviceProperties:tag*,ipaddr*,loginDetails*", "general:cecAll"} << false << true;
        // The common three are locked afterwards, yet common is expected false: isCommonSelected()
        // means those three and nothing else.
        QTest::newRow("all with one unlocked locks all")
            << "all" << commonLocked << QStringList{"deviceProperties:tag*,ipaddr*,loginDetails*", "general:cecAll*"}
            << true << false;
        QTest::newRow("all with all locked unlocks all")
            << "all" << lockedData(true, true, true, true)
            << QStringList{"deviceProperties:tag,ipaddr,loginDetails", "general:cecAll"} << false << false;
        // One locked function out of three is not a full group, so the toggle locks the remaining
        // two. cecAll is in another group and stays open, which leaves exactly the common three
        // locked.
        QTest::newRow("group header locks the rest of its group")
            << "group" << lockedData(true, false, false, false)
            << QStringList{"deviceProperties:tag*,ipaddr*,loginDetails*", "general:cecAll"} << false << true;
        // Flipping cecAll from open to locked completes the set, so the expected state changes
        // from common to all.
        QTest::newRow("one function flips") << "function" << commonLocked
                                            << QStringList{"deviceProperties:tag*,ipaddr*,loginDetails*", "general:cecAll*"}
                                            << true << false;
    }
    void selections()
    {
        QFETCH(QString, action);
        QFETCH(Json, data);
        QFETCH(QStringList, after);
        QFETCH(bool, all);
        QFETCH(bool, common);
        // A kind without lockable functions keeps the hand-made groups as they are.
        UserLockEditor editor(context(), record("612", data));
        // Any action name other than these three falls through to the single function toggle, so a
        // misspelt row would test cecAll.
        if (action == "common")
            editor.toggleCommonSelected();
        else if (action == "all")
            editor.toggleAllSelected();
        else if (action == "group")
            editor.toggleGroup("deviceProperties");
        else
            editor.toggleFunction("general", "cecAll");
        QCOMPARE(shown(editor), after);
        QCOMPARE(editor.isAllSelected(), all);
        QCOMPARE(editor.isCommonSelected(), common);
    }

    // When a kind offers nothing beyond the common three, locking them satisfies both
    // descriptions. The editor is expected to report this as all and not as common, so the two
    // states never hold together here.
    void onlyTheThreeCommonFunctionsCountAsAll()
    {
        UserLockEditor editor(context(), record("612", ""));
        editor.toggleCommonSelected();
        QVERIFY(editor.isAllSelected());
        QVERIFY(!editor.isCommonSelected());
    }

    void saveNeedsAPasswordWhileLocked()
    {
        const DeviceItem item = record("752", "");
        UserLockEditor editor(context(), item);
        editor.setLockOn(true);
        // A copy, taken after the lock is switched on, to show that the refused save leaves the
        // working copy untouched.
        const Json before = editor.workingCopy();
        QCOMPARE(editor.save(QString()), UserLockEditor::SaveResult::passwordMissing);
        QCOMPARE(editor.workingCopy(), before);
        QCOMPARE(editor.save(QStringLiteral("open sesame")), UserLockEditor::SaveResult::saved);
        QVERIFY(editor.formLock().on);
        // The saved text must not contain the typed password; the next check shows that the
        // password can still be verified against it.
        QVERIFY(!editor.data().contains(QStringLiteral("sesame")));
        QVERIFY(verifyUserLockPassword(QStringLiteral("open sesame"), editor.data()));
        // A stored verifier lets the lock be saved again without typing it.
        UserLockEditor again(context(), record("752", editor.data()));
        QVERIFY(again.hasPassword());
        QCOMPARE(again.save(QString()), UserLockEditor::SaveResult::saved);
        // Equal data shows that saving with an empty password keeps the stored verifier as it was.
        QCOMPARE(again.data(), editor.data());
    }

    // Saving with the lock off needs no password. The record has no installer section, so the test
    // expects save() to write an explicit false and to leave the unrelated layout entry in place.
    void saveWritesAnOffLockWhenNoneWasStored()
    {
        UserLockEditor editor(context(), record("-2", "{\"layout\": {}}"));
        QCOMPARE(editor.save(QString()), UserLockEditor::SaveResult::saved);
        QCOMPARE(editor.workingCopy()["installer"]["userLock"], false);
        QVERIFY(editor.workingCopy().contains("layout"));
    }

    void clearPasswordBecomesAVerifierOnOpening()
    {
        Json data = lockedData(true, true, true, true);
        data["installer"]["userLock"] = true;
        data["installer"]["userLockPassword"] = "1234";
        // There is no save() here: the constructor alone has to replace the clear password, and
        // data() must already be free of it.
        const UserLockEditor editor(context(), record("752", data));
        QVERIFY(!editor.data().contains(QStringLiteral("1234")));
        QVERIFY(verifyUserLockPassword(QStringLiteral("1234"), editor.data()));
    }

    // Begins with everything locked, a password, a group foreign to this kind and a layout. After
    // reset() the layout must be unchanged and each listed function open, while the foreign
    // "general" group is gone.
    void resetKeepsTheKindsDataOnly()
    {
        Json data = lockedData(true, true, true, true);
        data["installer"]["userLock"] = true;
        data["installer"]["userLockPassword"] = "whatever";
        data["layout"] = {{"deviceList", {1, 2}}};
        UserLockEditor editor(context(), record("-2", data));
        editor.reset();
        const Json &copy = editor.workingCopy();
        QCOMPARE(copy["layout"], data["layout"]);
        QCOMPARE(copy["installer"]["userLock"], false);
        QCOMPARE(copy["installer"]["userLockPassword"], "");
        QCOMPARE(editor.formLock(), FormLock{});
        QVERIFY(!copy["installer"]["lockedFunctions"].contains("general"));
        QVERIFY(!editor.isAllSelected());
        for (const QString &group : editor.groupKeys())
            for (const auto &f : editor.functions(group))
                QVERIFY2(!f.locked, qPrintable(f.key));
        // The kind's own functions must still be listed after the reset, so the loop above cannot
        // pass merely because the map was emptied.
        QVERIFY(copy["installer"]["lockedFunctions"]["layout"].contains("layoutRecovery"));
    }

    void formLockMap_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("lockOn");
        QTest::addColumn<QStringList>("locked");
        // Holds one locked function and one null entry, so the same text can be read both as
        // stored and completed from the defaults.
        const QString ipLocked = QStringLiteral(
            "{\"installer\": {\"userLock\": true, \"lockedFunctions\": {\"deviceProperties\": "
            "{\"ipaddr\": {\"enabled\": true}, \"tag\": null}}}}");
        QTest::newRow("empty data") << "-2" << "" << true << false << QStringList{};
        QTest::newRow("completed from the defaults") << "-2" << ipLocked << true << true << QStringList{"ipaddr"};
        QTest::newRow("as stored") << "-2" << ipLocked << false << true << QStringList{"ipaddr"};
        // The replaced text matches only the outer userLock flag. ipaddr keeps its own enabled
        // flag, yet nothing may count as locked while the lock as a whole is off.
        QTest::newRow("lock off locks nothing")
            << "-2" << QString(ipLocked).replace("true, \"lockedFunctions", "false, \"lockedFunctions") << true
            << false << QStringList{};
        // Valid JSON of the wrong type is treated like missing data: the defaults fill the map and
        // the lock is off.
        QTest::newRow("not an object") << "-2" << "[1]" << true << false << QStringList{};
        // Text that cannot be parsed must give an open lock even when no defaults are added.
        QTest::newRow("unreadable") << "-2" << "{oops" << false << false << QStringList{};
    }
    void formLockMap()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, data);
        QFETCH(bool, complete);
        QFETCH(bool, lockOn);
        QFETCH(QStringList, locked);
        const DeviceItem item = record(kvId, data);
        const Json map = prepareLockMap(context(), item, complete ? LockMapCompletion::withDefaults : LockMapCompletion::asStored);
        QCOMPARE(lockMapLockOn(map), lockOn);
        // Asks the record directly, without a prepared map, and must get the same answer.
        QCOMPARE(recordLockOn(item), lockOn);
        // The screens' typed view says the same as the map.
        const FormLock lock =
            prepareFormLock(context(), item, complete ? LockMapCompletion::withDefaults : LockMapCompletion::asStored);
        QCOMPARE(lock.on, lockOn);
        // Checks each common key, including those that should be open, so a function locked by
        // mistake fails as well as one left open.
        for (const QString &key : commonSelectedList()) {
            QCOMPARE(lockMapLocks(map, key), locked.contains(key));
            QCOMPARE(lock.locks(key), locked.contains(key));
        }
        // The fallback objects let this line work for the unreadable row, whose map may have no
        // installer section.
        const auto &functions = map.value("installer", Json::object()).value("lockedFunctions", Json::object());
        if (complete) {
            // The defaults and the kind's functions fill the gaps, a null entry included.
            QVERIFY(functions["deviceProperties"]["tag"].is_object());
            QVERIFY(functions["deviceProperties"].contains("canvasSettings"));
            QVERIFY(functions.contains("layout"));
        } else {
            QVERIFY(!functions.contains("layout"));
        }
    }

    // The store holds "Rack A" with id 1 and "Link" with id 2. An ownId of -1 matches neither, so
    // "Rack A" is taken; with ownId 1 the same name belongs to the record itself and is accepted.
    // Names are compared exactly, without trimming or case folding, and even a name of spaces
    // passes.
    void displayNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("ownId");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << qint64(-1) << kRequired;
        QTest::newRow("taken by another record") << "Rack A" << qint64(-1) << kNameTaken;
        QTest::newRow("its own name") << "Rack A" << qint64(1) << "";
        QTest::newRow("case counts") << "rack a" << qint64(-1) << "";
        QTest::newRow("spaces count") << "Rack A " << qint64(-1) << "";
        QTest::newRow("spaces only") << "   " << qint64(-1) << "";
    }
    void displayNames()
    {
        QFETCH(QString, name);
        QFETCH(qint64, ownId);
        QFETCH(QString, error);
        // Uses its own sandbox because the next lines overwrite the device list, which other tests
        // would otherwise share through m_sandbox.
        test::Sandbox sandbox;
        DeviceData &store = sandbox.context().devices();
        store.allDevices = {record("612", "", 1, "Rack A"), record("-3", "", 2, "Link")};
        QCOMPARE(displayNameError(store, name, ownId), error);
    }
};

QTEST_GUILESS_MAIN(TestUserLockEditor)
#include "tst_user_lock_editor.moc"
