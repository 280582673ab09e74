// The editor's selection: every operation's effect on the ids, the group,
// the member, the radio state and how often it tells, the pruning to a
// page's components (now and queued), and the snapshots a press works on.
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/selection_state.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace kelzo::layout;

namespace {

// The name repeats the id, so a test has one string to keep track of.
ButtonGroup group(const QString &id, const QStringList &members)
{
    ButtonGroup g;
    g.id = id;
    g.name = id;
    g.componentIds = members;
    return g;
}

// "g" holds a, b and c; "e" holds nothing.
ButtonGroup namedGroup(const QString &id)
{
    // Any id other than "e" gives the same three members, so a script can name a member that the
    // group does not hold, as "single:z@g" does.
    return id == QLatin1String("e") ? group(id, {}) : group(id, {"a", "b", "c"});
}

// Skipping empty parts makes "" an empty set. Otherwise it would hold one empty id, and a page
// without components could not be written.
QSet<QString> idSet(const QString &list)
{
    const QStringList ids = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// Runs "operation:argument" steps separated by ";" on the controller.
void run(EditModeController &controller, const QString &script)
{
    // An empty script has no steps, so a row without setup leaves the controller as it was
    // constructed.
    for (const QString &step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString op = step.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon. A step without one, such as "silent", gets an
        // empty argument.
        const QString arg = step.section(QLatin1Char(':'), 1);
        // "edit:1" switches the mode on, and any other argument switches it off.
        if (op == "edit")
            controller.setEditMode(arg == "1");
        else if (op == "select")
            controller.selectComponent(arg);
        else if (op == "only")
            controller.selectOnlyComponent(arg);
        else if (op == "multi")
            controller.selectMultiple(arg.split(QLatin1Char(',')));
        else if (op == "toggle")
            controller.toggleSelection(arg);
        else if (op == "deselect")
            controller.deselectComponent(arg);
        else if (op == "group")
            controller.selectGroup(namedGroup(arg));
        else if (op == "single") // member@group
            controller.selectSingleInGroup(arg.section('@', 0, 0), namedGroup(arg.section('@', 1)));
        else if (op == "clearMember")
            controller.clearSingleSelectionInGroup();
        else if (op == "radio")
            controller.selectRadioGroup(arg);
        else if (op == "option") // radio=index
            controller.selectSingleOptionInRadio(arg.section('=', 0, 0), arg.section('=', 1).toInt());
        else if (op == "clearOption")
            controller.clearSingleSelectionInRadio();
        else if (op == "silent")
            controller.clearSelectionSilently();
        else if (op == "clear")
            controller.clearSelection();
        else if (op == "prune")
            controller.pruneSelectionToPageComponents(idSet(arg));
        else
            QFAIL(qPrintable("unknown step " + step));
    }
}

// Writes a missing value as "-", so that the data rows can hold plain strings. No id in the
// scripts may therefore be "-".
QString text(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("-"));
}

} // namespace

