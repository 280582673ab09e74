/*
 * Checks how commands are sorted into folders, how one folder is exported and imported as a JSON
 * bundle, and how a single pasted command is read. Commands know their folder by folderId, while
 * the display order is a separate list of keys, "f:" for a folder and "c:" for a command, and an
 * import has to keep the two in step. The import tests start from the same sample library and
 * import into its first folder. A refused bundle must leave the library exactly as it was, an
 * accepted one replaces the commands of that folder and leaves the others in place.
 */
#include "core/layout/model/command_folders.h"
#include "core/layout/model/layout_errors.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The name is the id in capitals and the payload is the id itself, so commands built from
// different ids differ in content as well.
LayoutCommand commandInFolder(const QString &id, std::optional<QString> folderId)
{
    LayoutCommand c = LayoutCommand::custom(id, id.toUpper(), Protocol::tcp, id, PayloadFormat::string, "10.0.0.1", 23);
    c.folderId = std::move(folderId);
    return c;
}

// Folder f1 holds a and b, f2 holds x, top holds t.
LayoutCommandLibrary sample()
{
    LayoutCommandLibrary layout;
    layout.commands = {commandInFolder("a", "f1"), commandInFolder("t", std::nullopt), commandInFolder("b", "f1"), commandInFolder("x", "f2")};
    layout.commandFolders = {{"f1", "Lights"}, {"f2", "Screens"}};
    // Each folder key is followed by its commands. The order differs from the command list on
    // purpose, b before a and f2 before f1, so a test can tell which of the two a result came
    // from.
    layout.commandOrder = {"f:f2", "c:x", "f:f1", "c:b", "c:a", "c:t"};
    return layout;
}

// Writes commands, folders and order into one byte string. Comparing it before and after a call
// shows a change in any of the three, down to a single field the writers emit.
QByteArray snapshot(const LayoutCommandLibrary &layout)
{
    Json json = Json::object();
    json["commands"] = Json::array();
    for (const LayoutCommand &c : layout.commands)
        json["commands"].push_back(c.toJson());
    json["folders"] = Json::array();
    for (const CommandFolder &f : layout.commandFolders)
        json["folders"].push_back(f.toJson());
    json["order"] = layout.commandOrder;
    return toJsonBytes(json);
}

// Follows the order of the list it is given, so the tests can also check where an import puts its
// commands.
QString ids(const QList<LayoutCommand> &commands)
{
    QStringList list;
    for (const LayoutCommand &c : commands)
        list.append(c.id);
    return list.join(',');
}

// A short command without a folderId; after an import the folder can only have come from the
// import itself.
QString commandJson(const QString &id)
{
    return QStringLiteral(R"({"id":"%1","name":"N","type":"custom","protocol":"tcp"})").arg(id);
}

} // namespace

