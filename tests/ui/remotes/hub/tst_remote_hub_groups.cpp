// The hub's group screens over a stored hub: the group editor creating and
// editing groups, "Save as group" for a selection, the "Hub groups" sheet
// with pruning, editing and deletion, and what the user reads when the
// device store refuses to save the hub. Driven by mouse and keyboard.
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "platform/app_paths.h"
#include "core/remotes/hub/hub_records.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/remotes/hub/hub_group_editor_dialog.h"
#include "ui/remotes/hub/hub_manage_groups_dialog.h"
#include "ui/remotes/hub/hub_tick_row.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using namespace kelzo::test;

namespace hubgroupstest {

// The modal dialog of that type on top, other than `under`.
template <typename Dialog>
Dialog *waitForDialog(QWidget *under = nullptr)
{
    // The poll below rewrites this pointer on each try, and qobject_cast turns a modal widget of
    // another type into null. A wait for the editor therefore cannot return the sheet that lies
    // under it.
    Dialog *dialog = nullptr;
    // qWaitFor runs the event loop between tries, which lets a sheet started as a coroutine come
    // up. After its default timeout the caller gets null, which the tests check with QVERIFY
    // before they use the pointer.
    const bool shown = QTest::qWaitFor([&] {
        dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        return dialog && dialog != under && dialog->isVisible();
    });
    // Being visible is not enough: the focus checks and the typed keys that follow need the
    // dialog's window to be the active one.
    if (!shown || dialog == under || !QTest::qWaitForWindowActive(dialog))
        return nullptr;
    return dialog;
}

// "id:name:[ids]" per stored group, in stored order.
QStringList groupsText(const DeviceItem &hub)
{
    // A group with the ids 4 and 7 reads "1:Front:[4,7]", and one without members "1:Front:[]".
    // The order of groups and of ids is kept, so comparing these texts also checks the order.
    QStringList out;
    for (const RemoteHubGroup &group : RemoteHubStore::groupsOf(hub)) {
        QStringList ids;
        for (const qint64 id : group.memberIds)
            ids << QString::number(id);
        // Name and ids go into one arg() call, which fills both places in a single pass. With two
        // calls, a group name holding a "%" and a digit could swallow the id list.
        out << QStringLiteral("%1:%2:[%3]").arg(group.id).arg(group.name, ids.join(u','));
    }
    return out;
}

} // namespace hubgroupstest

using hubgroupstest::groupsText;
using hubgroupstest::waitForDialog;

// QtTest runs init() and cleanup() around each test function and each data row, so they all start
// from the same four members, one outsider and a hub without groups. The tests open a sheet as a
// coroutine, drive its dialog, wait for the task and then compare the stored groups and the
// collected messages.
class TestRemoteHubGroups : public QObject
{
    Q_OBJECT

    std::unique_ptr<Sandbox> m_sandbox;
    // Parent widget handed to the sheets. It has to outlive the dialogs opened on it, hence the
    // order in cleanup().
    std::unique_ptr<QWidget> m_page;
    // Texts the sheets passed to the callback from messages(), in the order they came. Nothing
    // compares them unless the test itself does so.
    QStringList m_messages;
    // Member ids of the stored remotes, in member order; the hub's id.
    QList<qint64> m_ids;
    // Both ids stay -1 until init() has stored the records, and they change with each sandbox.
    qint64 m_hub = -1;
    // A remote kept in the same store but left out of the hub's member list. Groups that name it
    // stand for groups holding a departed member.
    qint64 m_outsider = -1;

