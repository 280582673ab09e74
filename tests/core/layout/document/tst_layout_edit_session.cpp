// An outside writer's edit session over a device's stored layout: what its
// operations note is what an open layout hears, once, with the components
// it did not name kept; a draft whose store moved on is told apart; a stored
// layout no reader accepts is not written over unless the writer says so.
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/document/layout_session_sink.h"
#include "core/layout/model/button_component.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Two pages of two buttons each, a variable and a command, stamped 1000.
QString editSessionLayoutText()
{
    // The pages that empty() starts with are dropped so that the text holds p1 and p2 and nothing
    // else; the tests compare whole lists and would see a stray page.
    LayoutModel layout = LayoutModel::empty();
    layout.pages.clear();
    for (const char *pageId : {"p1", "p2"}) {
        auto page = std::make_shared<OperationPage>(QString::fromLatin1(pageId), QStringLiteral("Page"));
        // The ids come out as p1b1, p1b2, p2b1 and p2b2. The tests rely on this form: the last
        // digit less one is the index in the page. Each button starts at x 0, so a later x tells
        // which change reached it.
        for (int i = 1; i <= 2; ++i)
            page->components.append(std::make_shared<ButtonComponent>(QStringLiteral("%1b%2").arg(pageId).arg(i),
                                                                      QStringLiteral("On"), 0, 0, 10, 10));
        layout.pages.append(page);
    }
    layout.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("v1"), QStringLiteral("V"), VariableType::number, Json(1)));
    layout.commands.append(LayoutCommand::custom("c1", "Ping", Protocol::udp, "PING", PayloadFormat::string, "127.0.0.1", 5000));
    // Sessions take this stamp as their base. The commits below use 2000, so a stored text that
    // was really written can be told from this one.
    layout.lastModifiedEpochMs = 1000;
    const QString text = toJsonText(layout.toJson());
    // The text has to be taken before dispose(), as the model is not used after it.
    layout.dispose();
    return text;
}

} // namespace

// The tests share one pattern: store a layout text on a device, open it as a document, listen to
// its changed signal, edit through a LayoutEditSession and commit. They then compare three things
// that must agree: the notices heard, the open document's model and the text in the store.
// m_sandbox is the only state held between methods, and it is renewed for each test and data row.
class TestLayoutEditSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;

    // Goes through m_sandbox, so it can be called only between init() and cleanup().
    LayoutDocuments &documents() { return m_sandbox->context().layoutDocuments(); }
    // Inserts one device whose stored layout is the given text, waits for the insert to finish and
    // returns the id of the record it hands back; the -1 given here is not used afterwards. The
    // text is not parsed on the way in, which lets a test store a damaged layout as well.
    qint64 addLayoutDevice(const QString &text)
    {
        DeviceItem record = test::deviceRecord(-1, QStringLiteral("Panel"), 0, QStringLiteral("-2"));
        record.layoutData = text;
        return test::waitTask(m_sandbox->context().devices().insertDevices({record})).first().id.get();
    }
    // Looks the record up anew on each call, so it shows what a commit wrote once that commit has
    // been waited for. The result of record() is dereferenced unchecked: the id must be one that
    // addLayoutDevice() returned.
    QString stored(qint64 id) { return documents().record(id)->layoutData.get(); }

