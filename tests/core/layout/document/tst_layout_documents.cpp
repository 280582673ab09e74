// The open layout of a layout device: edits told once to every listener with
// what they changed, outside writes against unsaved edits, stored layouts no
// reader accepts, the runtime-state save and its background flush, a
// device reset racing a save, a received sync of an open layout, and an
// outside writer's own account of its changes.
#include "core/add_edit/record_actions.h"
#include "core/app/app_lifecycle.h"
#include "core/common/signal_latch.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/sync/sync_merge.h"
#include "core/data/device_test_records.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_errors.h"
#include "core/mcp/layout/layout_bridge.h"
#include "peers/tcp_peer.h"
#include "support/sandbox.h"
#include "support/test_clock_timer.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::TestClockTimer;

namespace {

// Writes through the device store; a gate holds writes until released.
class GatedWriter : public LayoutRecordWriter
{
public:
    // Holds only a reference to the device store, which must outlive this writer.
    explicit GatedWriter(DeviceData &devices) : m_devices(devices) {}
    // Counts a write on arrival but lists its text only after the gate, so a test can tell a write
    // that is held (arrived 1, written empty) from one let through. The record is taken by value
    // because the coroutine may be suspended after the caller's own record is gone.
    QCoro::Task<bool> write(DeviceItem record) override
    {
        ++arrived;
        // The local copy keeps the latch alive while the write waits, even if the test sets
        // another gate. A latch already released is skipped, because waiting for a signal that has
        // already been sent would never end.
        if (const std::shared_ptr<SignalLatch> held = gate; held && !held->isReleased())
            co_await qCoro(held.get(), &SignalLatch::released);
        written.append(record.layoutData.get());
        co_return co_await m_devices.updateDevice(record, false);
    }
    // Null lets every write pass at once, which is how most of the tests here run.
    std::shared_ptr<SignalLatch> gate;
    int arrived = 0;
    // The layout texts in the order they are handed to the store, added just before the store is
    // called.
    QStringList written;

private:
    DeviceData &m_devices;
};

// Every notice one listener heard.
struct Listener
{
    QList<LayoutChange> heard;
    // The connection holds this listener's address and ends with the document or the context, not
    // with the listener. A listener must therefore not be copied or moved once attached, and must
    // not go away while the document can still send changes.
    void attach(LayoutDocument &document, QObject *context)
    {
        QObject::connect(&document, &LayoutDocument::changed, context,
                         [this](const LayoutChange &change) { heard.append(change); });
    }
};

// Builds c0, c1 and so on through the model's own toJson, so the commands are well formed and a
// layout holding them is unreadable only for the reason its test sets up.
Json commandsJson(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(LayoutCommand::custom(QStringLiteral("c%1").arg(i), QStringLiteral("Cmd %1").arg(i), Protocol::tcp,
                                             QStringLiteral("PING %1").arg(i), PayloadFormat::string,
                                             QStringLiteral("127.0.0.1"), 23)
                           .toJson());
    return list;
}

// The value of each variable is its index, so v0 starts at 0. Setting it to 42 or 7 in the tests
// is therefore a real change.
Json variablesJson(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(LayoutVariable(QStringLiteral("v%1").arg(i), QStringLiteral("Var %1").arg(i), VariableType::number,
                                      Json(i))
                           .toJson());
    return list;
}

Json macrosJson(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", QStringLiteral("m%1").arg(i)}, {"name", QStringLiteral("Macro %1").arg(i)}, {"steps", Json::array()}});
    return list;
}

// A layout with page p1, button b1 and variable v0. Name and stamp are parameters because the
// tests tell the stored, the outside and the open version apart by name, and older from newer by
// stamp.
QString readableLayoutText(const QString &name = QStringLiteral("Hall"), qint64 epoch = 1000)
{
    LayoutModel layout = LayoutModel::empty();
    layout.name = name;
    layout.pages.first()->id = QStringLiteral("p1");
    layout.pages.first()->components.append(std::make_shared<ButtonComponent>(QStringLiteral("b1"), QStringLiteral("On"), 0, 0, 10, 10));
    layout.variables.append(LayoutVariable::fromJson(variablesJson(1)[0]));
    layout.lastModifiedEpochMs = epoch;
    return jsonEncode(layout.toJson());
}

// Reads the name straight from the JSON and not through LayoutModel, so a check of the stored text
// does not depend on the reader being tested. A missing name gives an empty string.
QString layoutName(const QString &text)
{
    return QString::fromStdString(parseJson(text.toUtf8()).value("name", std::string()));
}

} // namespace