    // The reference belongs to the current sandbox, so it must not be kept beyond one test.
    AppContext &context() { return m_sandbox->context(); }
    DeviceData &store() { return context().devices(); }
    // The hub as stored, once the store's list is not being reloaded.
    DeviceItem hub()
    {
        // A hub that does not show up within the default timeout gives an empty record, so the
        // caller's comparison fails instead of hanging. For the same reason this must not be
        // called once a test has deleted the hub: it would wait the whole time for nothing.
        if (!QTest::qWaitFor([this] { return RemoteHubStore::findById(m_hub, store().allDevices).has_value(); }))
            return DeviceItem();
        return storedRecord(context(), m_hub);
    }
    // Reads the hub through hub(), so it has the same wait and the same limit after a deletion.
    QList<DeviceItem> members() { return RemoteHubStore::membersOf(hub(), store().allDevices); }
    HubShowMessage messages()
    {
        // The callback appends to this object's list, so two failures with the same text leave two
        // entries, which failedSaveIsTold() counts on.
        return [this](const QString &text) { m_messages << text; };
    }
    // Stores groups given as "id:name:index,index" with member indexes into
    // m_ids; "x" stands for a remote that is not a member.
    void storeGroups(const QStringList &groups)
    {
        // "2:Back:x,1" becomes group 2, "Back", holding the outsider and then m_ids[1]. The ids
        // are written in the order given and may name non-members, which lets a test store a state
        // that the editor itself would not produce.
        QList<RemoteHubGroup> list;
        for (const QString &spec : groups) {
            RemoteHubGroup group;
            // The colon separates the fields, so a name in a spec cannot contain one.
            group.id = spec.section(u':', 0, 0).toLongLong();
            group.name = spec.section(u':', 1, 1);
            // Skipping empty parts matters for a spec without members: an empty text would convert
            // to 0 and put the first remote into the group.
            for (const QString &index : spec.section(u':', 2).split(u',', Qt::SkipEmptyParts))
                group.memberIds << (index == QLatin1String("x") ? m_outsider : m_ids[index.toInt()]);
            list << group;
        }
        // The record is read fresh and writeGroups() changes this copy. The store learns of the
        // groups through persistHub(), and the wait makes sure they are there before a sheet
        // opens.
        DeviceItem record = hub();
        RemoteHubStore::writeGroups(record, list);
        QVERIFY(waitTask(RemoteHubStore::persistHub(store(), record)));
    }
    // Makes the device store refuse every later write of the hub, as a full disk would.
    void failHubWrites()
    {
        {
            // A second connection under its own name opens the same database file. The trigger
            // becomes part of that file's schema, so it also acts on writes made through the
            // store's own connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hubSaboteur"));
            db.setDatabaseName(KvStore::dataFilePath(context().paths().documents(), DeviceData::kDevicesBox));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The WHEN clause limits the refusal to the hub's key, so other devices can still be
            // saved. RAISE(ABORT) stops the insert before it takes effect, which leaves the hub
            // row written earlier readable.
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER fail_hub BEFORE INSERT ON entries WHEN NEW.key = %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                               .arg(m_hub)));
            db.close();
        }
        // Qt wants the QSqlDatabase and QSqlQuery objects of a connection gone before the
        // connection is removed. The inner block above ends their lives first.
        QSqlDatabase::removeDatabase(QStringLiteral("hubSaboteur"));
    }
    // Ticks the editor's rows of the given member indexes.
    static void tick(HubGroupEditorDialog *dialog, const QList<qint64> &ids)
    {
        // These values are device ids, since rows are looked up by id; callers translate indexes
        // through m_ids. A click toggles, so naming an id twice puts its row back as it was.
        for (const qint64 id : ids)
            QTest::mouseClick(dialog->row(id), Qt::LeftButton, {}, QPoint(200, 10));
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void init()
    {
        // The database must be initialised before the first record is stored, and the remotes must
        // be stored before the hub, whose data is built from their ids.
        m_sandbox = std::make_unique<Sandbox>();
        waitTask(store().initDatabase());
        m_ids.clear();
        // The order fixes the indexes used in the data tables: 0 is Den, 1 Bar, 2 the one without
        // a tag and 3 Patio. The editor test also relies on the kinds, expecting "Roku" on row 1
        // and the product name on row 2.
        const QList<std::pair<QString, QString>> remotes{
            {"-12", "Den"}, {"-10", "Bar"}, {"-18", ""}, {"-11", "Patio"}};
        for (const auto &[kvId, tag] : remotes) {
            DeviceItem record = hubRecord(kvId, tag, QStringLiteral("10.0.5.%1").arg(m_ids.size() + 1));
            if (tag.isEmpty())
                record.displayName = QStringLiteral("KV-751");
            m_ids << storeRecord(context(), record);
        }
        m_outsider = storeRecord(context(), hubRecord("-10", "Elsewhere", "10.0.5.99"));
        m_hub = storeRecord(context(), hubRecord("-13", "Lobby hub", QString(), hubData(m_ids, m_ids[0])));
        m_page = std::make_unique<QWidget>();
        m_page->resize(800, 600);
        m_page->show();
        // The dialogs need a parent that is really on screen, or waiting for them to become active
        // could time out.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        m_messages.clear();
    }
    void cleanup()
    {
        // A check that fails in mid-test returns with its dialogs still open. Deleting the top one
        // uncovers the next, so a question goes before the sheet below it, and all this happens
        // while the page and the sandbox they were opened on still exist.
        while (QWidget *dialog = QApplication::activeModalWidget())
            delete dialog;
        m_page.reset();
        m_sandbox.reset();
    }

    // A group change undone on the same record is stored too: the record the
    // sheet keeps takes each answer, so the first groups put back are a change.
    void aGroupChangeUndoneIsStored_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("a group renamed back") << true;
        QTest::newRow("a group created, then deleted") << false;
    }
    void aGroupChangeUndoneIsStored()
    {
        QFETCH(bool, rename);
        storeGroups({"1:Front:0,1"});
        DeviceItem record = hub();
        // Read before any change; editing the copy below leaves this list as it was, so it can be
        // written back.
        const QList<RemoteHubGroup> first = RemoteHubStore::groupsOf(record);
        QList<RemoteHubGroup> changed = first;
        // In the first row the name goes Front, Back, Front. In the second the group count goes 1,
        // 2, 1. Both end exactly where they began, which is the case that a comparison with an
        // outdated starting point would take for no change.
        if (rename)
            changed[0].name = QStringLiteral("Back");
        else
            changed << RemoteHubGroup{2, QStringLiteral("New"), {m_ids[2]}};
        RemoteHubStore::writeGroups(record, changed);
        QVERIFY(waitTask(RemoteHubStore::persistHub(store(), record)));
        // This compares counts, so it proves the intermediate save for the created group. For the
        // renamed one the count is 1 either way.
        QCOMPARE(RemoteHubStore::groupsOf(hub()).size(), changed.size());
        // The record is deliberately not read again with hub() here: a fresh copy would already
        // know the stored groups and the case would no longer be tested.
        RemoteHubStore::writeGroups(record, first);
        QVERIFY(waitTask(RemoteHubStore::persistHub(store(), record)));
        QCOMPARE(groupsText(hub()), groupsText(record));
        QCOMPARE(groupsText(hub()), QStringList{QStringLiteral("1:Front:[%1,%2]").arg(m_ids[0]).arg(m_ids[1])});
    }

    // Groups stored beforehand, what is edited ("new" or the id of a stored
    // group), the name typed (replacing the field's text), the member
    // indexes whose rows are clicked, how the editor closes; then the groups
    // stored afterwards (with member indexes resolved to ids) and the message.
    void editor_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        // Row 3 is clicked before row 0 and the typed name has blanks around it. The stored group
        // must be sorted and trimmed all the same.
        QTest::newRow("first group gets id 1, members ascending")
            << QStringList{} << "new" << "  Lobby wall " << QList<int>{3, 0} << "Enter"
            << QStringList{"1:Lobby wall:0,3"} << "";
        // The clicks toggle: 1 and 2 go on, both go off, then 2 comes on again, so 2 alone
        // remains. The new id is 7 + 1, although group 7 has no current member, and that group
        // stays stored because the editor does not prune the others.
        QTest::newRow("next id is above every stored one, emptied groups too")
            << QStringList{"1:Front:0", "2:Back:1", "7:Gone:x"} << "new" << "Bar side" << QList<int>{1, 2, 1, 2, 2}
            << "Save" << QStringList{"1:Front:0", "2:Back:1", "7:Gone:x", "8:Bar side:2"} << "";
        // Group 2 opens with row 1 ticked, and the click adds row 0. The outsider has no row, so
        // it drops out on saving, while the group stays second in the list.
        QTest::newRow("editing keeps the place and drops departed members")
            << QStringList{"1:Front:0", "2:Back:x,1", "3:Side:3"} << "2" << "Rear" << QList<int>{0} << "Save"
            << QStringList{"1:Front:0", "2:Rear:0,1", "3:Side:3"} << "";
        // A remote is ticked here, and a name is typed in the next row, so each refusal has
        // exactly one cause.
        QTest::newRow("blank name") << QStringList{"1:Front:0"} << "new" << "   " << QList<int>{1} << "Save"
                                    << QStringList{"1:Front:0"} << "Group needs a name";
        // Two clicks on the same row cancel out, which leaves a valid name with no members.
        QTest::newRow("nobody ticked") << QStringList{} << "new" << "Lobby" << QList<int>{0, 0} << "Save"
                                       << QStringList{} << "Pick at least one remote";
        // The click unticks the sole member. The save must be refused and the stored group left as
        // it was, not emptied.
        QTest::newRow("edit unticked to nobody") << QStringList{"1:Front:0"} << "1" << "Front" << QList<int>{0}
                                                 << "Save" << QStringList{"1:Front:0"} << "Pick at least one remote";
        // Name and ticks would make a valid group, here and in the Cancel row, so an unchanged
        // store is down to how the dialog was closed.
        QTest::newRow("Escape stores nothing") << QStringList{} << "new" << "Lobby" << QList<int>{0} << "Escape"
                                               << QStringList{} << "";
        QTest::newRow("Cancel stores nothing") << QStringList{"1:Front:0"} << "1" << "Renamed" << QList<int>{1}
                                               << "Cancel" << QStringList{"1:Front:0"} << "";
    }
    void editor()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, target);
        QFETCH(QString, name);
        QFETCH(QList<int>, clicks);
        QFETCH(QString, close);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        storeGroups(stored);
        // "new" matches no id, so this stays empty and the sheet opens for creating.
        std::optional<RemoteHubGroup> existing;
        for (const RemoteHubGroup &group : RemoteHubStore::groupsOf(hub()))
            if (QString::number(group.id) == target)
                existing = group;
        // The task is kept while the dialog is open and waited for after it closes. Hub and
        // members are passed as they are at this moment, so the groups must have been stored
        // before.
        QCoro::Task<> editing = showHubEditGroupSheet(m_page.get(), store(), hub(), members(), existing, messages());
        auto *dialog = waitForDialog<HubGroupEditorDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), existing ? QStringLiteral("Edit group") : QStringLiteral("New group"));
        QCOMPARE(dialog->nameField()->placeholderText(), QStringLiteral("Lobby wall"));
        // Creating starts in the name field; editing does not.
        QTRY_COMPARE(QApplication::focusWidget(),
                     existing ? static_cast<QWidget *>(dialog->saveButton()) : dialog->nameField());
        // Only current members are offered, labelled by tag or product name and brand.
        QCOMPARE(dialog->rows().size(), m_ids.size());
        // Index 2 was stored without a tag, so its title has to come from the display name.
        QCOMPARE(dialog->row(m_ids[2])->title(), QStringLiteral("KV-751"));
        QCOMPARE(dialog->row(m_ids[1])->secondLine(), QStringLiteral("Roku"));
        // For a new group no row may be ticked. For "2:Back:x,1" row 1 alone is, since the
        // outsider has no row.
        for (int i = 0; i < m_ids.size(); ++i)
            QCOMPARE(dialog->row(m_ids[i])->isTicked(), existing && existing->memberIds.contains(m_ids[i]));
        // When editing, the field already holds the stored name; selecting it makes the typed text
        // replace it instead of adding to it.
        dialog->nameField()->selectAll();
        QTest::keyClicks(dialog->nameField(), name);
        QList<qint64> clicked;
        for (const int index : clicks)
            clicked << m_ids[index];
        tick(dialog, clicked);
        if (close == QLatin1String("Enter")) {
            // The row clicks came in between, so the focus goes back to the field before Return is
            // sent to it.
            dialog->nameField()->setFocus();
            QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        } else if (close == QLatin1String("Escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton *>(close == QLatin1String("Save") ? "okButton" : "cancelButton"),
                              Qt::LeftButton);
        }
        // The dialog closes before the save has necessarily finished. Waiting for the task keeps
        // the comparison below from reading the store too early.
        waitTask(std::move(editing));

        QStringList want;
        for (const QString &spec : expected) {
            QStringList ids;
            for (const QString &index : spec.section(u':', 2).split(u',', Qt::SkipEmptyParts))
                ids << QString::number(index == QLatin1String("x") ? m_outsider : m_ids[index.toInt()]);
            // "8:Bar side:2" turns into "8:Bar side:[...]" with the id of remote 2 in the
            // brackets, the same form that groupsText() gives.
            want << spec.section(u':', 0, 1) + QStringLiteral(":[") + ids.join(u',') + u']';
        }
        QCOMPARE(groupsText(hub()), want);
        // Joined this way, an empty text demands that no message came, and an unexpected second
        // one shows up after a bar.
        QCOMPARE(m_messages.join(u'|'), message);
    }

    void editorPicture()
    {
        // Two of the four members are in the group, so the picture shows ticked and unticked rows.
        // Nothing but the dialog's appearance is checked here.
        storeGroups({"1:Front:0,1"});
        QCoro::Task<> editing =
            showHubEditGroupSheet(m_page.get(), store(), hub(), members(), RemoteHubStore::groupsOf(hub()).first(), messages());
        auto *dialog = waitForDialog<HubGroupEditorDialog>();
        QVERIFY(dialog);
        saveScreenshot(dialog, QStringLiteral("hub_group_editor"));
        QTest::keyClick(dialog, Qt::Key_Escape);
        waitTask(std::move(editing));
    }

    // The selection given as member indexes ("x" a remote outside the hub),
    // the name typed, how the dialog closes; the group returned ("" none),
    // whether a dialog opened at all and the message.
    void saveSelection_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<QString>("message");
        // The picture in saveSelection() is taken for the name " Stage " with its blanks, so
        // changing that text here loses the screenshot. The expected id is 3 because the test
        // stores a group with id 2 beforehand.
        QTest::newRow("named with Enter, ascending, after the stored ids")
            << QStringList{"3", "1", "x"} << " Stage " << "Enter" << "3:Stage:1,3" << "";
        QTest::newRow("nothing selected opens nothing") << QStringList{} << "" << "none" << "" << "";
        QTest::newRow("blank name") << QStringList{"0"} << "  " << "Enter" << "" << "Group needs a name";
        // The dialog opens and takes a valid name, yet no group comes back and no message is
        // shown, unlike for a blank name.
        QTest::newRow("only non-members") << QStringList{"x"} << "Stage" << "Enter" << "" << "";
        QTest::newRow("cancelled") << QStringList{"0"} << "Stage" << "Escape" << "" << "";
    }
    void saveSelection()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, name);
        QFETCH(QString, close);
        QFETCH(QString, returned);
        QFETCH(QString, message);
        storeGroups({"2:Front:0"});
        // A QSet has no fixed order, so the ascending members expected below cannot come from the
        // order of selection.
        QSet<qint64> ids;
        for (const QString &index : selected)
            ids.insert(index == QLatin1String("x") ? m_outsider : m_ids[index.toInt()]);
        QCoro::Task<std::optional<RemoteHubGroup>> saving =
            showHubSaveSelectionAsGroupSheet(m_page.get(), store(), hub(), members(), ids, messages());
        if (close != QLatin1String("none")) {
            auto *dialog = waitForDialog<HubGroupNameDialog>();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Save as group"));
            QTRY_VERIFY(dialog->nameField()->hasFocus());
            if (name == QLatin1String(" Stage "))
                saveScreenshot(dialog, QStringLiteral("hub_save_as_group"));
            QTest::keyClicks(dialog->nameField(), name);
            QTest::keyClick(dialog->nameField(), close == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
        } else {
            QVERIFY(!QApplication::activeModalWidget());
        }
        const std::optional<RemoteHubGroup> group = waitTask(std::move(saving));
        QStringList expected{QStringLiteral("2:Front:[%1]").arg(m_ids[0])};
        // Only whether this column is empty is used; the group itself is spelled out below. A new
        // row that returns another group needs these lines changed as well.
        if (returned.isEmpty()) {
            QVERIFY(!group);
        } else {
            QVERIFY(group);
            QCOMPARE(group->id, qint64(3));
            QCOMPARE(group->name, QStringLiteral("Stage"));
            QCOMPARE(group->memberIds, (QList<qint64>{m_ids[1], m_ids[3]}));
            expected << QStringLiteral("3:Stage:[%1,%2]").arg(m_ids[1]).arg(m_ids[3]);
        }
        // Compared for the refused and cancelled rows too: there the group stored beforehand must
        // be the only one.
        QCOMPARE(groupsText(hub()), expected);
        QCOMPARE(m_messages.join(u'|'), message);
    }

    void manageSheet()
    {
        // One group of each kind: untouched, emptied by a departure, and reduced from two members
        // to one.
        storeGroups({"1:Front:0,1", "4:Gone:x", "5:Corner:x,3"});
        // Counts the calls of the change callback. It is expected to be 1 after the edit, so the
        // pruning done on opening must not count as a change. The sheet's callback refers to this
        // variable, so the task is finished before the function returns.
        int changed = 0;
        QCoro::Task<> managing = showHubManageGroupsSheet(m_page.get(), store(), hub(), members(),
                                                          [&changed] { ++changed; }, messages());
        auto *sheet = waitForDialog<HubManageGroupsDialog>();
        QVERIFY(sheet);
        // Opening drops the departed remote and the group it emptied, and saves that.
        const QStringList pruned{QStringLiteral("1:Front:[%1,%2]").arg(m_ids[0]).arg(m_ids[1]),
                                 QStringLiteral("5:Corner:[%1]").arg(m_ids[3])};
        // The pruned groups are saved while the sheet is already showing, hence the retry.
        QTRY_COMPARE(groupsText(hub()), pruned);
        QCOMPARE(sheet->groups().size(), 2);
        QCOMPARE(sheet->row(1)->findChild<QLabel *>("hubGroupCount")->text(), QStringLiteral("2 remote(s)"));
        QCOMPARE(sheet->row(5)->findChild<QLabel *>("hubGroupCount")->text(), QStringLiteral("1 remote(s)"));
        QVERIFY(sheet->addButton()->isEnabled());
        QCOMPARE(sheet->addButton()->toolTip(), QStringLiteral("Add group"));
        // The page is 600 high, so the sheet has to be at least 300 even with two short rows.
        QVERIFY(sheet->height() >= int(m_page->height() * 0.5));
        saveScreenshot(sheet, QStringLiteral("hub_manage_groups"));

        // A row opens the editor on its group.
        QTRY_VERIFY(sheet->row(5)->isVisible());
        QTest::mouseClick(sheet->row(5), Qt::LeftButton);
        auto *editor = waitForDialog<HubGroupEditorDialog>();
        QVERIFY(editor);
        QCOMPARE(editor->nameField()->text(), QStringLiteral("Corner"));
        tick(editor, {m_ids[2]});
        QTest::mouseClick(editor->findChild<QPushButton *>("okButton"), Qt::LeftButton);
        // The row is looked up again on each try, so the check still holds if the sheet replaces
        // its rows after the save.
        QTRY_COMPARE(sheet->row(5)->findChild<QLabel *>("hubGroupCount")->text(), QStringLiteral("2 remote(s)"));
        QCOMPARE(changed, 1);

        // "Add group" creates one after the stored ids.
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        editor = waitForDialog<HubGroupEditorDialog>();
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("New group"));
        QTest::keyClicks(editor->nameField(), QStringLiteral("All four"));
        tick(editor, m_ids);
        QTest::keyClick(editor->nameField(), Qt::Key_Return);
        // The highest id left after pruning is 5, so the new group gets 6; row() gives null until
        // it is listed.
        QTRY_VERIFY(sheet->row(6));
        QCOMPARE(changed, 2);

        // Deleting asks first; "Cancel" keeps the group, "Delete" removes it.
        for (const bool confirm : {false, true}) {
            // The sheet takes one change at a time: the last one has ended.
            QTRY_VERIFY(sheet->addButton()->isEnabled() && sheet->deleteButton(1)->isVisible());
            QTest::mouseClick(sheet->deleteButton(1), Qt::LeftButton);
            // The question is awaited as a plain QDialog, a type the sheet itself may satisfy.
            // Passing the sheet as `under` keeps the wait from returning it.
            auto *question = waitForDialog<QDialog>(sheet);
            QVERIFY(question);
            QCOMPARE(question->windowTitle(), QStringLiteral("Delete group?"));
            QCOMPARE(question->findChild<QLabel *>("questionText")->text(), QStringLiteral("Remove “Front”?"));
            if (!confirm)
                saveScreenshot(question, QStringLiteral("hub_delete_group"));
            QTest::mouseClick(question->findChild<QPushButton *>(confirm ? "confirmButton" : "cancelButton"),
                              Qt::LeftButton);
            // The question must be gone before the next round clicks in the sheet, which a modal
            // dialog on top would block.
            QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(sheet));
            if (!confirm)
                QVERIFY(sheet->row(1));
        }
        QTRY_VERIFY(!sheet->row(1));
        // Edit, creation and deletion make three; the cancelled question added nothing.
        QCOMPARE(changed, 3);
        QCOMPARE(groupsText(hub()),
                 (QStringList{QStringLiteral("5:Corner:[%1,%2]").arg(m_ids[2]).arg(m_ids[3]),
                              QStringLiteral("6:All four:[%1,%2,%3,%4]").arg(m_ids[0]).arg(m_ids[1]).arg(m_ids[2]).arg(m_ids[3])}));

        QTest::keyClick(sheet, Qt::Key_Escape);
        waitTask(std::move(managing));
        QVERIFY(m_messages.isEmpty());
    }

    void manageSheetEmpty_data()
    {
        QTest::addColumn<bool>("withMembers");
        QTest::addColumn<QString>("text");
        QTest::newRow("members, no groups")
            << true << "No groups yet.\nSave a selection as a group for one-click aiming.";
        QTest::newRow("no members") << false << "Add remotes before creating groups.";
    }
    void manageSheetEmpty()
    {
        QFETCH(bool, withMembers);
        QFETCH(QString, text);
        // The hub itself still has its members in both rows. The text and the disabled button
        // follow the list passed in, so an empty list is enough to show the second state.
        QCoro::Task<> managing = showHubManageGroupsSheet(m_page.get(), store(), hub(),
                                                          withMembers ? members() : QList<DeviceItem>(), {}, messages());
        auto *sheet = waitForDialog<HubManageGroupsDialog>();
        QVERIFY(sheet);
        QVERIFY(sheet->emptyLabel()->isVisible());
        QCOMPARE(sheet->emptyLabel()->text(), text);
        QCOMPARE(sheet->addButton()->isEnabled(), withMembers);
        if (!withMembers)
            saveScreenshot(sheet, QStringLiteral("hub_manage_groups_empty"));
        // Enter closes it as well as Escape.
        QTest::keyClick(sheet, Qt::Key_Return);
        waitTask(std::move(managing));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The device store refuses the hub: every screen says so and none
    // claims a group it could not keep.
    void failedSaveIsTold()
    {
        // The group has to be stored before the trigger exists, since storeGroups() writes the
        // same hub record and would be refused too.
        storeGroups({"1:Front:0"});
        failHubWrites();
        const QString failure = hubSaveFailedMessage(QString());

        QCoro::Task<> editing = showHubEditGroupSheet(m_page.get(), store(), hub(), members(), std::nullopt, messages());
        auto *editor = waitForDialog<HubGroupEditorDialog>();
        QVERIFY(editor);
        QTest::keyClicks(editor->nameField(), QStringLiteral("Stage"));
        tick(editor, {m_ids[1]});
        QTest::keyClick(editor->nameField(), Qt::Key_Return);
        waitTask(std::move(editing));
        QCOMPARE(m_messages, QStringList{failure});

        QCoro::Task<std::optional<RemoteHubGroup>> saving =
            showHubSaveSelectionAsGroupSheet(m_page.get(), store(), hub(), members(), {m_ids[0]}, messages());
        auto *naming = waitForDialog<HubGroupNameDialog>();
        QVERIFY(naming);
        QTest::keyClicks(naming->nameField(), QStringLiteral("Stage"));
        QTest::keyClick(naming->nameField(), Qt::Key_Return);
        // The caller learns of the failure twice: by the message and by getting no group, so it
        // cannot go on with one that was not stored.
        QVERIFY(!waitTask(std::move(saving)));
        QCOMPARE(m_messages, (QStringList{failure, failure}));

        // In the sheet the failure shows in the sheet, and the group stays listed.
        QCoro::Task<> managing = showHubManageGroupsSheet(m_page.get(), store(), hub(), members(), {}, messages());
        auto *sheet = waitForDialog<HubManageGroupsDialog>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->deleteButton(1)->isVisible());
        QTest::mouseClick(sheet->deleteButton(1), Qt::LeftButton);
        auto *question = waitForDialog<QDialog>(sheet);
        QVERIFY(question);
        // Enter stays on "Cancel" before a deletion: the delete is clicked.
        QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QTRY_COMPARE(sheet->notice(), failure);
        QVERIFY(sheet->row(1)->isVisible());
        saveScreenshot(sheet, QStringLiteral("hub_manage_groups_save_failed"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        waitTask(std::move(managing));
        // Still the two messages from the editor and the naming dialog: the sheet's own failure
        // went to its notice and not to the callback.
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(groupsText(hub()), QStringList{QStringLiteral("1:Front:[%1]").arg(m_ids[0])});
    }

    // The hub deleted after the sheets read it: each refusal says so in the
    // store's words, and the sheet keeps the group it could not delete.
    void aStaleRefusalSaysWhy()
    {
        storeGroups({"1:Front:0"});
        // Hub and members are copied before the deletion, because hub() and members() would find
        // nothing afterwards. These copies play the part of a screen that was opened earlier.
        const DeviceItem opened = hub();
        const QList<DeviceItem> listed = members();
        QVERIFY(waitTask(store().deleteDevice(m_hub)));

        QCoro::Task<> editing = showHubEditGroupSheet(m_page.get(), store(), opened, listed, std::nullopt, messages());
        auto *editor = waitForDialog<HubGroupEditorDialog>();
        QVERIFY(editor);
        QTest::keyClicks(editor->nameField(), QStringLiteral("Stage"));
        tick(editor, {m_ids[1]});
        QTest::keyClick(editor->nameField(), Qt::Key_Return);
        waitTask(std::move(editing));
        // The reason is the deletion and not the general save failure text that failedSaveIsTold()
        // expects.
        QCOMPARE(m_messages, QStringList{kDeletedSinceRead});

        // The sheet lists "Front" from the outdated copy although the hub is gone, so there is
        // still a row whose deletion can be tried.
        QCoro::Task<> managing = showHubManageGroupsSheet(m_page.get(), store(), opened, listed, {}, messages());
        auto *sheet = waitForDialog<HubManageGroupsDialog>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->deleteButton(1)->isVisible());
        QTest::mouseClick(sheet->deleteButton(1), Qt::LeftButton);
        auto *question = waitForDialog<QDialog>(sheet);
        QVERIFY(question);
        QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QTRY_COMPARE(sheet->notice(), kDeletedSinceRead);
        QVERIFY(sheet->row(1)->isVisible());
        QTest::keyClick(sheet, Qt::Key_Escape);
        waitTask(std::move(managing));
    }
};

// Supplies main() with a QApplication. The class with Q_OBJECT is defined in this source file, so
// the generated moc code has to be included after it.
QTEST_MAIN(TestRemoteHubGroups)
#include "tst_remote_hub_groups.moc"