// Each test, and each of its rows, makes its own controller, so no selection is shared between
// them. Most describe the state they start from as a script for run() and watch the changed signal
// with a spy.
class TestEditorSelectionEditModeController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void operations_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("groupId"); // "-" for none
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("option"); // -1 for none
        QTest::addColumn<bool>("editMode");
        // How many times changed is emitted by the action alone; the signals of the setup are not
        // counted.
        QTest::addColumn<int>("told");
        const QStringList none;
        const QStringList abc{"a", "b", "c"};

        QTest::newRow("enter edit mode") << "" << "edit:1" << none << "-" << "-" << "-" << -1 << true << 1;
        QTest::newRow("enter edit mode again") << "edit:1" << "edit:1" << none << "-" << "-" << "-" << -1 << true << 0;
        // Leaving a mode that is not on does nothing at all: a selection made outside edit mode is
        // neither emptied nor told about.
        QTest::newRow("leave edit mode while off")
            << "select:a" << "edit:0" << QStringList{"a"} << "-" << "-" << "-" << -1 << false << 0;
        // This is the one row that expects two signals, so a listener must cope with being told
        // twice for a single call.
        QTest::newRow("leave edit mode: twice, everything emptied")
            << "edit:1;single:b@g;option:r=1" << "edit:0" << none << "-" << "-" << "-" << -1 << false << 2;

        QTest::newRow("select adds") << "select:a" << "select:b" << QStringList{"a", "b"} << "-" << "-" << "-" << -1
                                     << false << 1;
        // The id is neither added twice nor moved to the end, but the call still tells.
        QTest::newRow("select again keeps its place")
            << "select:a;select:b;select:c" << "select:a" << abc << "-" << "-" << "-" << -1 << false << 1;
        // The ids of the group stay selected as loose ids. The group, its member and the radio
        // state go, even though "a" belongs to that group.
        QTest::newRow("select forgets group, member and radio")
            << "single:b@g;option:r=1" << "select:a" << abc << "-" << "-" << "-" << -1 << false << 1;
        QTest::newRow("select only") << "select:a;select:b;group:g;option:r=1" << "only:x" << QStringList{"x"} << "-"
                                     << "-" << "-" << -1 << false << 1;
        // "a" is already there and is skipped, while x and y go to the end in the order given. The
        // ids may then hold more than the group does: g has a, b and c, but five ids are selected.
        QTest::newRow("select multiple keeps the group")
            << "single:b@g;option:r=2" << "multi:x,a,y" << QStringList{"a", "b", "c", "x", "y"} << "g" << "b" << "r"
            << 2 << false << 1;
        QTest::newRow("toggle adds") << "select:a" << "toggle:b" << QStringList{"a", "b"} << "-" << "-" << "-" << -1
                                     << false << 1;
        QTest::newRow("toggle removes") << "select:a;select:b" << "toggle:a" << QStringList{"b"} << "-" << "-" << "-"
                                        << -1 << false << 1;
        // Nothing changes here, yet the signal is sent, so told does not prove a difference in the
        // selection.
        QTest::newRow("deselect of an id not selected still tells")
            << "select:a" << "deselect:z" << QStringList{"a"} << "-" << "-" << "-" << -1 << false << 1;
        // The group and the marked member b outlive the loss of a, because b and c are still
        // selected. The next row takes away the last one, and only then are they forgotten.
        QTest::newRow("deselect keeps the group while a member is left")
            << "single:b@g" << "deselect:a" << QStringList{"b", "c"} << "g" << "b" << "-" << -1 << false << 1;
        QTest::newRow("deselect of the last member forgets the group")
            << "single:b@g;deselect:a;deselect:b" << "deselect:c" << none << "-" << "-" << "-" << -1 << false << 1;
        // The radio state does not depend on the ids: it stays even when none are left.
        QTest::newRow("deselect keeps the radio state")
            << "select:a;option:r=1" << "deselect:a" << none << "-" << "-" << "r" << 1 << false << 1;
        // The group's members take the place of the ids, so x is gone, whereas the radio and its
        // option are left alone.
        QTest::newRow("select group replaces the ids, keeps the radio")
            << "select:x;option:r=2" << "group:g" << abc << "g" << "-" << "r" << 2 << false << 1;
        QTest::newRow("select group forgets the member")
            << "single:b@g" << "group:g" << abc << "g" << "-" << "-" << -1 << false << 1;
        // A group without members still counts as selected, so there can be a group id while the
        // list of ids is empty.
        QTest::newRow("select an empty group") << "select:a" << "group:e" << none << "e" << "-" << "-" << -1 << false
                                               << 1;
        // Choosing one member selects the whole group and marks c within it; the ids are not
        // narrowed down to c.
        QTest::newRow("select single in group")
            << "select:x" << "single:c@g" << abc << "g" << "c" << "-" << -1 << false << 1;
        QTest::newRow("clear the member") << "single:c@g" << "clearMember" << abc << "g" << "-" << "-" << -1 << false
                                          << 1;
        // An option belongs to its radio group, so index 2 of r must not carry over to q. The
        // selected ids are not affected.
        QTest::newRow("select radio forgets the option")
            << "select:a;option:r=2" << "radio:q" << QStringList{"a"} << "-" << "-" << "q" << -1 << false << 1;
        QTest::newRow("select option keeps ids and group")
            << "group:g" << "option:r=3" << abc << "g" << "-" << "r" << 3 << false << 1;
        // The radio itself stays selected; it is just the option that is cleared.
        QTest::newRow("clear the option") << "option:r=3" << "clearOption" << none << "-" << "-" << "r" << -1 << false
                                          << 1;
        // Clears the same things as the next row but without the signal. Both leave edit mode on,
        // since clearing a selection does not end the mode.
        QTest::newRow("clear silently") << "edit:1;single:b@g;option:r=1" << "silent" << none << "-" << "-" << "-" << -1
                                        << true << 0;
        QTest::newRow("clear") << "edit:1;single:b@g;option:r=1" << "clear" << none << "-" << "-" << "-" << -1 << true
                               << 1;

        // The page lacks c alone. A group cannot be kept in part, so a and b go with it, and so
        // does the radio r, although all three are on the page.
        QTest::newRow("prune: a group member on another page clears everything once")
            << "single:b@g;option:r=1" << "prune:a,b,r" << none << "-" << "-" << "-" << -1 << false << 1;
        // The option goes along with its radio, and the id that is on the page stays.
        QTest::newRow("prune: only the radio is stale")
            << "select:a;option:r=1" << "prune:a" << QStringList{"a"} << "-" << "-" << "-" << -1 << false << 1;
        QTest::newRow("prune: ids off the page go, the order stays")
            << "select:a;select:x;select:b;select:y" << "prune:a,b" << QStringList{"a", "b"} << "-" << "-" << "-" << -1
            << false << 1;
        // Two kinds of stale state are removed in one call, and listeners hear about it once,
        // after a single prune.
        QTest::newRow("prune: ids and radio stale, told once")
            << "select:a;select:x;option:r=1" << "prune:a" << QStringList{"a"} << "-" << "-" << "-" << -1 << false << 1;
        // A prune that finds nothing must stay silent, unlike a deselect that finds nothing.
        QTest::newRow("prune: nothing stale") << "single:b@g;option:r=1" << "prune:a,b,c,r" << abc << "g" << "b"
                                              << "r" << 1 << false << 0;
    }
    void operations()
    {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(QStringList, ids);
        QFETCH(QString, groupId);
        QFETCH(QString, member);
        QFETCH(QString, radio);
        QFETCH(int, option);
        QFETCH(bool, editMode);
        QFETCH(int, told);

        EditModeController controller;
        run(controller, setup);
        // Attached after the setup, so that the count covers the action and nothing before it.
        QSignalSpy changed(&controller, &EditModeController::changed);
        run(controller, action);

        QCOMPARE(changed.size(), told);
        QCOMPARE(controller.isEditMode(), editMode);
        QCOMPARE(controller.selectedComponentIds(), ids);
        QCOMPARE(controller.selectedCount(), ids.size());
        QCOMPARE(text(controller.selectedGroupId()), groupId);
        // The group's id and object go together.
        QCOMPARE(controller.selectedGroup().has_value(), controller.selectedGroupId().has_value());
        // The group is absent in many rows, and reading through the empty optional would be
        // undefined.
        if (controller.selectedGroup())
            QCOMPARE(controller.selectedGroup()->id, groupId);
        QCOMPARE(text(controller.singleSelectedInGroupId()), member);
        QCOMPARE(text(controller.selectedRadioGroupId()), radio);
        // A missing option reads as -1, which is not a valid index and so cannot be mistaken for
        // the first option.
        QCOMPARE(controller.selectedRadioOptionIndex().value_or(-1), option);
    }

    void queriesAskTheSelectedGroup()
    {
        EditModeController controller;
        // With no group selected the answer is no, whatever the id.
        QVERIFY(!controller.isSingleSelectedInGroup(QStringLiteral("b")));
        controller.selectSingleInGroup(QStringLiteral("b"), namedGroup(QStringLiteral("g")));
        // Adds an id that is selected but lies outside the group, to tell the two questions below
        // apart.
        controller.selectMultiple({QStringLiteral("x")});
        QVERIFY(controller.isSelected(QStringLiteral("x")));
        QVERIFY(!controller.isGroupMemberSelected(QStringLiteral("x")));
        QVERIFY(controller.isGroupMemberSelected(QStringLiteral("a")));
        QVERIFY(controller.isSingleSelectedInGroup(QStringLiteral("b")));
        // "a" is a member and is selected, but the mark is on b.
        QVERIFY(!controller.isSingleSelectedInGroup(QStringLiteral("a")));

        // A copy: later changes do not show in it.
        const QStringList taken = controller.selectedComponentIds();
        controller.clearSelection();
        QCOMPARE(taken, (QStringList{"a", "b", "c", "x"}));

        // The layout's group changed (or the document replaced its model):
        // the host hands the new form back; another group's form is ignored.
        controller.selectGroup(namedGroup(QStringLiteral("g")));
        QSignalSpy changed(&controller, &EditModeController::changed);
        controller.refreshSelectedGroup(group(QStringLiteral("g"), {"a", "b", "c", "d"}));
        controller.refreshSelectedGroup(group(QStringLiteral("other"), {"z"}));
        QVERIFY(controller.isGroupMemberSelected(QStringLiteral("d")));
        QVERIFY(!controller.isGroupMemberSelected(QStringLiteral("z")));
        // Four members are the refreshed g. Had the form of the other group been taken, there
        // would be one.
        QCOMPARE(controller.selectedGroup()->componentIds.size(), 4);
        // A refresh does not tell, as the selection itself has not changed.
        QCOMPARE(changed.size(), 0);
        // Deselecting asks the refreshed group.
        controller.deselectComponent(QStringLiteral("a"));
        controller.deselectComponent(QStringLiteral("b"));
        controller.deselectComponent(QStringLiteral("c"));
        // d came into the group by the refresh but was not added to the selected ids. With a, b
        // and c deselected no member is left, so the group is forgotten, although d was never
        // deselected.
        QVERIFY(!controller.selectedGroupId());
    }

    void needsPrune_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("pageIds");
        QTest::addColumn<bool>("needed");
        QTest::newRow("nothing selected") << "" << "" << false;
        QTest::newRow("all on the page") << "single:b@g;option:r=1" << "a,b,c,r" << false;
        // The ids left, a and b, are both on the page. The prune is needed because the group still
        // names c, even after c was deselected.
        QTest::newRow("a group member elsewhere") << "group:g;deselect:c" << "a,b" << true;
        QTest::newRow("an id elsewhere") << "select:a;select:x" << "a" << true;
        // The ids and the group's members are all on the page. The marked member z, which
        // deselecting does not unmark here, is what makes the prune necessary.
        QTest::newRow("the member elsewhere") << "single:z@g;deselect:z" << "a,b,c" << true;
        // A radio counts on its own, with no option chosen and no ids selected.
        QTest::newRow("the radio elsewhere") << "radio:r" << "a" << true;
    }
    void needsPrune()
    {
        QFETCH(QString, setup);
        QFETCH(QString, pageIds);
        QFETCH(bool, needed);
        EditModeController controller;
        run(controller, setup);
        QCOMPARE(controller.needsPruneForPage(idSet(pageIds)), needed);
    }

    void scheduledPruneAsksWhetherThePageStillShows_data()
    {
        QTest::addColumn<bool>("mounted");
        QTest::newRow("still shown") << true;
        QTest::newRow("gone") << false;
    }
    // The queued prune asks the callback just before it acts. If the page is no longer shown, the
    // selection must stay as it is, since it may by then belong to another page.
    void scheduledPruneAsksWhetherThePageStillShows()
    {
        QFETCH(bool, mounted);
        EditModeController controller;
        // Against a page that holds only a, both x and the radio r are stale.
        run(controller, QStringLiteral("select:a;select:x;option:r=1"));
        QSignalSpy changed(&controller, &EditModeController::changed);
        int asked = 0;
        const auto stillMounted = [&asked, mounted] {
            ++asked;
            return mounted;
        };
        // Two builds each queue their own prune; only the first finds anything.
        controller.schedulePruneStalePageSelectionIfNeeded(idSet("a"), stillMounted);
        // Both calls see the same stale state, because the first prune has not run yet, so both
        // are queued.
        controller.schedulePruneStalePageSelectionIfNeeded(idSet("a"), stillMounted);
        QCOMPARE(asked, 0); // not before the next turn of the loop
        QCOMPARE(changed.size(), 0);
        // The ids given when queueing count, not those of a later call.
        controller.selectMultiple({QStringLiteral("b")});
        // Lets the event loop run until both prunes have asked. The second asks as well, even when
        // the first has already removed everything stale.
        QTRY_COMPARE(asked, 2);
        if (mounted) {
            // b was selected after the queueing and goes too, since it is not among the ids that
            // the prunes were given.
            QCOMPARE(controller.selectedComponentIds(), QStringList{"a"});
            QVERIFY(!controller.selectedRadioGroupId());
            QCOMPARE(changed.size(), 2); // selectMultiple, then the first prune
        } else {
            // Nothing was pruned, so the stale x is still there and b follows in the order of
            // selection.
            QCOMPARE(controller.selectedComponentIds(), (QStringList{"a", "x", "b"}));
            QCOMPARE(text(controller.selectedRadioGroupId()), QStringLiteral("r"));
            QCOMPARE(changed.size(), 1);
        }
    }

    void nothingStaleQueuesNothing()
    {
        // Held by pointer so that the test can destroy the controller while a prune is still
        // queued.
        auto controller = std::make_unique<EditModeController>();
        run(*controller, QStringLiteral("select:a;option:r=1"));
        int asked = 0;
        // Both a and r are on the page. The callback counts its calls and always agrees, so a
        // prune that did run would show in the count.
        controller->schedulePruneStalePageSelectionIfNeeded(idSet("a,r"), [&asked] { return ++asked > 0; });
        // Queued after it would have been: once this ran, it would have too.
        bool later = false;
        QTimer::singleShot(0, this, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(asked, 0);

        // A controller gone before its prune runs takes the prune with it.
        controller->schedulePruneStalePageSelectionIfNeeded(idSet(""), [&asked] { return ++asked > 0; });
        // The page given above is empty, so a and r were stale and a prune was queued. The
        // controller has to go before the event loop turns again.
        controller.reset();
        // Set back so that the wait below needs a new turn of the loop and does not end on the
        // earlier timer.
        later = false;
        QTimer::singleShot(0, this, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(asked, 0);
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("hasSelection");
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("multi");
        QTest::newRow("nothing") << "" << false << false << false;
        // A radio state alone is not a selection in the sense of the snapshot.
        QTest::newRow("radio only") << "option:r=1" << false << false << false;
        QTest::newRow("one id") << "select:a" << true << true << false;
        QTest::newRow("two ids") << "select:a;select:b" << true << false << true;
        // A group is neither single nor multiple, although it has three ids here: both answers are
        // kept for loose ids.
        QTest::newRow("a group") << "group:g" << true << false << false;
        QTest::newRow("a member in a group") << "single:b@g" << true << false << false;
        // One id is left, but it is still held by the group, so this does not count as a single
        // selection.
        QTest::newRow("a group of one left") << "group:g;deselect:a;deselect:b" << true << false << false;
        // No id is selected at all; the group alone makes this a selection.
        QTest::newRow("an empty group") << "group:e" << true << false << false;
    }
    void snapshots()
    {
        QFETCH(QString, setup);
        QFETCH(bool, hasSelection);
        QFETCH(bool, single);
        QFETCH(bool, multi);
        EditModeController controller;
        run(controller, setup);
        const SelectionState state = SelectionState::fromController(controller);
        QCOMPARE(state.hasSelection(), hasSelection);
        QCOMPARE(state.isSingle(), single);
        QCOMPARE(state.isMultiselect(), multi);
        QCOMPARE(state.selectedIds, controller.selectedComponentIds());
        QCOMPARE(state.selectedGroupId, controller.selectedGroupId());
        QCOMPARE(state.singleSelectedInGroupId, controller.singleSelectedInGroupId());

        // What the press decided on stays, whatever the press changes next.
        controller.selectOnlyComponent(QStringLiteral("z"));
        // A snapshot taken now sees the new selection, while the one taken before must not. The
        // rows that start with no selection show it best: the controller has z, and the old
        // snapshot still says that nothing is selected.
        QCOMPARE(SelectionState::fromController(controller).selectedIds, QStringList{"z"});
        QCOMPARE(state.hasSelection(), hasSelection);
    }
};

// No window is needed, but the queued prunes and the zero timers need the event loop that the
// QCoreApplication made here provides.
QTEST_GUILESS_MAIN(TestEditorSelectionEditModeController)
#include "tst_editor_selection_edit_mode_controller.moc"
