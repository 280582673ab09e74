// The layout page editor's group operations and their questions: the four
// dialogs' texts with the plural rule and their pictures, deleting a
// component and a group (members on other pages keep their variables),
// ungrouping that keeps the members' own fields, and the reset layouts.
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_model.h"
#include "layout_editor_host.h"
#include "support/test_env.h"
#include "ui/layout/page/layout_page_group_actions.h"
#include "ui/widgets/detach_shown.h"

#include <QLabel>
#include <QtTest>

// Lets a Question travel through QTest's data table as a column value. The macro belongs outside
// any namespace and ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(kelzo::layout::LayoutPageGroupActions::Question)

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// Gives a group with the fixed id "g" and member ids counted from zero: groupOf("Row", 3) lists
// m0, m1 and m2. Only ids are made, so a test that needs the components has to put them on a page
// itself.
ButtonGroup groupOf(const QString &name, int members)
{
    ButtonGroup group;
    group.id = QStringLiteral("g");
    group.name = name;
    for (int i = 0; i < members; ++i)
        group.componentIds << QStringLiteral("m%1").arg(i);
    return group;
}

// Keeps the order of the list, so comparing the result checks the order of the components along
// with their places.
QList<QPointF> positions(const QList<ComponentPtr> &components)
{
    QList<QPointF> points;
    for (const ComponentPtr &component : components)
        points << QPointF(component->x, component->y);
    return points;
}

} // namespace

// Covers the group actions at two levels. The question texts and the reset layouts are checked by
// calling LayoutPageGroupActions directly, with groups from groupOf and no editor. The other tests
// run a LayoutEditorHost, start an action mostly by emitting the property panel's request signal,
// answer the dialog by button name, and then look at the stored components, groups, variables and
// notices. The changes land after the answer, so they are waited for with QTRY_ checks.
class TestLayoutEditorGroups : public QObject
{
    Q_OBJECT

private slots:
    void questions_data()
    {
        QTest::addColumn<LayoutPageGroupActions::Question>("question");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("action");
        using Q = LayoutPageGroupActions;
        // A single component is named by its id in the question, while the group questions below
        // use the group's name.
        QTest::newRow("component, by its id") << Q::componentDeleteQuestion(QStringLiteral("b4"))
                                              << QStringLiteral("Delete component?")
                                              << QStringLiteral("Delete component \"b4\"? Associated variables will be removed.")
                                              << QStringLiteral("Delete");
        // The member count comes from the group's id list; the rows with one and three members
        // cover both forms of the noun.
        QTest::newRow("group of one") << Q::groupDeleteQuestion(groupOf(QStringLiteral("Row"), 1))
                                      << QStringLiteral("Delete group?")
                                      << QStringLiteral("Delete group \"Row\" and its 1 control? Commands in the library are kept.")
                                      << QStringLiteral("Delete");
        QTest::newRow("group of three") << Q::groupDeleteQuestion(groupOf(QStringLiteral("Row"), 3))
                                        << QStringLiteral("Delete group?")
                                        << QStringLiteral("Delete group \"Row\" and its 3 controls? Commands in the library are kept.")
                                        << QStringLiteral("Delete");
        QTest::newRow("ungroup") << Q::ungroupQuestion(groupOf(QStringLiteral("Row"), 2)) << QStringLiteral("Ungroup?")
                                 << QStringLiteral("Remove group \"Row\"? 2 controls remain on the canvas but lose shared "
                                                   "command, variable, and index mapping configuration.")
                                 << QStringLiteral("Ungroup");
        QTest::newRow("ungroup of one") << Q::ungroupQuestion(groupOf(QStringLiteral("Solo"), 1)) << QStringLiteral("Ungroup?")
                                        << QStringLiteral("Remove group \"Solo\"? 1 control remain on the canvas but lose "
                                                          "shared command, variable, and index mapping configuration.")
                                        << QStringLiteral("Ungroup");
        // The reset question puts the count before the name: four members of "Grid" give "4
        // controls in "Grid"".
        QTest::newRow("reset") << Q::resetQuestion(groupOf(QStringLiteral("Grid"), 4))
                               << QStringLiteral("Reset group layout?")
                               << QStringLiteral("Reset positions of 4 controls in \"Grid\" to their original layout?")
                               << QStringLiteral("Reset");
    }
    void questions()
    {
        QFETCH(LayoutPageGroupActions::Question, question);
        QFETCH(QString, title);
        QCOMPARE(question.title, title);
        QFETCH(QString, content);
        QCOMPARE(question.content, content);
        QFETCH(QString, action);
        QCOMPARE(question.action, action);
    }