// Most tests store a layout text, open it as a document and then compare three things: what the
// document shows, what its listeners heard and what the store holds. Saves pass through a
// GatedWriter and a test clock, so a test decides when a delayed save comes due and when a write
// finishes.
class TestLayoutDocuments : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // Points into the timer that layouts() owns, as m_writer points into its writer. Both are
    // valid from init until cleanup destroys the sandbox.
    TestClockTimer *m_clock = nullptr;
    GatedWriter *m_writer = nullptr;

    AppContext &context() { return m_sandbox->context(); }
    DeviceData &devices() { return context().devices(); }
    LayoutDocuments &documents() { return context().layoutDocuments(); }

    // Inserts straight into the device store, past the GatedWriter, so arrived and written start
    // at zero in each test. The placeholder id -1 is replaced by the one the store returns.
    qint64 addLayoutDevice(const QString &text)
    {
        DeviceItem record = test::deviceRecord(-1, QStringLiteral("Panel"), 0, QStringLiteral("-2"));
        record.layoutData = text;
        return test::waitTask(devices().insertDevices({record})).first().id.get();
    }
    // Reads the device record, not the open document, so it shows what has really been saved. The
    // device must exist, as the record is dereferenced unchecked.
    QString stored(qint64 id) { return documents().record(id)->layoutData.get(); }