class TestCommandFolders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void displayOrder()
    {
        LayoutCommandLibrary layout;
        layout.commands = {commandInFolder("a", "f"), commandInFolder("b", "f"), commandInFolder("c", "f")};
        layout.commandOrder = {"c:b", "c:a", "c:b"};
        // b is listed twice but shown once, at its first place. c has no key in the order and
        // still appears, after the ordered ones.
        QCOMPARE(ids(orderedCommandsInFolder(layout, "f")), QStringLiteral("b,a,c"));
        // The keys come back as stored: the repeated "c:b" stays and no key is made up for c. Only
        // the display list is tidied.
        QCOMPARE(commandOrderKeysForFolder(layout, "f"), QStringList({"c:b", "c:a", "c:b"}));
    }

    void refusedBundles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // In the sample, a lies in the folder being replaced and t at top level. Reusing a is
        // therefore allowed, while t clashes with a command outside.
        const QString a = commandJson("a"), t = commandJson("t");
        // The text "1" is refused though the message shows a plain 1: the marker has to be a
        // number.
        QTest::newRow("marker as text") << R"({"kelzoCommandFolderBundle":"1","commands":[]})"
                                        << "Unsupported kelzoCommandFolderBundle version: 1 (expected 1)";
        QTest::newRow("no marker") << R"({"commands":[]})" << "Unsupported kelzoCommandFolderBundle version: null (expected 1)";
        QTest::newRow("marker 2") << R"({"kelzoCommandFolderBundle":2,"commands":[]})"
                                  << "Unsupported kelzoCommandFolderBundle version: 2 (expected 1)";
        QTest::newRow("no commands") << R"({"kelzoCommandFolderBundle":1})" << "Missing or invalid \"commands\" array";
        // The position in the message counts from 0, so the second element is commands[1].
        QTest::newRow("element not object") << QStringLiteral(R"({"kelzoCommandFolderBundle":1,"commands":[%1,5]})").arg(a)
                                            << "commands[1] is not an object";
        QTest::newRow("duplicate id") << QStringLiteral(R"({"kelzoCommandFolderBundle":1,"commands":[%1,%1]})").arg(a)
                                      << "Duplicate command id \"a\" in \"commands\" array";
        QTest::newRow("id outside folder") << QStringLiteral(R"({"kelzoCommandFolderBundle":1,"commands":[%1,%2]})").arg(a, t)
                                           << "Command id \"t\" already exists outside this folder. Change or remove that id in the JSON, or remove the conflicting command first.";
        // A bundle holds one folder, so its order may name commands only; even the key of the
        // folder itself is refused.
        QTest::newRow("folder entry in order") << QStringLiteral(R"({"kelzoCommandFolderBundle":1,"commands":[%1],"commandOrder":["f:f1"]})").arg(a)
                                               << "commandOrder entries must start with \"c:\" (got \"f:f1\")";
        // An entry that is no text is shown as text in the same message, not reported as a type
        // error.
        QTest::newRow("number in order") << QStringLiteral(R"({"kelzoCommandFolderBundle":1,"commands":[%1],"commandOrder":[5]})").arg(a)
                                         << "commandOrder entries must start with \"c:\" (got \"5\")";
        QTest::newRow("unknown id in order") << QStringLiteral(R"({"kelzoCommandFolderBundle":1,"commands":[%1],"commandOrder":["c:zz"]})").arg(a)
                                             << "commandOrder references unknown command id \"zz\"";
        QTest::newRow("root not object") << "[]" << "JSON root must be an object";
        // An empty message means that only the refusal is checked. The wording for broken JSON or
        // an unreadable command is left open.
        QTest::newRow("trailing comma") << R"({"kelzoCommandFolderBundle":1,"commands":[],})" << "";
        QTest::newRow("command does not read") << R"({"kelzoCommandFolderBundle":1,"commands":[{"id":"q"}]})" << "";
    }
    void refusedBundles()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        LayoutCommandLibrary layout = sample();
        // Taken before the call, because the import works on the library in place. The comparison
        // at the end proves that nothing was changed ahead of the error.
        const QByteArray before = snapshot(layout);
        try {
            applyFolderBundleImportFromJsonString(layout, layout.commandFolders.first(), text);
            QFAIL("the bundle was taken");
        } catch (const KelzoException &e) {
            if (!message.isEmpty())
                QCOMPARE(e.message(), message);
        }
        QCOMPARE(snapshot(layout), before);
    }

    void importReplacesFolder_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("expectedOrder");
        QTest::addColumn<QString>("expectedIds");
        // Both commands of f1 go, but the folder and its key "f:f1" stay, as does everything
        // belonging to f2 and the top level.
        QTest::newRow("empty empties the folder") << "" << "" << QStringList({"f:f2", "c:x", "f:f1", "c:t"}) << "t,x";
        // a is replaced, n is new and b, which the bundle lacks, is removed. Without an order in
        // the bundle the keys follow its command list. In the library the untouched t and x come
        // first, then the imported ones.
        QTest::newRow("replaces and adds in bundle order") << commandJson("a") + "," + commandJson("n") << ""
            << QStringList({"f:f2", "c:x", "f:f1", "c:a", "c:n", "c:t"}) << "t,x,a,n";
        // The bundle's order puts m first and its repeat is kept; a and n, not named there, follow
        // in bundle order. The command list ignores that order and stays a, n, m.
        QTest::newRow("partial order first, twice kept") << commandJson("a") + "," + commandJson("n") + "," + commandJson("m")
            << R"(,"commandOrder":["c:m","c:m"])"
            << QStringList({"f:f2", "c:x", "f:f1", "c:m", "c:m", "c:a", "c:n", "c:t"}) << "t,x,a,n,m";
    }
    void importReplacesFolder()
    {
        QFETCH(QString, commands);
        QFETCH(QString, order);
        QFETCH(QStringList, expectedOrder);
        QFETCH(QString, expectedIds);
        LayoutCommandLibrary layout = sample();
        // The marker is 1.0 here and is accepted, so a real number equal to 1 counts as version 1.
        // The order text brings its own leading comma, so an empty one leaves valid JSON.
        applyFolderBundleImportFromJsonString(
            layout, layout.commandFolders.first(),
            QStringLiteral(R"({"kelzoCommandFolderBundle":1.0,"commands":[%1]%2})").arg(commands, order));
        QCOMPARE(layout.commandOrder, expectedOrder);
        QCOMPARE(ids(layout.commands), expectedIds);
        // t and x were there before and are skipped; whatever else is in the library came from the
        // bundle and must carry the id of the folder.
        for (const LayoutCommand &c : layout.commands)
            if (c.id != "t" && c.id != "x")
                QCOMPARE(c.folderId, QStringLiteral("f1"));
    }

    void exportThenImportSameFolder()
    {
        LayoutCommandLibrary layout = sample();
        layout.commandOrder = {"c:t", "c:a"}; // f1 has no entry; b has none
        const CommandFolder folder = layout.commandFolders.first();
        const QString text = encodeFolderBundle(layout, folder);
        // Fixes the start of the text exactly: two-space indentation and the order of the keys,
        // marker first.
        QVERIFY(text.startsWith("{\n  \"kelzoCommandFolderBundle\": 1,\n  \"layoutVersion\": \"1.0.0\",\n  \"folder\": {\n    \"id\": \"f1\","));
        applyFolderBundleImportFromJsonString(layout, folder, text);
        QCOMPARE(ids(layout.commands), QStringLiteral("t,x,a,b"));
        // The import fills the gaps: f1 gets a key of its own, a moves behind it and b gains a
        // key. x, outside the folder, had no key and still has none.
        QCOMPARE(layout.commandOrder, QStringList({"c:t", "f:f1", "c:a", "c:b"}));
        QCOMPARE(layout.commandFolders.first(), folder);
    }

    void envelopes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result"); // id read, or the error message
        const QString c = commandJson("e");
        QTest::newRow("envelope") << QStringLiteral(R"({"kelzoCommand":1,"command":%1})").arg(c) << "e";
        QTest::newRow("bare command") << c << "e";
        // A null marker counts as no marker, so the object itself is read as the command.
        QTest::newRow("null marker reads the object") << QStringLiteral(R"({"kelzoCommand":null,"id":"o","name":"N","type":"custom","protocol":"tcp"})") << "o";
        QTest::newRow("version 2") << QStringLiteral(R"({"kelzoCommand":2,"command":%1})").arg(c)
                                   << "Unsupported kelzoCommand version: 2 (expected 1)";
        QTest::newRow("no command") << R"({"kelzoCommand":1,"command":[]})" << "Missing or invalid \"command\" object";
        QTest::newRow("list root") << "[1]" << "JSON root must be an object";
    }
    void envelopes()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        try {
            // The column serves both outcomes. A row that should fail but reads would compare an
            // id with a message and fail here, and an error of another type than LayoutFormatError
            // is not caught and fails the test too.
            QCOMPARE(parseCommandPasteJson(text).id, result);
        } catch (const LayoutFormatError &e) {
            QCOMPARE(e.message(), result);
        }
    }
};

QTEST_GUILESS_MAIN(TestCommandFolders)
#include "tst_command_folders.moc"