    void resetLayouts_data()
    {
        // "columns" and "recorded" are the two inputs that decide the layout, "moved" lists the
        // ids expected back in order, and "points" holds their places in the same order.
        QTest::addColumn<std::optional<qint64>>("columns");
        QTest::addColumn<std::optional<Json>>("recorded");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<QList<QPointF>>("points");
        // Without a record the grid is computed from the size of the buttons with a gap of 10:
        // columns are 80 + 10 = 90 apart and rows 40 + 10 = 50. m3 falls in the second column of
        // the second row, at (90, 50).
        QTest::newRow("2-column grid of 80 × 40")
            << std::optional<qint64>(2) << std::optional<Json>() << QStringList{"m0", "m1", "m2", "m3"}
            << QList<QPointF>{{0, 0}, {90, 0}, {0, 50}, {90, 50}};
        // Without a column count the members form one row, 90 apart, so m3 lands at 3 × 90 = 270.
        // The record is present but empty, and that has to count as no record.
        QTest::newRow("row, wherever they were")
            << std::optional<qint64>() << std::optional<Json>(Json::object()) << QStringList{"m0", "m1", "m2", "m3"}
            << QList<QPointF>{{0, 0}, {90, 0}, {180, 0}, {270, 0}};
        // A record with entries wins over the column count, and only the members it names come
        // back. A field it leaves out keeps its present value: m3 has no y recorded and stays at
        // 300, while its x goes from 303 to 7.
        QTest::newRow("recorded for some members")
            << std::optional<qint64>(2)
            << std::optional<Json>(Json{{"m1", {{"x", 5}, {"y", 6}}}, {"m3", {{"x", 7}, {"width", 99}}}})
            << QStringList{"m1", "m3"} << QList<QPointF>{{5, 6}, {7, 300}};
    }
    void resetLayouts()
    {
        QFETCH(std::optional<qint64>, columns);
        QFETCH(std::optional<Json>, recorded);
        OperationPage page(QStringLiteral("p"), QStringLiteral("P"));
        for (int i = 0; i < 4; ++i) {
            // The buttons start at x 300 to 303 and y 300, away from the computed places, so a
            // member that was not moved would show in the points.
            auto button = std::make_shared<ButtonComponent>(QStringLiteral("m%1").arg(i), QStringLiteral("M"), 300 + i,
                                                            300, 80, 40);
            // A field of the button itself, set so that the loop below can tell whether the copies
            // carry it.
            button->activeValue = QStringLiteral("on");
            page.components << button;
        }
        // The group names five members and the page holds four, so an id without a component has
        // to be passed over and must not put a null into the list.
        ButtonGroup group = groupOf(QStringLiteral("Grid"), 5); // m4 is on no page
        group.gridColumns = columns;
        group.originalLayouts = recorded;
        const QList<ComponentPtr> copies = LayoutPageGroupActions::resetLayoutCopies(group, page);
        QStringList ids;
        for (const ComponentPtr &copy : copies)
            ids << copy->id;
        QFETCH(QStringList, moved);
        QCOMPARE(ids, moved);
        QFETCH(QList<QPointF>, points);
        QCOMPARE(positions(copies), points);
        // The cast works only if a copy is still a ButtonComponent; one made as the base type
        // would give null here and would have lost activeValue.
        for (const ComponentPtr &copy : copies)
            QCOMPARE(std::dynamic_pointer_cast<ButtonComponent>(copy)->activeValue, std::optional<QString>(QStringLiteral("on")));
        // Only the last row records m3, which is then the last copy. Its width of 99 in place of
        // 80 shows that a record restores size as well as position.
        if (recorded && recorded->contains("m3"))
            QCOMPARE(copies.last()->width, 99.0);
    }