private Q_SLOTS:
    // The raw pointers are taken before the objects are moved into layouts(), since the
    // unique_ptrs are empty afterwards. Both are replaced before a test opens a document, so no
    // save goes through the original timer or writer.
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        test::waitTask(devices().initDatabase());
        auto clock = std::make_unique<TestClockTimer>();
        m_clock = clock.get();
        context().layouts().setTimer(std::move(clock));
        auto writer = std::make_unique<GatedWriter>(devices());
        m_writer = writer.get();
        context().layouts().setWriter(std::move(writer));
    }
    void cleanup() { m_sandbox.reset(); }

    // The edit number picks the case in the switch of the test, so the rows and the cases have to
    // be kept in step. The other columns are the one notice that the edit must give.
    void twoListenersHearEachEditOnce_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QStringList>("componentIds");
        QTest::addColumn<QStringList>("variableIds");
        QTest::addColumn<QStringList>("commandIds");
        const QStringList none;
        QTest::newRow("rename page") << 0 << int(LayoutChange::pages) << "p1" << none << none << none;
        QTest::newRow("add component") << 1 << int(LayoutChange::components) << "p1" << QStringList{"b2"} << none << none;
        QTest::newRow("move component") << 2 << int(LayoutChange::components) << "p1" << QStringList{"b1"} << none << none;
        // b1 belongs to the group g1 that the test sets up, so taking it away changes the group as
        // well, and one notice names both parts.
        QTest::newRow("remove grouped component")
            << 3 << int(LayoutChange::components | LayoutChange::groups) << "p1" << QStringList{"b1"} << none << none;
        QTest::newRow("put command") << 4 << int(LayoutChange::commands) << "" << none << none << QStringList{"c9"};
        QTest::newRow("add variable") << 5 << int(LayoutChange::variables) << "" << none << QStringList{"vx"} << none;
        QTest::newRow("metadata") << 6 << int(LayoutChange::metadata) << "" << none << none << none;
        // The variable pv belongs to page p2 and goes with it. The notice has the variables flag
        // but lists no variable id; the page id alone says what went.
        QTest::newRow("remove page with its variable")
            << 7 << int(LayoutChange::pages | LayoutChange::variables) << "p2" << none << none << none;
    }
    void twoListenersHearEachEditOnce()
    {
        QFETCH(int, edit);
        QFETCH(int, parts);
        QFETCH(QString, pageId);
        QFETCH(QStringList, componentIds);
        QFETCH(QStringList, variableIds);
        QFETCH(QStringList, commandIds);

        const qint64 id = addLayoutDevice(readableLayoutText());
        std::shared_ptr<LayoutDocument> document = documents().open(id);
        QCOMPARE(documents().open(id), document); // one document per device
        // The group, the second page and its variable are put in before the listeners are
        // attached, so the notices of this preparation are not counted.
        ButtonGroup group;
        group.id = QStringLiteral("g1");
        group.name = QStringLiteral("Row");
        group.componentIds = {QStringLiteral("b1")};
        document->putGroup(group);
        const PagePtr second = document->addPage(QStringLiteral("Second"));
        // Writes through the pointer that addPage returned, so the new page has a known id that
        // the variable below and the last row can name.
        second->id = QStringLiteral("p2");
        document->addVariable(std::make_shared<LayoutVariable>(QStringLiteral("pv"), QStringLiteral("Page var"),
                                                               VariableType::string, Json(), QStringLiteral("p2")));

        Listener first, other;
        first.attach(*document, this);
        other.attach(*document, this);
        switch (edit) {
        case 0: QVERIFY(document->renamePage("p1", "Main")); break;
        case 1: QVERIFY(document->addComponent("p1", std::make_shared<ButtonComponent>("b2", "Off", 20, 0, 10, 10))); break;
        case 2: QVERIFY(document->setComponentGeometry("p1", "b1", 5, 5, 40, 40)); break;
        case 3: QCOMPARE(document->removeComponents("p1", {"b1"}), 1); break;
        case 4:
            document->putCommand(LayoutCommand::custom("c9", "New", Protocol::udp, "X", PayloadFormat::string, "127.0.0.1", 5000));
            break;
        case 5: QVERIFY(document->addVariable(std::make_shared<LayoutVariable>("vx", "X", VariableType::number, Json(1)))); break;
        case 6: document->setMetadataValue("showFeedbackBubbles", Json(true)); break;
        case 7: QVERIFY(document->removePage("p2")); break;
        }
        for (const Listener *listener : {&first, &other}) {
            // An edit that touches two parts must still come as one notice with both flags set.
            // Two notices with one flag each would fail here.
            QCOMPARE(listener->heard.size(), 1);
            const LayoutChange &change = listener->heard.first();
            QCOMPARE(int(change.parts), parts);
            QCOMPARE(change.pageId, pageId);
            QCOMPARE(change.componentIds, componentIds);
            QCOMPARE(change.variableIds, variableIds);
            QCOMPARE(change.commandIds, commandIds);
        }
        QCOMPARE(document->session(), LayoutDocument::Session::dirty);
        // The variables the document lists are the live ones.
        for (const auto &variable : document->layout().variables)
            QCOMPARE(document->variables().getVariable(variable->id), variable);
        // The loop above shows that each listed variable is live; the equal count shows that no
        // other live variable is left over, such as pv after its page was removed.
        QCOMPARE(document->variables().variables().size(), document->layout().variables.size());
    }

    // Follows one document through an outside write while it is dirty, then a discard, then an
    // outside write while it is clean. The count of notices goes 1, 1, 2, 3: the held-back write
    // is silent, and the discard and the later write give one each.
    void outsideWriteLeavesUnsavedEditsAlone()
    {
        const qint64 id = addLayoutDevice(readableLayoutText(QStringLiteral("Hall"), 1000));
        std::shared_ptr<LayoutDocument> document = documents().open(id);
        Listener listener;
        listener.attach(*document, this);
        document->setEditing(true);
        QVERIFY(document->renamePage(QStringLiteral("p1"), QStringLiteral("Edited")));
        QCOMPARE(listener.heard.size(), 1);

        // The agent stores a newer layout while the page holds unsaved edits.
        QVERIFY(test::waitTask(documents().writeFromOutside(id, readableLayoutText(QStringLiteral("Agent"), 5000))));
        // The store takes the outside text at once; only the open document holds back. From here
        // the two differ until the edits are discarded or saved.
        QCOMPARE(layoutName(stored(id)), QStringLiteral("Agent"));
        QCOMPARE(document->session(), LayoutDocument::Session::dirty);
        QVERIFY(document->hasOutsideWriteWaiting());
        QCOMPARE(document->layout().pages.first()->name, QStringLiteral("Edited"));
        QCOMPARE(*document->layout().name, QStringLiteral("Hall"));
        QCOMPARE(listener.heard.size(), 1);

        // Discarding returns to the stored layout, not to the snapshot that
        // predates the outside write; nothing is written back.
        const int writes = m_writer->written.size();
        document->discard();
        QCOMPARE(*document->layout().name, QStringLiteral("Agent"));
        QCOMPARE(document->session(), LayoutDocument::Session::clean);
        QCOMPARE(listener.heard.size(), 2);
        QVERIFY(listener.heard.last().replacesContents());
        // Forces out any delayed save before counting. Without it, a write scheduled by the
        // discard would still be waiting and the count would match by accident.
        test::waitTask(context().layouts().flushAll());
        QCOMPARE(m_writer->written.size(), writes);

        // A clean document takes the next outside write over with one notice.
        // Stamped later than the document's own last change, as a writer stamps it.
        const qint64 later = document->layout().lastModifiedEpochMs + 60000;
        QVERIFY(test::waitTask(documents().writeFromOutside(id, readableLayoutText(QStringLiteral("Agent 2"), later))));
        QCOMPARE(*document->layout().name, QStringLiteral("Agent 2"));
        QCOMPARE(listener.heard.size(), 3);
        // Only its name differs: told as that, not as a replacement.
        QCOMPARE(listener.heard.last().parts, LayoutChange::Parts(LayoutChange::metadata));
        QCOMPARE(document->session(), LayoutDocument::Session::clean);
    }

    // An open layout always has a page: one stored or written without any is
    // read with one, told with the read, and the store keeps its text until
    // something is saved; an edit that leaves none gets a blank "Page 1",
    // told with that edit.
    void layoutWithoutPagesGetsAPage()
    {
        // Takes a readable layout and empties only its page list, so the missing page is the one
        // thing that sets it apart.
        const auto pageless = [](const QString &name, qint64 epoch) {
            Json object = parseJson(readableLayoutText(name, epoch).toUtf8());
            object["pages"] = Json::array();
            return jsonEncode(object);
        };
        const QString text = pageless(QStringLiteral("Hall"), 1000);
        const qint64 id = addLayoutDevice(text);
        std::shared_ptr<LayoutDocument> document = documents().open(id);
        Listener listener;
        listener.attach(*document, this);
        QCOMPARE(document->layout().pages.size(), 1);
        // The page added while reading is no edit: no session opens, and the stored text stays
        // without pages.
        QCOMPARE(document->session(), LayoutDocument::Session::closed);
        QCOMPARE(stored(id), text);

        QVERIFY(test::waitTask(documents().writeFromOutside(id, pageless(QStringLiteral("Agent"), 5000))));
        QCOMPARE(listener.heard.size(), 1);
        QVERIFY(listener.heard.first().replacesContents());
        QCOMPARE(*document->layout().name, QStringLiteral("Agent"));
        QCOMPARE(document->layout().pages.size(), 1);
        QVERIFY(!document->isDirty());

        LayoutChange change;
        // The caller names only components, while the function passed to edit() clears the pages.
        // The notice must have the pages flag added for the blank page, or listeners would keep
        // showing the old page.
        change.parts = LayoutChange::components;
        document->edit(change, [](LayoutModel &layout) { layout.pages.clear(); });
        QCOMPARE(listener.heard.size(), 2);
        QVERIFY(listener.heard.last().touches(LayoutChange::pages));
        QCOMPARE(document->layout().pages.size(), 1);
        QCOMPARE(document->layout().pages.first()->name, QStringLiteral("Page 1"));
        QVERIFY(document->isDirty());
    }

    // Each text is valid JSON that no reader accepts. The commands, macros and variables in it are
    // well formed, so they are what would be lost if a blank layout were saved in its place.
    void unreadableStoredLayoutIsNeverWrittenOver_data()
    {
        QTest::addColumn<QString>("text");
        Json newer{{"version", "2.0.0"}, {"name", "Future"}, {"pages", Json::array({Json{{"id", "p1"}, {"name", "Main"}}})},
                   {"commands", commandsJson(14)}, {"macros", macrosJson(2)}, {"variables", variablesJson(9)}};
        QTest::newRow("unknown version") << jsonEncode(newer);
        QTest::newRow("a list") << QStringLiteral("[]");
        // The list of pages can be read, but in both pages "components" is not a list. With no
        // page left, the whole layout counts as unreadable, although its three commands are well
        // formed.
        Json broken{{"version", "1.0.0"},
                    {"pages", Json::array({Json{{"id", "p1"}, {"components", "none"}}, Json{{"id", "p2"}, {"components", 5}}})},
                    {"commands", commandsJson(3)}};
        QTest::newRow("every page fails") << jsonEncode(broken);
    }
    void unreadableStoredLayoutIsNeverWrittenOver()
    {
        QFETCH(QString, text);
        const qint64 id = addLayoutDevice(text);
        std::shared_ptr<LayoutDocument> document = documents().open(id);
        QVERIFY(document->isUnreadable());
        QVERIFY(!document->readReport().issues.isEmpty());
        QVERIFY(document->readReport().unreadableMessage().contains(QStringLiteral("could not be read")));

        // Editing, saving and writing from outside are three separate ways to replace the stored
        // text, so each is checked to throw by itself.
        QVERIFY_THROWS_EXCEPTION(LayoutUnreadableError, document->addPage(QStringLiteral("New")));
        QVERIFY_THROWS_EXCEPTION(LayoutUnreadableError, test::waitTask(document->save()));
        QVERIFY_THROWS_EXCEPTION(LayoutUnreadableError,
                                 test::waitTask(documents().writeFromOutside(id, readableLayoutText())));
        // Variable values are not saved over it either.
        document->variables().setVariableValue(QStringLiteral("v0"), Json(7));
        // A variable change does not throw, so a save it had scheduled would show only once it is
        // flushed. After this the text must be unchanged and the writer must have received
        // nothing.
        test::waitTask(context().layouts().flushAll());
        QCOMPARE(stored(id), text);
        QVERIFY(m_writer->written.isEmpty());

        // Replacing it is the caller's explicit choice.
        document->replaceUnreadable();
        document->addPage(QStringLiteral("New"));
        QVERIFY(test::waitTask(document->save()));
        QVERIFY(stored(id) != text);
        // Reads the stored text anew, so it is the saved layout that is found readable and not
        // just the open document.
        QVERIFY(!documents().readStored(id).unreadable);
    }

    // The same outside write that is refused by default goes through with the replace option. The
    // open document then takes the new layout over with a single notice and is no longer
    // unreadable.
    void outsideWriterMayReplaceUnreadableWhenAsked()
    {
        const qint64 id = addLayoutDevice(QStringLiteral("[]"));
        std::shared_ptr<LayoutDocument> document = documents().open(id);
        Listener listener;
        listener.attach(*document, this);
        QVERIFY(test::waitTask(
            documents().writeFromOutside(id, readableLayoutText(QStringLiteral("Fresh")), UnreadableStoredLayout::replace)));
        QCOMPARE(layoutName(stored(id)), QStringLiteral("Fresh"));
        QVERIFY(!document->isUnreadable());
        QCOMPARE(*document->layout().name, QStringLiteral("Fresh"));
        QCOMPARE(listener.heard.size(), 1);
    }

    void runtimeStateIsSavedAndFlushedForBackground()
    {
        const qint64 id = addLayoutDevice(readableLayoutText());
        std::shared_ptr<LayoutDocument> document = documents().open(id);
        // Changing a value needs no editing session: it marks the runtime state for a delayed
        // save, and nothing is written until that comes due or a flush forces it.
        document->variables().setVariableValue(QStringLiteral("v0"), Json(42));
        QVERIFY(context().layouts().hasPendingSaves());
        m_clock->advance(100); // well inside the debounce
        QVERIFY(m_writer->written.isEmpty());

        // Going to the background flushes at once, without waiting for the delay. handle() is not
        // awaited here, so the write is polled for with QTRY_COMPARE.
        context().lifecycle().handle(AppLifecycleState::paused);
        QTRY_COMPARE(m_writer->written.size(), 1);
        QVERIFY(!context().layouts().hasPendingSaves());
        const Json saved = parseJson(stored(id).toUtf8());
        QCOMPARE(saved["variables"][0]["value"], Json(42));

        // While edits are unsaved the runtime path writes nothing.
        document->setEditing(true);
        // Opening the editor is enough to stop runtime saves, as no edit was made before this
        // value. Otherwise a value change could carry half-finished edits into the store.
        document->variables().setVariableValue(QStringLiteral("v0"), Json(43));
        QVERIFY(!context().layouts().hasPendingSaves());
    }

    // Looking a group up can change the layout: groupOfComponent repairs the member list, tells
    // the listeners, renews the stamp and schedules a save. Callers must expect a notice from what
    // reads like a plain query.
    void groupMembersRepairedOnLookup()
    {
        const qint64 id = addLayoutDevice(readableLayoutText());
        std::shared_ptr<LayoutDocument> document = documents().open(id);
        document->addComponent(QStringLiteral("p1"), std::make_shared<ButtonComponent>("b2", "Off", 20, 0, 10, 10));
        ButtonGroup group;
        group.id = QStringLiteral("g1");
        group.name = QStringLiteral("Row");
        // b1 is listed twice, and the look-up has to bring {b1, b1} down to {b1}.
        group.componentIds = {QStringLiteral("b1"), QStringLiteral("b1")};
        group.originalLayouts = Json{{"b1", Json{{"x", 0}}}, {"b2", Json{{"x", 20}}}};
        document->putGroup(group);
        // Saving and ending the session leaves the document clean and closed, so that the repair
        // can be saved as runtime state, which does not happen during editing. The listener comes
        // after this and hears the repair alone.
        QVERIFY(test::waitTask(document->save()));
        document->endSession();
        Listener listener;
        listener.attach(*document, this);
        const qint64 before = document->layout().lastModifiedEpochMs;

        const ButtonGroup *found = document->groupOfComponent(QStringLiteral("b1"));
        QVERIFY(found);
        QCOMPARE(found->componentIds, QStringList{QStringLiteral("b1")});
        QCOMPARE(listener.heard.size(), 1);
        QVERIFY(listener.heard.first().parts.testFlag(LayoutChange::groups));
        QVERIFY(document->layout().lastModifiedEpochMs > before);
        // Saved with the runtime state.
        QVERIFY(context().layouts().hasPendingSaves());
        // A second look-up finds nothing to repair.
        QVERIFY(document->groupOfComponent(QStringLiteral("b1")));
        QCOMPARE(listener.heard.size(), 1);
    }

    void capturesLandInTheirOwnLayouts()
    {
        // Two layout devices, each with a variable "power" and a command that
        // captures its device's reply into it; both run at the same time.
        test::TcpPeer first(test::TcpPeer::Echo), second(test::TcpPeer::Echo);
        // The command sends its own answer, because the peer echoes it. With the name "ON" it
        // sends "POWER=ON", the echo comes back, and the pattern, which matches whatever the case,
        // captures "ON" into the variable "power".
        const auto layoutFor = [](quint16 port, const QString &name) {
            LayoutModel layout = LayoutModel::empty();
            layout.name = name;
            layout.variables.append(
                std::make_shared<LayoutVariable>(QStringLiteral("power"), QStringLiteral("Power"), VariableType::string));
            CustomCommandOptions options;
            options.connectionStrategy = ConnectionStrategy::tcpPersistent;
            options.tcpTransportProfile = QStringLiteral(
                R"j({"response":{"waitAfterSendMs":150,"capturePattern":"power=(\\w+)","captureVariableId":"power"}})j");
            layout.commands.append(LayoutCommand::custom(QStringLiteral("query"), QStringLiteral("Query"), Protocol::tcp,
                                                         QStringLiteral("POWER=") + name + QStringLiteral("\n"),
                                                         PayloadFormat::string, QStringLiteral("127.0.0.1"), port, options));
            layout.lastModifiedEpochMs = 1000;
            return jsonEncode(layout.toJson());
        };
        const qint64 a = addLayoutDevice(layoutFor(first.port(), QStringLiteral("ON")));
        const qint64 b = addLayoutDevice(layoutFor(second.port(), QStringLiteral("OFF")));
        std::shared_ptr<LayoutDocument> documentA = documents().open(a);
        std::shared_ptr<LayoutDocument> documentB = documents().open(b);

        AppLayoutMcpBridge bridge(context());
        // Both commands are started before either is waited for, and the second is waited for
        // first. A capture kept in one shared place would then put "ON" and "OFF" in the wrong
        // layout.
        QCoro::Task<QString> runA = bridge.executeCommand(QString::number(a), QStringLiteral("query"), McpCall{});
        QCoro::Task<QString> runB = bridge.executeCommand(QString::number(b), QStringLiteral("query"), McpCall{});
        QVERIFY(test::waitTask(std::move(runB)).contains(QStringLiteral("OFF")));
        QVERIFY(test::waitTask(std::move(runA)).contains(QStringLiteral("ON")));
        QCOMPARE(documentA->variables().getVariableValue(QStringLiteral("power")), Json("ON"));
        QCOMPARE(documentB->variables().getVariableValue(QStringLiteral("power")), Json("OFF"));
        // The bridge must give the same value as the open document of that device, though both
        // layouts use the variable id "power".
        QCOMPARE(*bridge.liveVariableValue(QString::number(a), QStringLiteral("power")), Json("ON"));
        QCOMPARE(*bridge.liveVariableValue(QString::number(b), QStringLiteral("power")), Json("OFF"));
        // The persistent strategy keeps the connections open after the replies, so they are closed
        // here, before the two peers go out of scope.
        context().commandExecutor().tcpConnections().closeAll();
    }

    void resetDuringImmediateSaveKeepsTheResetLayout_data()
    {
        QTest::addColumn<bool>("writeHeldAtStore");
        QTest::newRow("while encoding") << false;
        QTest::newRow("while the store writes") << true;
    }
    // A save starts, and a reset overtakes it before its write is through. However far the save
    // has come, the store must end up empty: a late write must not bring the old layout back.
    void resetDuringImmediateSaveKeepsTheResetLayout()
    {
        QFETCH(bool, writeHeldAtStore);
        const qint64 id = addLayoutDevice(readableLayoutText());
        std::shared_ptr<LayoutDocument> document = documents().open(id);
        document->addPage(QStringLiteral("Unsaved"));
        // The gate is set before the save starts, so the write cannot slip through before the
        // reset is under way.
        m_writer->gate = std::make_shared<SignalLatch>();
        QCoro::Task<bool> save = document->save();
        // Without the hold the save may still be encoding on the worker or
        // already be at the store's gate; the reset must win either way.
        if (writeHeldAtStore)
            QTRY_COMPARE(m_writer->arrived, 1);

        // Copied while the save is still held, so the record handed to the reset has the layout
        // text from before the save.
        DeviceItem record = *documents().record(id);
        QCoro::Task<bool> reset = resetAppData(context(), record, QStringLiteral("Reset App Data"));
        // Released only after the reset has started, so the two really overlap. Waiting for the
        // reset before releasing could block for good if the reset waits for the held write.
        m_writer->gate->release();
        QVERIFY(test::waitTask(std::move(reset)));
        test::waitTask(std::move(save));
        // Flushes whatever might still be scheduled before the store is checked, so a late save
        // cannot go unnoticed.
        test::waitTask(context().layouts().flushAll());
        QCOMPARE(stored(id), QString());
        // Cleared as an outside write: a document whose save landed takes it,
        // one whose save was dropped keeps its edits with the write waiting.
        QCOMPARE(document->hasOutsideWriteWaiting(), document->isDirty());
        // The document had two pages after addPage. One page shows that it took over the reset
        // layout and did not keep the page "Unsaved".
        if (!document->isDirty())
            QCOMPARE(document->layout().pages.size(), 1);
        QVERIFY(!context().layouts().hasPendingSaves());
    }

    // An outside writer that says what it changed (the agent's commit) is
    // taken at its word by a document that still holds the layout it started
    // from: the parts it names come from its own model, the rest keep their
    // objects. A document that moved on since, or a later write that took
    // the text's place, works the changes out from what is stored.
    void writerChangesTakenAtTheirBase_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("at its base") << "base";
        QTest::newRow("moved on since") << "moved";
        QTest::newRow("a later write took its place") << "later";
    }
    void writerChangesTakenAtTheirBase()
    {
        QFETCH(QString, situation);
        const qint64 id = addLayoutDevice(readableLayoutText(QStringLiteral("Hall"), 1000));
        std::shared_ptr<LayoutDocument> document = documents().open(id);
        const auto variable = document->layout().variables.first();
        Listener listener;
        listener.attach(*document, this);

        // The outside version differs from the stored one in two places: the stamp goes from 1000
        // to 2000 and the x of b1 from 0 to 40.
        Json moved = parseJson(readableLayoutText(QStringLiteral("Hall"), 2000).toUtf8());
        moved["pages"][0]["components"][0]["x"] = 40;
        const QString text = toJsonText(moved);
        LayoutOutsideEdit edit;
        // Built from the same JSON as the text, so model and text agree. The component pointer
        // taken below later tells whether the document uses this very model or has read the text
        // again.
        edit.model = std::make_shared<LayoutModel>(LayoutModel::fromJson(moved));
        const ComponentPtr handed = edit.model->pages.first()->components.first();
        // The writer's own account, told as it says (here: also its name).
        LayoutChange said;
        // The name has not really changed, so the metadata flag is there only in the writer's
        // account. A notice with it was taken from the writer, and one with components alone was
        // worked out by comparison.
        said.parts = LayoutChange::Parts(LayoutChange::components | LayoutChange::metadata);
        said.pageId = QStringLiteral("p1");
        said.componentIds = {QStringLiteral("b1")};
        // The first value is the stamp of the layout the writer started from. 1000 matches the
        // open document; 999 does not, which stands for a document that has moved on, without
        // having to edit it.
        edit.facts = LayoutEditFacts{situation == QLatin1String("moved") ? 999 : 1000, {said}};

        if (situation == QLatin1String("later")) {
            m_writer->gate = std::make_shared<SignalLatch>();
            QCoro::Task<bool> first = documents().writeFromOutside(id, text, UnreadableStoredLayout::refuse, edit);
            // Waits until the first write is held at the gate, so that the second, with x 70 and
            // stamp 3000, is sure to come after it. The second gives no account of its own.
            QTRY_COMPARE(m_writer->arrived, 1);
            moved["pages"][0]["components"][0]["x"] = 70;
            moved["lastModifiedEpochMs"] = 3000;
            QCoro::Task<bool> second = documents().writeFromOutside(id, toJsonText(moved));
            m_writer->gate->release();
            QVERIFY(test::waitTask(std::move(first)));
            QVERIFY(test::waitTask(std::move(second)));
        } else {
            QVERIFY(test::waitTask(documents().writeFromOutside(id, text, UnreadableStoredLayout::refuse, edit)));
        }

        // One notice in every case: in "later", the two writes reach the document as a single
        // change to the last text.
        QCOMPARE(listener.heard.size(), 1);
        const ComponentPtr shown = document->layout().pages.first()->components.first();
        QCOMPARE(listener.heard.first().parts, situation == QLatin1String("base")
                                                   ? said.parts
                                                   : LayoutChange::Parts(LayoutChange::components));
        QCOMPARE(listener.heard.first().componentIds, QStringList{"b1"});
        // The writer's model stands for the stored text unless another text took its place.
        QCOMPARE(shown == handed, situation != QLatin1String("later"));
        QCOMPARE(shown->x, situation == QLatin1String("later") ? 70.0 : 40.0);
        // The same variable object as before the write: only the changed parts are replaced, so
        // whoever holds an unchanged object keeps a live one.
        QCOMPARE(document->layout().variables.first(), variable);
        QCOMPARE(document->layout().lastModifiedEpochMs, qint64(situation == QLatin1String("later") ? 3000 : 2000));
        // Taking over an outside write is not an edit and does not open a session.
        QCOMPARE(document->session(), LayoutDocument::Session::closed);
    }

    // A received copy of the layout (a peer's sync, a configuration import)
    // reaches the open document: a clean one takes it over though its stamp
    // is older, and its next runtime save keeps it; unsaved edits stay, and
    // nothing older is stored over it.
    void receivedSyncReachesTheOpenLayout_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::newRow("clean") << false;
        QTest::newRow("unsaved edits") << true;
    }
    void receivedSyncReachesTheOpenLayout()
    {
        QFETCH(bool, dirty);
        // Stamped 5000, while the received copy below has 1000, so a document that took only newer
        // layouts would wrongly turn the sync away.
        const qint64 id = addLayoutDevice(readableLayoutText(QStringLiteral("Hall"), 5000));
        std::shared_ptr<LayoutDocument> document = documents().open(id);
        Listener listener;
        listener.attach(*document, this);
        if (dirty)
            QVERIFY(document->renamePage(QStringLiteral("p1"), QStringLiteral("Edited")));

        const QString received = readableLayoutText(QStringLiteral("Peer"), 1000);
        // Starts from the device's own record, so the row is recognised as the same device and
        // counted as an update. Only the layout text differs.
        Json row = documents().record(id)->toMap();
        row["layoutData"] = received;
        // The last argument is how the open documents learn of the received layout. The store is
        // updated in both rows; what differs is whether the document takes the layout over or
        // marks it as waiting.
        const SyncApplyResult result = test::waitTask(applySyncedDevices(
            devices(), {row}, SyncReceiveOperation::upsertKeepOthers, {}, {}, documents().receivedLayouts()));
        QCOMPARE(result.updated, 1);
        QCOMPARE(stored(id), received);
        QCOMPARE(*document->layout().name, dirty ? QStringLiteral("Hall") : QStringLiteral("Peer"));
        QCOMPARE(document->hasOutsideWriteWaiting(), dirty);
        // One notice in both rows, but from different sources: the dirty document heard only its
        // own rename (pages), the clean one only the sync (metadata, as just the name differs).
        QCOMPARE(listener.heard.size(), 1);
        QCOMPARE(listener.heard.first().parts,
                 LayoutChange::Parts(dirty ? LayoutChange::pages : LayoutChange::metadata));

        // A value change followed by a flush is the moment an old model could be written back. The
        // stored name must still be "Peer": the clean document saves the layout it took over, and
        // the dirty one must not store its "Hall" version.
        document->variables().setVariableValue(QStringLiteral("v0"), Json(9));
        test::waitTask(context().layouts().flushAll());
        QCOMPARE(layoutName(stored(id)), QStringLiteral("Peer"));
    }
};

QTEST_GUILESS_MAIN(TestLayoutDocuments)
#include "tst_layout_documents.moc"