private Q_SLOTS:
    // Qt Test runs this before each test method, and before each row of a method with data, so
    // devices and stamps of one row do not reach the next.
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        // The insert in addLayoutDevice() needs the database, so its setup is waited for here
        // rather than left running.
        test::waitTask(m_sandbox->context().devices().initDatabase());
    }
    // By now the test method has returned, so its own session and document pointers are gone
    // before the sandbox is destroyed.
    void cleanup() { m_sandbox.reset(); }

    // Each row notes changes (page:component;… for components, and the
    // parts of the rest) and says what the open layout hears.
    void notedChangesAreWhatTheOpenLayoutHears_data()
    {
        // Every row moves buttons, notes other parts, or both. Each string in "heard" is one
        // expected notice, and the order of the list is the order of arrival.
        QTest::addColumn<QStringList>("moved");    // "page/component" moved by 5
        QTest::addColumn<int>("otherParts");       // noted beside them
        QTest::addColumn<QStringList>("heard");    // "parts|page|components|variables|commands" per notice
        const int commands = int(LayoutChange::commands);
        const int components = int(LayoutChange::components);
        QTest::newRow("one component") << QStringList{"p1/p1b2"} << 0
                                       << QStringList{QStringLiteral("%1|p1|p1b2||").arg(components)};
        // p1b2 is moved and noted twice but is named once, and the ids stand in the order first
        // noted: p1b2, then p1b1.
        QTest::newRow("two of one page, noted twice once")
            << QStringList{"p1/p1b2", "p1/p1b1", "p1/p1b2"} << 0
            << QStringList{QStringLiteral("%1|p1|p1b2,p1b1||").arg(components)};
        // With a single page involved, both kinds of change fit in one notice, whose parts are the
        // two flags or-ed together.
        QTest::newRow("one page with a command")
            << QStringList{"p2/p2b1"} << commands << QStringList{QStringLiteral("%1|p2|p2b1||c1").arg(components | commands)};
        // A notice has one pageId, so changes on two pages cannot share it. The commit is then
        // heard as three: the command with no page, then p1, then p2.
        QTest::newRow("two pages with a command")
            << QStringList{"p1/p1b1", "p2/p2b2"} << commands
            << QStringList{QStringLiteral("%1||||c1").arg(commands), QStringLiteral("%1|p1|p1b1||").arg(components),
                           QStringLiteral("%1|p2|p2b2||").arg(components)};
        // With no moves the loop over targets does not run, so the renamed command is the
        // session's sole change.
        QTest::newRow("a command alone") << QStringList() << commands << QStringList{QStringLiteral("%1||||c1").arg(commands)};
    }
    void notedChangesAreWhatTheOpenLayoutHears()
    {
        QFETCH(QStringList, moved);
        QFETCH(int, otherParts);
        QFETCH(QStringList, heard);
        const qint64 id = addLayoutDevice(editSessionLayoutText());
        const std::shared_ptr<LayoutDocument> document = documents().open(id);
        // Keeps the component objects themselves, not copies, so that identity can be compared
        // after the commit. Holding the pointers also keeps replaced objects alive, so a new one
        // cannot turn up at an old address and pass for it.
        QHash<QString, ComponentPtr> before;
        for (const PagePtr &page : document->layout().pages)
            for (const ComponentPtr &component : page->components)
                before.insert(component->id, component);
        // None of the rows names a variable, so this same object must still be in the open layout
        // at the end.
        const auto variable = document->layout().variables.first();
        QList<LayoutChange> notices;
        connect(document.get(), &LayoutDocument::changed, this, [&notices](const LayoutChange &change) { notices << change; });

        LayoutEditSession session(documents(), id);
        QCOMPARE(session.baseEpochMs(), qint64(1000));
        for (const QString &target : moved) {
            // "p1/p1b2" gives page p1 here and component p1b2 below.
            const QString pageId = target.section(u'/', 0, 0);
            // The component is changed in place and then handed back through replaceComponent(),
            // which is what notes it. A target listed twice is moved twice, so it ends at x 10.
            const ComponentPtr component = session.component(pageId, target.section(u'/', 1));
            QVERIFY(component);
            component->x += 5;
            QVERIFY(session.replaceComponent(pageId, component));
        }
        // The draft is edited directly here, which the session does not see by itself; note() says
        // which part and which command changed.
        if (otherParts) {
            session.draft().commands.first().name = QStringLiteral("Ping 2");
            LayoutChange change;
            change.parts = LayoutChange::Parts(otherParts);
            change.commandIds = {QStringLiteral("c1")};
            session.note(change);
        }
        QVERIFY(session.hasChanges());
        // waitTask() runs the commit to its end and gives its answer. The 2000 becomes the
        // layout's new stamp, checked below in both the open model and the store.
        QVERIFY(test::waitTask(session.commit(2000, UnreadableStoredLayout::refuse)));

        // Retries while events are processed, since a notice may arrive after the commit has
        // finished. The loop below indexes notices by the rows of heard, so the sizes must agree
        // first.
        QTRY_COMPARE(notices.size(), heard.size());
        for (qsizetype i = 0; i < heard.size(); ++i) {
            const LayoutChange &notice = notices.at(i);
            // The number fills %1 first, then the four strings fill %2 to %5 in one pass. A move
            // of p1b2 alone gives the components flag, then "|p1|p1b2||", with the variable and
            // command fields empty.
            QCOMPARE(QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(int(notice.parts))
                         .arg(notice.pageId, notice.componentIds.join(u','), notice.variableIds.join(u','),
                              notice.commandIds.join(u',')),
                     heard.at(i));
        }
        // What it did not name keeps its object; what it named is the draft's.
        for (const PagePtr &page : document->layout().pages)
            for (const ComponentPtr &component : page->components)
                QCOMPARE(component == before.value(component->id),
                         !moved.contains(page->id + QLatin1Char('/') + component->id));
        QCOMPARE(document->layout().variables.first(), variable);
        QCOMPARE(document->layout().lastModifiedEpochMs, qint64(2000));
        // The store holds the draft's text, which the open layout reads as.
        const QString text = stored(id);
        QCOMPARE(LayoutStorage::storedLayoutEpochMs(text), qint64(2000));
        // Compares the full text, so a difference in any written value, the stamp included, would
        // show.
        QCOMPARE(toJsonText(document->layout().toJson()), text);
        // The change came from the store, so the open document must not take it for an unsaved
        // edit of its own.
        QVERIFY(!document->isDirty());
    }

    // An operation that does not say what it changed leaves it to the open
    // layout: it hears the changed component alone and keeps the others.
    void untoldChangesAreWorkedOutByTheOpenLayout()
    {
        const qint64 id = addLayoutDevice(editSessionLayoutText());
        const std::shared_ptr<LayoutDocument> document = documents().open(id);
        // Held as an object to check later that a button on the untouched page was not rebuilt.
        const ComponentPtr kept = document->layout().getPageById(QStringLiteral("p1"))->components.first();
        QList<LayoutChange> notices;
        connect(document.get(), &LayoutDocument::changed, this, [&notices](const LayoutChange &change) { notices << change; });

        LayoutEditSession session(documents(), id);
        QVERIFY(!session.hasChanges());
        // Changes the draft's own component without replaceComponent(), so nothing is noted until
        // noteUntold() is called. Without that call the session would have no changes to report.
        session.component(QStringLiteral("p2"), QStringLiteral("p2b1"))->x += 5;
        session.noteUntold();
        QVERIFY(session.hasChanges());
        QVERIFY(test::waitTask(session.commit(2000, UnreadableStoredLayout::refuse)));

        QTRY_COMPARE(notices.size(), 1);
        // The notice must be a precise one. One that replaces the contents would also bring the
        // new x, but would not tell listeners that p2b1 alone changed.
        QVERIFY(!notices.first().replacesContents());
        QCOMPARE(notices.first().pageId, QStringLiteral("p2"));
        QCOMPARE(notices.first().componentIds, QStringList{QStringLiteral("p2b1")});
        QCOMPARE(document->layout().getPageById(QStringLiteral("p1"))->components.first(), kept);
        QCOMPARE(document->layout().getPageById(QStringLiteral("p2"))->components.first()->x, 5.0);
        QCOMPARE(toJsonText(document->layout().toJson()), stored(id));
    }

    // The library's operations change the draft as the open document's own
    // do, and note what they changed: the open layout hears it and holds the
    // same library afterwards.
    void libraryOperationsAreHeard_data()
    {
        // An operation is a verb and a target id, where the first letter of the id gives its kind:
        // c for a command, v for a variable, m for a macro. "library" has five fields parted by
        // semicolons, and an empty field means an empty list.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("heard");    // "parts|commands|variables"
        QTest::addColumn<QString>("library");  // "commands;macros;folders;order;variables" after it
        const int commands = int(LayoutChange::commands);
        QTest::newRow("new command") << "put c2" << QStringLiteral("%1|c2|").arg(commands) << "c1:Ping,c2:Two;m1:One;;;v1";
        // A put over an id already there replaces that entry: c1 goes from Ping to Two and the
        // list still has one command.
        QTest::newRow("command over its id") << "put c1" << QStringLiteral("%1|c1|").arg(commands) << "c1:Two;m1:One;;;v1";
        QTest::newRow("command removed") << "remove c1" << QStringLiteral("%1|c1|").arg(commands) << ";m1:One;;;v1";
        // Macro changes are heard by their flag alone, so both id fields after it are empty.
        QTest::newRow("new macro") << "put m2" << QStringLiteral("%1||").arg(int(LayoutChange::macros)) << "c1:Ping;m1:One,m2:Two;;;v1";
        QTest::newRow("macro over its id") << "put m1" << QStringLiteral("%1||").arg(int(LayoutChange::macros)) << "c1:Ping;m1:Two;;;v1";
        QTest::newRow("macro removed") << "remove m1" << QStringLiteral("%1||").arg(int(LayoutChange::macros)) << "c1:Ping;;;;v1";
        QTest::newRow("new variable") << "put v2" << QStringLiteral("%1||v2").arg(int(LayoutChange::variables))
                                      << "c1:Ping;m1:One;;;v1,v2";
        // The library field lists variables by id only, so replacing v1 leaves it as it was; the
        // new content is covered by comparing the open layout with the stored text.
        QTest::newRow("variable over its id") << "put v1" << QStringLiteral("%1||v1").arg(int(LayoutChange::variables))
                                              << "c1:Ping;m1:One;;;v1";
        QTest::newRow("variable removed") << "remove v1" << QStringLiteral("%1||v1").arg(int(LayoutChange::variables))
                                          << "c1:Ping;m1:One;;;";
        QTest::newRow("folders") << "folders" << QStringLiteral("%1||").arg(int(LayoutChange::folders)) << "c1:Ping;m1:One;f1;f:f1,c:c1;v1";
    }
    void libraryOperationsAreHeard()
    {
        QFETCH(QString, operation);
        QFETCH(QString, heard);
        QFETCH(QString, library);
        // The shared text has no macro, so it is read back, given m1 and written out again before
        // it is stored.
        LayoutModel seed = LayoutModel::fromJson(Json::parse(editSessionLayoutText().toStdString()));
        LayoutMacro macro;
        macro.id = QStringLiteral("m1");
        macro.name = QStringLiteral("One");
        seed.macros.append(macro);
        const qint64 id = addLayoutDevice(toJsonText(seed.toJson()));
        seed.dispose();
        const std::shared_ptr<LayoutDocument> document = documents().open(id);
        QList<LayoutChange> notices;
        connect(document.get(), &LayoutDocument::changed, this, [&notices](const LayoutChange &change) { notices << change; });

        LayoutEditSession session(documents(), id);
        // Removing an id that is not there answers false and must note nothing, which the
        // hasChanges() check after it confirms.
        QVERIFY(!session.removeCommand(QStringLiteral("none")) && !session.removeMacro(QStringLiteral("none"))
                && !session.removeVariable(QStringLiteral("none")));
        QVERIFY(!session.hasChanges());
        // Takes all that follows the first space: "put c2" gives c2, while "folders" gives an
        // empty target, so that operation is matched whole before the target is looked at.
        const QString target = operation.section(u' ', 1);
        if (operation == QLatin1String("folders")) {
            // Folders and order are set in one call. The order holds prefixed ids, f: for a folder
            // and c: for a command, so here the folder comes before c1.
            session.setCommandFolders({CommandFolder{QStringLiteral("f1"), QStringLiteral("Scenes")}}, {"f:f1", "c:c1"});
        } else if (operation.startsWith(QLatin1String("remove"))) {
            QVERIFY(target.startsWith(u'c')   ? session.removeCommand(target)
                    : target.startsWith(u'v') ? session.removeVariable(target)
                                              : session.removeMacro(target));
        } else if (target.startsWith(u'v')) {
            session.putVariable(std::make_shared<LayoutVariable>(target, QStringLiteral("W"), VariableType::number, Json(2)));
        } else if (target.startsWith(u'c')) {
            session.putCommand(LayoutCommand::custom(target, "Two", Protocol::udp, "X", PayloadFormat::string, "127.0.0.1", 5000));
        } else {
            // Reuses the seeded macro with a new name. With m1 it replaces the seeded entry, with
            // m2 it adds a second one.
            macro.id = target;
            macro.name = QStringLiteral("Two");
            session.putMacro(macro);
        }
        QVERIFY(test::waitTask(session.commit(2000, UnreadableStoredLayout::refuse)));

        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(QStringLiteral("%1|%2|%3")
                     .arg(int(notices.first().parts))
                     .arg(notices.first().commandIds.join(u','), notices.first().variableIds.join(u',')), heard);
        const LayoutModel &open = document->layout();
        QStringList commandNames, macroNames, folderIds, variableIds;
        for (const LayoutCommand &command : open.commands)
            commandNames << command.id + u':' + command.name;
        for (const LayoutMacro &entry : open.macros)
            macroNames << entry.id + u':' + entry.name;
        for (const CommandFolder &folder : open.commandFolders)
            folderIds << folder.id;
        for (const auto &variable : open.variables)
            variableIds << variable->id;
        // Builds the same five fields as the row. After "put c2" this is
        // "c1:Ping,c2:Two;m1:One;;;v1", with no folders and no order.
        QCOMPARE(QStringList({commandNames.join(u','), macroNames.join(u','), folderIds.join(u','), open.commandOrder.join(u','),
                                 variableIds.join(u',')})
                     .join(u';'),
                 library);
        QCOMPARE(toJsonText(open.toJson()), stored(id));
    }

    // An entry put as its writer gave it is stored in that form, which reads
    // as the draft's entry; the open layout takes the entry with the keys no
    // reader knows. A later put or removal of that id leaves no stale form.
    void entriesStoredAsWritten_data()
    {
        QTest::addColumn<QString>("then");  // what follows the written put
        QTest::newRow("kept") << "";
        QTest::newRow("put again") << "put";
        QTest::newRow("removed") << "remove";
    }
    void entriesStoredAsWritten()
    {
        QFETCH(QString, then);
        const qint64 id = addLayoutDevice(editSessionLayoutText());
        const std::shared_ptr<LayoutDocument> document = documents().open(id);
        // A count is enough here, as this test checks the contents and needs to know only that the
        // commit has been heard.
        int notices = 0;
        connect(document.get(), &LayoutDocument::changed, this, [&notices] { ++notices; });
        // A text payload, which the model writes as hexadecimal.
        const Json command = Json::parse(R"({"id":"c1","name":"Two","type":"custom","protocol":"udp","target":"127.0.0.1",
                                             "port":5000,"payload":"HI","payloadString":"HI"})");
        const Json macro = Json::parse(R"({"id":"m1","name":"Scene","extra":1})");

        LayoutEditSession session(documents(), id);
        // Each put passes two forms of one entry: the parsed one for the draft and the JSON as
        // written for the store.
        session.putCommand(LayoutCommand::fromJson(command), command);
        session.putMacro(LayoutMacro::fromJson(macro), macro);
        // The draft holds the hexadecimal payload while the written JSON says "HI", so the two
        // forms really differ and the checks below can tell which one was stored.
        QCOMPARE(session.draft().findCommand(QStringLiteral("c1"))->payload, LayoutCommand::stringToHex(QStringLiteral("HI")));
        if (then == QLatin1String("put")) {
            // Putting the draft's entry without a written form drops the form kept from the first
            // put; were it kept, the store would still say "HI".
            session.putCommand(*session.draft().findCommand(QStringLiteral("c1")));
            session.putMacro(session.draft().macros.first());
        } else if (then == QLatin1String("remove")) {
            QVERIFY(session.removeCommand(QStringLiteral("c1")) && session.removeMacro(QStringLiteral("m1")));
        }
        QVERIFY(test::waitTask(session.commit(2000, UnreadableStoredLayout::refuse)));

        // The local variable hides the method of the same name, hence this->.
        const Json stored = Json::parse(this->stored(id).toStdString());
        // The open layout must have taken the commit before its JSON is read on the next line;
        // otherwise the old c1, Ping, would be compared.
        QTRY_VERIFY(notices > 0);
        const Json open = document->layout().toJson();
        if (then == QLatin1String("remove")) {
            QCOMPARE(stored["commands"], Json::array());
            QCOMPARE(stored["macros"], Json::array());
        } else if (then == QLatin1String("put")) {
            // Both sides are now in the model's own form, since no written form is left.
            QCOMPARE(stored["commands"], open["commands"]);
            QCOMPARE(stored["macros"], open["macros"]);
        } else {
            // Compares the whole list, so it also shows that the written c1 took the place of the
            // seeded one rather than joining it.
            QCOMPARE(stored["commands"], Json::array({command}));
            QCOMPARE(stored["macros"], Json::array({macro}));
        }
        // The checks read entry 0 of both lists, which are empty after a removal.
        if (then != QLatin1String("remove")) {
            QCOMPARE(open["commands"][0]["payload"], Json(LayoutCommand::stringToHex(QStringLiteral("HI"))));
            QCOMPARE(open["macros"][0]["extra"], 1);
            QCOMPARE(open["macros"][0]["name"], "Scene");
        }
        // The store reads as the open layout.
        LayoutModel reread = LayoutModel::fromJson(stored);
        QCOMPARE(reread.commands, document->layout().commands);
        QCOMPARE(reread.macros.size(), document->layout().macros.size());
        // Macros are compared by their JSON, so keys such as "extra" count too. The sizes were
        // compared first, which keeps the index valid in both lists.
        for (qsizetype i = 0; i < reread.macros.size(); ++i)
            QCOMPARE(reread.macros[i].toJson(), document->layout().macros[i].toJson());
        reread.dispose();
    }

    // A write stored since the session read the layout is seen, so that the
    // draft is not written over it.
    void aWriteSinceTheReadIsSeen()
    {
        const qint64 id = addLayoutDevice(editSessionLayoutText());
        LayoutEditSession session(documents(), id);
        QVERIFY(!session.storeMoved());
        QCOMPARE(session.currentEpochMs(), qint64(1000));
        QString later = editSessionLayoutText();
        // This matches the key and value exactly as toJsonText() writes them, with no space after
        // the colon. If that form changed, the text would keep its stamp of 1000 and the checks
        // for 1500 would fail.
        later.replace(QStringLiteral("\"lastModifiedEpochMs\":1000"), QStringLiteral("\"lastModifiedEpochMs\":1500"));
        QVERIFY(test::waitTask(documents().writeFromOutside(id, later)));
        // The session asks the store anew: its current stamp is now 1500, while the base stays at
        // the 1000 it read at the start. That difference tells a writer that the draft is out of
        // date.
        QVERIFY(session.storeMoved());
        QCOMPARE(session.currentEpochMs(), qint64(1500));
        QCOMPARE(session.baseEpochMs(), qint64(1000));
    }

    // Over a stored layout no reader accepts the draft is an empty stand-in
    // and committing it is refused, the stored text kept, unless the writer
    // means to replace it.
    void anUnreadableStoredLayoutIsKeptUnlessReplaced_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("refused") << false;
        QTest::newRow("replaced") << true;
    }
    void anUnreadableStoredLayoutIsKeptUnlessReplaced()
    {
        QFETCH(bool, replace);
        // The text breaks off after "id":, so it is not valid JSON and cannot be read as a layout.
        const QString damaged = QStringLiteral(R"({"version":"1.0.0","pages":[{"id":)");
        const qint64 id = addLayoutDevice(damaged);
        LayoutEditSession session(documents(), id);
        QVERIFY(session.isUnreadable());
        QCOMPARE(session.draft().pages.size(), 1);
        const UnreadableStoredLayout unreadable = replace ? UnreadableStoredLayout::replace : UnreadableStoredLayout::refuse;
        if (replace) {
            QVERIFY(test::waitTask(session.commit(2000, unreadable)));
            QCOMPARE(LayoutStorage::storedLayoutEpochMs(stored(id)), qint64(2000));
        } else {
            // The refusal is an exception that comes out through waitTask(), not a false answer.
            // The stored text must then be the damaged one, unchanged.
            QVERIFY_THROWS_EXCEPTION(LayoutUnreadableError, test::waitTask(session.commit(2000, unreadable)));
            QCOMPARE(stored(id), damaged);
        }
    }
    // The editor's reports through a sink over the draft: each report the
    // page can take replaces its component, group or command and is heard
    // as what changed; one it cannot take (a component or group not there,
    // a list with one missing) changes nothing and answers false.
    void editReportsReachTheDraft_data()
    {
        // A report is a kind followed by target ids parted by commas. All of them go through a
        // sink made for page p1.
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("heard");  // "parts|page|components|commands", empty when nothing was noted
        const int components = int(LayoutChange::components);
        QTest::newRow("component") << "component p1b2" << true << QStringLiteral("%1|p1|p1b2|").arg(components);
        // p2b1 does exist in the layout, but not on the sink's page, so the report is refused.
        QTest::newRow("component of another page") << "component p2b1" << false << "";
        QTest::newRow("components") << "components p1b2,p1b1" << true << QStringLiteral("%1|p1|p1b2,p1b1|").arg(components);
        // The list is taken whole or not at all: p1b1 could be replaced, but p2b1 is not on the
        // page, so p1b1 must stay where it was.
        QTest::newRow("components with one missing") << "components p1b1,p2b1" << false << "";
        // A group belongs to no page in the notice, so the page and component fields stay empty.
        QTest::newRow("group") << "group g1" << true << QStringLiteral("%1|||").arg(int(LayoutChange::groups));
        QTest::newRow("unknown group") << "group g9" << false << "";
        QTest::newRow("component with a command")
            << "command p1b1" << true
            << QStringLiteral("%1|p1|p1b1|c1").arg(components | int(LayoutChange::commands));
        QTest::newRow("group with a command")
            << "groupcommand g1" << true << QStringLiteral("%1|||c1").arg(int(LayoutChange::groups | LayoutChange::commands));
    }
    void editReportsReachTheDraft()
    {
        QFETCH(QString, report);
        QFETCH(bool, taken);
        QFETCH(QString, heard);
        LayoutModel seed = LayoutModel::fromJson(Json::parse(editSessionLayoutText().toStdString()));
        ButtonGroup seededGroup;
        seededGroup.id = QStringLiteral("g1");
        seededGroup.name = QStringLiteral("Inputs");
        seededGroup.componentIds = {QStringLiteral("p1b1"), QStringLiteral("p1b2")};
        seed.addGroup(seededGroup);
        const qint64 id = addLayoutDevice(toJsonText(seed.toJson()));
        seed.dispose();
        // Taken before the session exists, to show later that a refused report left the store
        // alone.
        const QString before = stored(id);
        const std::shared_ptr<LayoutDocument> document = documents().open(id);
        QList<LayoutChange> notices;
        connect(document.get(), &LayoutDocument::changed, this, [&notices](const LayoutChange &change) { notices << change; });

        LayoutEditSession session(documents(), id);
        LayoutSessionSink sink(session, QStringLiteral("p1"));
        const QString what = report.section(u' ', 0, 0);
        const QStringList targets = report.section(u' ', 1).split(u',');
        // Makes a fresh button under the given id at x 40. The seeded ones are at x 0, so the
        // position tells whether the report was applied.
        const auto moved = [](const QString &componentId) {
            auto button = std::make_shared<ButtonComponent>(componentId, QStringLiteral("Moved"), 40, 0, 10, 10);
            return ComponentPtr(button);
        };
        ButtonGroup group = seededGroup;
        // For "group g9" this gives the copy an id that the draft does not have, which makes it
        // the unknown group. Reports about components leave the copy unused.
        group.id = targets.first();
        group.name = QStringLiteral("Renamed");
        // Has the id of the seeded command, so taking it renames Ping to Pong instead of adding a
        // second command.
        const LayoutCommand command = LayoutCommand::custom("c1", "Pong", Protocol::udp, "PONG", PayloadFormat::string, "127.0.0.1", 5000);
        bool answer = false;
        if (what == QLatin1String("component")) {
            answer = sink.componentUpdated(moved(targets.first()));
        } else if (what == QLatin1String("components")) {
            QList<ComponentPtr> list;
            for (const QString &target : targets)
                list << moved(target);
            answer = sink.componentsUpdated(list);
        } else if (what == QLatin1String("group")) {
            answer = sink.groupUpdated(group);
        } else if (what == QLatin1String("command")) {
            answer = sink.componentUpdatedWithCommands(moved(targets.first()), {command});
        } else {
            answer = sink.groupUpdatedWithCommands(group, {command});
        }
        QCOMPARE(answer, taken);
        QCOMPARE(session.hasChanges(), taken);
        // A refused report must leave no trace: both first buttons are still at x 0, the group has
        // its old name and the store its old text. The row ends here because there is nothing to
        // commit.
        if (!taken) {
            QCOMPARE(session.draft().getPageById(QStringLiteral("p2"))->components.first()->x, 0.0);
            QCOMPARE(session.draft().getPageById(QStringLiteral("p1"))->components.first()->x, 0.0);
            QCOMPARE(session.draft().buttonGroups.first().name, QStringLiteral("Inputs"));
            QCOMPARE(stored(id), before);
            return;
        }
        QVERIFY(test::waitTask(session.commit(2000, UnreadableStoredLayout::refuse)));
        QTRY_COMPARE(notices.size(), 1);
        const LayoutChange &notice = notices.first();
        QCOMPARE(QStringLiteral("%1|%2|%3|%4")
                     .arg(int(notice.parts))
                     .arg(notice.pageId, notice.componentIds.join(u','), notice.commandIds.join(u',')),
                 heard);
        const LayoutModel &open = document->layout();
        // For components the last digit of the id gives the place in the page: p1b2 has 2, so
        // index 1, which must now be at x 40.
        if (what.startsWith(QLatin1String("group")))
            QCOMPARE(open.buttonGroups.first().name, QStringLiteral("Renamed"));
        else
            for (const QString &target : targets)
                QCOMPARE(open.getPageById(QStringLiteral("p1"))->components.at(target.back().digitValue() - 1)->x, 40.0);
        // Rows whose expected notice ends in c1 carried a command and must show Pong; in the
        // others the command is still Ping.
        QCOMPARE(open.commands.first().name, heard.endsWith(QLatin1String("c1")) ? QStringLiteral("Pong") : QStringLiteral("Ping"));
        QCOMPARE(toJsonText(open.toJson()), stored(id));
    }
};

// Runs the tests with an application object but no GUI, which still gives the event processing
// that the retrying checks need. The .moc file is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLayoutEditSession)
#include "tst_layout_edit_session.moc"