    void resetPutsTheRowBack()
    {
        LayoutEditorHost host(QSize(1280, 800));
        // Moves b2 out of the row first, to (600, 500), so that the reset has something to put
        // back.
        host.editor()->updates().componentsGeometryCommitted(
            {std::make_shared<ButtonComponent>(QStringLiteral("b2"), QStringLiteral("Two"), 600, 500, 80, 40)});
        // The reset waits for the answer to its question, so it is detached and the test can go on
        // to press the button.
        detachShown(host.editor(), host.editor()->groupActions().confirmResetGroup(QStringLiteral("g1")), QStringLiteral("reset"));
        host.answer(QStringLiteral("resetGroupDialog"), QStringLiteral("okButton"));
        // The first three ids keep their order, so the reset must not move a member to another
        // place in the component list.
        QTRY_COMPARE(host.shownIds().mid(0, 3), QStringList({"b1", "b2", "b3"}));
        // The row is rebuilt from 0 in steps of 90: b2 goes to 90 and b3 to 180, both following
        // from a width of 80 and a gap of 10.
        QTRY_COMPARE(host.stored(QStringLiteral("b2"))->x, 90.0);
        QTRY_COMPARE(host.stored(QStringLiteral("b2"))->y, 0.0);
        QTRY_COMPARE(host.stored(QStringLiteral("b3"))->x, 180.0);
    }

    void deleteComponentAsksWithItsId()
    {
        LayoutEditorHost host(QSize(1280, 800));
        // Emitting the panel's signal takes the same path as a request made in the panel, without
        // having to find its button.
        Q_EMIT host.panel().deleteComponentRequested(QStringLiteral("b4"));
        QTRY_VERIFY(host.dialog(QStringLiteral("deleteComponentDialog")));
        QCOMPARE(host.dialog(QStringLiteral("deleteComponentDialog"))->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("Delete component \"b4\"? Associated variables will be removed."));
        host.answer(QStringLiteral("deleteComponentDialog"), QStringLiteral("cancelButton"));
        // Cancelling leaves the component in place and announces nothing; the same request is then
        // made again to show that a refusal does not block the next question.
        QVERIFY(host.stored(QStringLiteral("b4")));
        QCOMPARE(host.notices, 0);

        Q_EMIT host.panel().deleteComponentRequested(QStringLiteral("b4"));
        host.answer(QStringLiteral("deleteComponentDialog"), QStringLiteral("okButton"));
        QTRY_VERIFY(!host.stored(QStringLiteral("b4")));
        // The variable has to go from two places: what the host reports and the variables the page
        // itself is using.
        QTRY_VERIFY(!host.hasVariable(QStringLiteral("v_b4")));
        QTRY_VERIFY(!host.page().variables()->getVariable(QStringLiteral("v_b4")));
        // The whole delete, component and variable together, makes one notice and one rebuild of
        // the timers.
        QTRY_COMPARE(host.notices, 1);
        QTRY_COMPARE(host.timerRebuilds, 1);
    }

    // Members on another page stay there with their own variables.
    void deleteGroupKeepsMembersOfOtherPages()
    {
        LayoutEditorHost host(QSize(1280, 800));
        // g2 has n1 on this page and f1 on another. The question still counts both, hence "its 2
        // controls".
        Q_EMIT host.panel().deleteGroupRequested(QStringLiteral("g2"));
        QTRY_VERIFY(host.dialog(QStringLiteral("deleteGroupDialog")));
        QCOMPARE(host.dialog(QStringLiteral("deleteGroupDialog"))->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("Delete group \"Split\" and its 2 controls? Commands in the library are kept."));
        host.answer(QStringLiteral("deleteGroupDialog"), QStringLiteral("okButton"));
        QTRY_VERIFY(!host.stored(QStringLiteral("n1")));
        QTRY_VERIFY(!host.hasVariable(QStringLiteral("v_n1")));
        // The group's own variable goes with the group, as does that of n1.
        QTRY_VERIFY(!host.hasVariable(QStringLiteral("v_g2")));
        // These two come after the waits for the deletions, so f1 and its variable are looked at
        // once the delete has taken effect.
        QTRY_VERIFY(host.stored(QStringLiteral("f1")));
        QTRY_VERIFY(host.hasVariable(QStringLiteral("v_f1")));
        QTRY_VERIFY(!host.group(QStringLiteral("g2")));
        QTRY_COMPARE(host.notices, 1);
    }

    void ungroupKeepsTheMembersFields()
    {
        LayoutEditorHost host(QSize(1280, 800));
        {
            // A new object is made from the stored one and handed in through componentUpdated, so
            // the component in the layout is not edited behind the editor's back. The inner block
            // keeps this b2 apart from the one read after the ungroup.
            auto b2 = std::make_shared<ButtonComponent>(
                *std::dynamic_pointer_cast<ButtonComponent>(host.stored(QStringLiteral("b2"))));
            // Both fields are set on the member itself, so they have to outlast the group; the
            // checks after the ungroup read them again.
            b2->groupIndexValues = GroupIndexValues{{QStringLiteral("index"), 1}};
            b2->overrideCommandId = QStringLiteral("tcp_Power");
            QVERIFY(host.editor()->updates().componentUpdated(b2));
        }
        const ButtonGroup group = *host.document().layout().getGroupByComponentId(QStringLiteral("b1"));
        host.controller().selectGroup(group);
        // Waiting for the group title first makes the last check meaningful: the sidebar has to
        // change from "Group Properties" back to "Properties".
        QTRY_COMPARE(host.editor()->rightSidebar()->title(), QStringLiteral("Group Properties"));
        Q_EMIT host.panel().ungroupGroupRequested(QStringLiteral("g1"));
        host.answer(QStringLiteral("ungroupDialog"), QStringLiteral("okButton"));
        QTRY_VERIFY(!host.group(QStringLiteral("g1")));
        QTRY_COMPARE(host.shownIds().mid(0, 3), QStringList({"b1", "b2", "b3"}));
        auto b2 = std::dynamic_pointer_cast<ButtonComponent>(host.stored(QStringLiteral("b2")));
        QCOMPARE(b2->overrideCommandId, std::optional<QString>(QStringLiteral("tcp_Power")));
        QVERIFY(b2->groupIndexValues.has_value());
        // The selected group no longer exists, so its id must not remain in the controller.
        QVERIFY(!host.controller().selectedGroupId());
        QCOMPARE(host.editor()->rightSidebar()->title(), QStringLiteral("Properties"));
    }

    void dialogScreens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    void dialogScreens()
    {
        QFETCH(QSize, size);
        LayoutEditorHost host(size);
        const QString suffix = QLatin1Char('_') + QString::number(size.width());
        // Pairs each dialog's object name with the call that opens it. std::function is needed
        // because every lambda has a type of its own; they capture the host by reference and are
        // used only while it lives.
        const QList<std::pair<QString, std::function<void()>>> asks{
            {QStringLiteral("deleteComponentDialog"),
             [&] { Q_EMIT host.panel().deleteComponentRequested(QStringLiteral("b4")); }},
            {QStringLiteral("deleteGroupDialog"), [&] { Q_EMIT host.panel().deleteGroupRequested(QStringLiteral("g1")); }},
            {QStringLiteral("ungroupDialog"), [&] { Q_EMIT host.panel().ungroupGroupRequested(QStringLiteral("g1")); }},
            {QStringLiteral("resetGroupDialog"), [&] { Q_EMIT host.panel().resetGroupRequested(QStringLiteral("g1")); }},
        };
        for (const auto &[name, ask] : asks) {
            ask();
            // The message names the dialog, since a failure inside the loop would otherwise not
            // tell which of them did not open.
            QTRY_VERIFY2(host.dialog(name), qPrintable(name));
            QDialog *dialog = host.dialog(name);
            // A picture taken before the dialog is shown and laid out could be empty, so both are
            // waited for.
            QTRY_VERIFY(dialog->isVisible() && !dialog->size().isEmpty());
            saveScreenshot(dialog, QStringLiteral("layout_editor_") + name + suffix);
            // Each dialog is cancelled before the next is asked for, so they do not pile up and g1
            // and b4 remain for the later questions.
            host.answer(name, QStringLiteral("cancelButton"));
        }
        QCOMPARE(host.notices, 0);
    }
};

QTEST_MAIN(TestLayoutEditorGroups)
#include "tst_layout_editor_groups.moc"
