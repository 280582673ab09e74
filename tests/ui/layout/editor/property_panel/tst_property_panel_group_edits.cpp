// The group panel's edits without a screen: moving and scaling a group from
// its fields, the members' background, the shared command choice, the label
// template, the command preview, and what an index mapping card writes.
#include "core/layout/editor/group_edits.h"
#include "core/layout/editor/group_index_mapping_edits.h"
#include "core/layout/exec/templates/template_resolver.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/variable_manager.h"
#include "core/layout/model/toggle_button_component.h"
#include "support/log_capture.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Stands in for the editor's real sink and stores what the edit functions send instead of applying
// it. Its three methods all answer true, so a false result in a test comes from the edit function
// itself and not from a refused update.
class GroupRecordingSink : public EditSink
{
public:
    // Wraps the single component in a one-element batch, so tests can walk batches the same way
    // whichever method was called. It adds nothing to order, which therefore shows group calls and
    // list calls alone.
    bool componentUpdated(ComponentPtr component) override
    {
        batches << QList<ComponentPtr>{component};
        return true;
    }
    bool componentsUpdated(QList<ComponentPtr> components) override
    {
        batches << components;
        order << QStringLiteral("components");
        return true;
    }
    bool groupUpdated(ButtonGroup group) override
    {
        groups << group;
        order << QStringLiteral("group");
        return true;
    }
    // One entry per call, not per component. The lists hold the shared pointers that were sent, so
    // a test reads the sent objects themselves and can compare them with the ones it passed in.
    QList<QList<ComponentPtr>> batches;
    QList<ButtonGroup> groups;
    // Batches and groups are kept in separate lists and lose their relative order; this list keeps
    // it for the label template test, where the group has to arrive before its members.
    QStringList order;
};

// Builds a button with the text "B", no background colour set here, and its place in the group
// stored under the key "index". Mappings whose indexName is "index" read that value, so index 0
// and 1 become the numbers seen in the expected labels.
std::shared_ptr<ButtonComponent> groupButton(const QString &id, double x, double y, double w, double h, qint64 index)
{
    auto button = std::make_shared<ButtonComponent>(id, QStringLiteral("B"), x, y, w, h);
    button->groupIndexValues = GroupIndexValues{{QStringLiteral("index"), index}};
    return button;
}

// Stores the members' ids and not the members. The edit functions find the components by id in the
// list passed beside the group, which is why a test can make a member missing by adding an id that
// the list does not have.
ButtonGroup groupRowOf(const QList<ComponentPtr> &members)
{
    ButtonGroup group;
    group.id = QStringLiteral("g");
    group.name = QStringLiteral("Row");
    for (const ComponentPtr &c : members)
        group.componentIds << c->id;
    return group;
}

IndexMapping groupMapping(const QString &placeholder, const QString &indexName,
                     IndexOperationType type = IndexOperationType::direct)
{
    IndexMapping m;
    m.placeholderName = placeholder;
    m.indexName = indexName;
    m.operationType = type;
    return m;
}

// The default number format of arg() keeps six significant digits, so a tiny floating-point
// remainder, as from 190.4 - 0.4, does not show and the text compares as "190".
QString groupRectText(const ComponentPtr &c)
{
    return QStringLiteral("%1,%2 %3x%4").arg(c->x).arg(c->y).arg(c->width).arg(c->height);
}

// Reads the label from wherever the component type keeps it: the optional text of a button or the
// label of a labelled dropdown. Other types give an empty string, as does a button whose text is
// unset.
QString groupMemberLabel(const ComponentPtr &c)
{
    if (const auto *b = dynamic_cast<const ButtonComponent *>(c.get()))
        return b->text.value_or(QString());
    if (const auto *d = dynamic_cast<const DropdownWithLabelComponent *>(c.get()))
        return d->label;
    return {};
}

} // namespace

// Each private slot is a test, and a slot with the suffix _data fills the table for the slot of
// the same name, which then runs once per row. Tests build their own group, members and sink, so
// no state passes from one to the next.
class PropertyPanelGroupEditsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Members a (x 100) and b (x 190), y 50, each 80 × 40 unless a row says
    // otherwise; the fields' texts as typed; the members after the commit.
    void geometryFieldsMoveAndScaleTheMembers_data()
    {
        // Eight numbers in a fixed order, read by position in the test body. A row with fewer
        // would index past the end of the list there.
        QTest::addColumn<QList<double>>("geometry"); // a: x y w h, b: x y w h
        QTest::addColumn<QString>("fields");         // position or size
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("expected"); // empty: nothing sent
        // The box around both members runs from x 100 to 190 + 80 = 270, so it is 170 wide and 40
        // high. The size rows are scaled against these two numbers.
        const QList<double> usual{100, 50, 80, 40, 190, 50, 80, 40};
        // 340 / 170 and 80 / 40 both give a factor of 2. The corner 100,50 stays fixed, and b's
        // distance from it grows from 90 to 180, which puts b at 280.
        QTest::newRow("double size from the corner")
            << usual << "size" << "340" << "80" << QStringList{"100,50 160x80", "280,50 160x80"};
        // Committing the values already shown must send nothing at all, not an update with the
        // same numbers.
        QTest::newRow("X unchanged at whole corners") << usual << "position" << "100" << "50" << QStringList{};
        // The field shows 100 for a corner at 100.4. Committing that text moves the group by -0.4,
        // and b follows by the same amount from 190.4 to 190, so the gap between the members stays
        // 90.
        QTest::newRow("a fractional corner snaps to what is shown")
            << QList<double>{100.4, 50, 80, 40, 190.4, 50, 80, 40} << "position" << "100" << "50"
            << QStringList{"100,50 80x40", "190,50 80x40"};
        QTest::newRow("only Y moves vertically")
            << usual << "position" << "100" << "70" << QStringList{"100,70 80x40", "190,70 80x40"};
        // Typed fractions are not rounded: the group moves by 10.5 - 100 = -89.5, which takes b
        // from 190 to 100.5.
        QTest::newRow("10.5 is taken exactly")
            << usual << "position" << "10.5" << "50" << QStringList{"10.5,50 80x40", "100.5,50 80x40"};
        // 255 / 170 = 1.5, so each width becomes 120 and b lands at 100 + 90 × 1.5 = 235. The
        // height text equals the current height, so the vertical factor is 1.
        QTest::newRow("width only keeps y and height")
            << usual << "size" << "255" << "40" << QStringList{"100,50 120x40", "235,50 120x40"};
        // Both fields are committed together. The untouched Y field still reads "50", so editing X
        // also brings the top from 50.3 to 50.
        QTest::newRow("a top of 50.3 shown as 50 follows an X edit")
            << QList<double>{100, 50.3, 80, 40, 190, 50.3, 80, 40} << "position" << "120" << "50"
            << QStringList{"120,50 80x40", "210,50 80x40"};
        // The same rule for sizes: the height text "40" is applied along with the new width, and
        // 40.4 becomes 40.
        QTest::newRow("a height of 40.4 shown as 40 follows a width edit")
            << QList<double>{100, 50, 80, 40.4, 190, 50, 80, 40.4} << "size" << "340" << "40"
            << QStringList{"100,50 160x40", "280,50 160x40"};
        // The factor 85 / 170 = 0.5 applies to the distance as well as to the widths: b moves to
        // 100 + 90 × 0.5 = 145.
        QTest::newRow("half width halves widths and distances")
            << usual << "size" << "85" << "40" << QStringList{"100,50 40x40", "145,50 40x40"};
        // Both members sit at x 100 with width 0, so the box has no width and a factor of 200 / 0
        // does not exist. The whole edit is dropped, including the height, which could have been
        // scaled from 80 to 100.
        QTest::newRow("members of no width refuse")
            << QList<double>{100, 50, 0, 40, 100, 90, 0, 40} << "size" << "200" << "100" << QStringList{};
        // An unusable number in one field does not cancel the other: the width stays at 80 per
        // member while the height still doubles from 40 to 80.
        QTest::newRow("a width of 0 keeps the width")
            << usual << "size" << "0" << "80" << QStringList{"100,50 80x80", "190,50 80x80"};
        QTest::newRow("a negative height keeps the height")
            << usual << "size" << "340" << "-5" << QStringList{"100,50 160x40", "280,50 160x40"};
        // "abc" falls back to the current X of 100, and the valid Y of 60 still moves the group
        // down by 10.
        QTest::newRow("text that is no number keeps the value")
            << usual << "position" << "abc" << "60" << QStringList{"100,60 80x40", "190,60 80x40"};
    }
    void geometryFieldsMoveAndScaleTheMembers()
    {
        QFETCH(QList<double>, geometry);
        QFETCH(QString, fields);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, expected);
        // The indexes 0 and 1 follow the order of the list, and groupRowOf copies that order into
        // componentIds.
        const QList<ComponentPtr> page{groupButton(QStringLiteral("a"), geometry[0], geometry[1], geometry[2], geometry[3], 0),
                                       groupButton(QStringLiteral("b"), geometry[4], geometry[5], geometry[6], geometry[7], 1)};
        GroupRecordingSink sink;
        const ButtonGroup group = groupRowOf(page);
        if (fields == u"position")
            commitGroupPositionFromFields(group, page, sink, first, second);
        else
            commitGroupSizeFromFields(group, page, sink, first, second);
        // Flattens all batches into one list, so an edit that sent a member twice would show up as
        // an extra entry.
        QStringList got;
        for (const auto &batch : std::as_const(sink.batches))
            for (const ComponentPtr &c : batch)
                got << groupRectText(c);
        QCOMPARE(got, expected);
        // Batches keep the group's member order, with a in front. For rows that expect nothing the
        // loop has no pass.
        for (const auto &batch : std::as_const(sink.batches))
            QCOMPARE(batch.first()->id, QStringLiteral("a"));
    }

    // Covers both degrees of loss: one id that cannot be found is skipped while the rest still
    // moves, but a group with no findable member fails and returns false.
    void aMissingMemberIsLoggedAndSkipped()
    {
        const QList<ComponentPtr> page{groupButton(QStringLiteral("a"), 0, 0, 10, 10, 0)};
        ButtonGroup group = groupRowOf(page);
        group.componentIds << QStringLiteral("gone");
        // The capture has to exist before the edit runs, since it is asked afterwards for the
        // warnings logged in between.
        test::LogCapture log;
        GroupRecordingSink sink;
        QVERIFY(updateGroupPosition(group, page, sink, 5, 5));
        QVERIFY(log.contains(QStringLiteral("Warning: Component gone not found in allComponents")));
        // value(0) gives an empty list if nothing was sent, so the comparison fails cleanly where
        // at(0) would stop the program.
        QCOMPARE(sink.batches.value(0).size(), 1);
        group.componentIds = {QStringLiteral("gone")};
        QVERIFY(!updateGroupSize(group, page, sink, 5, 5));
        QVERIFY(log.contains(QStringLiteral("Warning: No components found for group g")));
    }

    void theBackgroundGoesToEveryMember_data()
    {
        QTest::addColumn<int>("childType");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QStringList>("expected"); // id=colour or id=none or id=same
        QTest::newRow("cleared on every button, also those without one")
            << int(GroupChildType::button) << true << QStringList{"a=none", "b=none", "dwl=none"};
        // The group's type names labelled dropdowns, yet its plain buttons are recoloured too; the
        // choice goes by the type of each member as well as by the group's.
        QTest::newRow("a labelled dropdown group with a button recolours both")
            << int(GroupChildType::dropdownWithLabel) << false << QStringList{"a=ff102030", "b=ff102030", "dwl=ff102030"};
        // The members here are the same buttons and dropdown as in the other rows. The group's
        // type alone decides that no batch is sent.
        QTest::newRow("a cycle button group is left alone") << int(GroupChildType::toggleButton) << false << QStringList{};
    }
    void theBackgroundGoesToEveryMember()
    {
        QFETCH(int, childType);
        QFETCH(bool, clear);
        QFETCH(QStringList, expected);
        auto a = groupButton(QStringLiteral("a"), 0, 0, 10, 10, 0);
        a->backgroundColor = QColor(Qt::red);
        auto b = groupButton(QStringLiteral("b"), 20, 0, 10, 10, 1);
        auto dwl = std::make_shared<DropdownWithLabelComponent>(QStringLiteral("dwl"), QStringLiteral("L"),
                                                                QStringList{"x"}, 40, 0, 10, 10);
        const QList<ComponentPtr> members{a, b, dwl};
        ButtonGroup group = groupRowOf(members);
        group.childType = GroupChildType(childType);
        GroupRecordingSink sink;
        // An empty optional means "remove the colour", which differs from sending any colour
        // value, even a transparent one.
        applyGroupBackgroundColor(group, members, sink,
                                  clear ? std::nullopt : std::optional<QColor>(QColor::fromRgba(0xff102030u)));
        QStringList got;
        for (const auto &batch : std::as_const(sink.batches))
            for (const ComponentPtr &c : batch) {
                std::optional<QColor> color;
                if (const auto *button = dynamic_cast<const ButtonComponent *>(c.get()))
                    color = button->backgroundColor;
                else if (const auto *d = dynamic_cast<const DropdownWithLabelComponent *>(c.get()))
                    color = d->backgroundColor;
                // rgba() puts alpha first, so the colour prints as ff102030 with its opaque alpha
                // of ff in front. An unset colour prints as none.
                got << c->id + u'=' + (color ? QString::number(color->rgba(), 16) : QStringLiteral("none"));
            }
        QCOMPARE(got, expected);
        // The sink must receive changed copies. Had the function written into the component it was
        // given, a would no longer be red here.
        QVERIFY(a->backgroundColor == QColor(Qt::red));
    }

    // Two buttons without a colour count as one shared value, the empty one. Once a is red the set
    // holds two values, red and none, so a caller can tell a mixed group from a uniform one. No
    // members give no values.
    void memberColoursCountNoColourAsAValue()
    {
        auto a = groupButton(QStringLiteral("a"), 0, 0, 10, 10, 0);
        auto b = groupButton(QStringLiteral("b"), 20, 0, 10, 10, 1);
        QCOMPARE(groupMemberColors({a, b}).size(), 1);
        QVERIFY(!groupMemberColors({a, b}).first());
        a->backgroundColor = QColor(Qt::red);
        QCOMPARE(groupMemberColors({a, b}).size(), 2);
        QVERIFY(groupMemberColors({}).isEmpty());
    }

    void theCommandChoiceCopiesTheTransport_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("target");
        // Cells are written as qint64(...) because QTest checks the type of each cell against its
        // column and rejects a plain int.
        QTest::addColumn<qint64>("port");
        QTest::newRow("a payload becomes the template") << "c_payload" << "PWR {{index}}" << "10.0.0.9" << qint64(23);
        // A payload that is set but empty still counts as present: the template stays "OLD" and
        // the advanced request "GET /advanced" is not used in its place.
        QTest::newRow("an empty payload keeps the template, also beside an advanced request")
            << "c_empty" << "OLD" << "10.0.0.8" << qint64(80);
        // With no payload set, the advanced request supplies the template. This command sets no
        // target or port, so the group keeps group-host and 9.
        QTest::newRow("an advanced request without a payload") << "c_advanced" << "GET /x" << "group-host" << qint64(9);
        QTest::newRow("none unbinds and empties the template") << "" << "" << "group-host" << qint64(9);
    }
    void theCommandChoiceCopiesTheTransport()
    {
        QFETCH(QString, choice);
        // The group starts with a value in every transport field the test looks at, so that a
        // value kept, replaced or cleared can be told apart afterwards.
        ButtonGroup group;
        group.id = QStringLiteral("g");
        group.commandTemplate = QStringLiteral("OLD");
        group.sharedCommandId = QStringLiteral("before");
        group.target = QStringLiteral("group-host");
        group.port = 9;
        group.appendCrlf = true;
        group.udpFrame = QStringLiteral("zuze");
        LayoutCommand payload;
        payload.id = QStringLiteral("c_payload");
        payload.protocol = Protocol::tcp;
        payload.payloadString = QStringLiteral("PWR {{index}}");
        payload.target = QStringLiteral("10.0.0.9");
        payload.port = 23;
        payload.appendCrlf = false;
        LayoutCommand empty;
        empty.id = QStringLiteral("c_empty");
        empty.protocol = Protocol::http;
        // Assigning an empty string makes the optional hold a value; leaving the line out would
        // turn this into the case without a payload.
        empty.payloadString = QString();
        empty.httpAdvancedRequest = QStringLiteral("GET /advanced");
        empty.target = QStringLiteral("10.0.0.8");
        empty.port = 80;
        empty.httpMethod = HttpMethod::post;
        empty.connectionStrategy = ConnectionStrategy::httpManaged;
        LayoutCommand advanced;
        advanced.id = QStringLiteral("c_advanced");
        advanced.protocol = Protocol::udp;
        advanced.httpAdvancedRequest = QStringLiteral("GET /x");
        const QList<LayoutCommand> commands{payload, empty, advanced};
        const std::optional<ButtonGroup> next = groupWithSharedCommand(
            group, commands, choice.isEmpty() ? std::nullopt : std::optional<QString>(choice));
        QVERIFY(next);
        // QTEST compares with the named column of the current row, so these columns need no
        // QFETCH.
        QTEST(next->commandTemplate, "templateText");
        QTEST(next->target.value_or(QString()), "target");
        QTEST(next->port.value_or(-1), "port");
        if (choice.isEmpty()) {
            QVERIFY(!next->sharedCommandId);
            // Unbinding empties the template but leaves the transport as it was, so appendCrlf is
            // still true.
            QCOMPARE(next->appendCrlf, group.appendCrlf);
            return;
        }
        QCOMPARE(next->sharedCommandId, std::optional<QString>(choice));
        if (choice == u"c_empty") {
            QCOMPARE(next->protocol, Protocol::http);
            QCOMPARE(next->httpMethod, std::optional<HttpMethod>(HttpMethod::post));
            QCOMPARE(next->connectionStrategy, std::optional<ConnectionStrategy>(ConnectionStrategy::httpManaged));
            // Unlike target and port, these two do not fall back to the group's values. The
            // command leaves them unset, so the group's true and its frame text are cleared.
            QVERIFY(!next->appendCrlf);
            QVERIFY(!next->udpFrame);
        }
        // False is a stored value here and must not be confused with unset, so the comparison is
        // made against a filled optional.
        if (choice == u"c_payload")
            QCOMPARE(next->appendCrlf, std::optional<bool>(false));
    }

    // An id that is not in the list gives an empty optional in place of a changed group, so the
    // caller has nothing to send on.
    void anUnknownCommandLogsAndChangesNothing()
    {
        ButtonGroup group;
        group.id = QStringLiteral("g");
        test::LogCapture log;
        QVERIFY(!groupWithSharedCommand(group, {}, QStringLiteral("nope")));
        QVERIFY(log.contains(QStringLiteral("PropertyPanel: group command id not in list (nope): ")));
    }

    // The group keeps the id of a command that no longer exists. The lookup goes by the list
    // passed in, so such an id yields no command until it matches an entry again.
    void aDeletedSharedCommandIsNoEffectiveCommand()
    {
        ButtonGroup group;
        group.sharedCommandId = QStringLiteral("deleted");
        LayoutCommand other;
        other.id = QStringLiteral("other");
        QVERIFY(!groupEffectiveCommand(group, {other}));
        group.sharedCommandId = QStringLiteral("other");
        QCOMPARE(groupEffectiveCommand(group, {other})->id, QStringLiteral("other"));
    }

    void theLabelTemplateRelabelsMembersWithoutLabelsOfTheirOwn_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("labels"); // of the relabelled members, in order
        // The offset of 1 is added to the stored index: 0 + 1 and 1 + 1 give "Input 1" and "Input
        // 2".
        QTest::newRow("an offset label mapping counts from 1") << "Input {{labelIndex}}" << "offset"
                                                               << QStringList{"Input 1", "Input 2"};
        QTest::newRow("every member custom stores only the template") << "X {{index}}" << "all custom" << QStringList{};
        // Members without index values are still relabelled, and the unresolved placeholder stays
        // in the text as it was typed.
        QTest::newRow("missing index values keep the placeholder")
            << "In {{labelIndex}}" << "no index values" << QStringList{"In {{labelIndex}}", "In {{labelIndex}}"};
        // Both mapping lists define n. The list lookup from the label mappings gives L0 and L1 for
        // the indexes 0 and 1, and the multiply mapping from the command side is not used.
        QTest::newRow("the label mapping wins a name clash") << "{{n}}" << "clash" << QStringList{"L0", "L1"};
        QTest::newRow("cycle buttons keep their labels") << "C {{index}}" << "cycle" << QStringList{};
        // Custom values and indexes are filled in, while a {{var:...}} placeholder passes through
        // untouched.
        QTest::newRow("custom values and variables") << "{{room}} {{var:v1}} {{index}}" << "custom value"
                                                     << QStringList{"Hall {{var:v1}} 0", "Hall {{var:v1}} 1"};
    }
    void theLabelTemplateRelabelsMembersWithoutLabelsOfTheirOwn()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, setup);
        QList<ComponentPtr> members{groupButton(QStringLiteral("a"), 0, 0, 10, 10, 0),
                                    groupButton(QStringLiteral("b"), 20, 0, 10, 10, 1)};
        ButtonGroup group = groupRowOf(members);
        group.indexMappings = {groupMapping(QStringLiteral("index"), QStringLiteral("index"))};
        if (setup == u"offset") {
            IndexMapping label = groupMapping(QStringLiteral("labelIndex"), QStringLiteral("index"), IndexOperationType::offset);
            label.offset = 1;
            group.labelIndexMappings = {label};
        } else if (setup == u"all custom") {
            // Members named in customLabelIds have labels of their own and are skipped. The group
            // is still sent once with the new template.
            group.customLabelIds = {QStringLiteral("a"), QStringLiteral("b")};
        } else if (setup == u"no index values") {
            group.labelIndexMappings = {groupMapping(QStringLiteral("labelIndex"), QStringLiteral("index"))};
            // The cast needs no check because both members came from groupButton.
            for (const ComponentPtr &c : members)
                std::static_pointer_cast<ButtonComponent>(c)->groupIndexValues.reset();
        } else if (setup == u"clash") {
            IndexMapping label = groupMapping(QStringLiteral("n"), QStringLiteral("index"), IndexOperationType::listLookup);
            label.listValues = QStringLiteral("L0|L1");
            group.labelIndexMappings = {label};
            group.indexMappings << groupMapping(QStringLiteral("n"), QStringLiteral("index"), IndexOperationType::multiply);
        } else if (setup == u"cycle") {
            group.childType = GroupChildType::toggleButton;
            // Replaces the buttons with one toggle button, so the ids in the group have to be set
            // again to match.
            members = {std::make_shared<ToggleButtonComponent>(QStringLiteral("a"), QStringList{"One", "Two"},
                                                               QStringList{"1", "2"}, OptionalTexts{}, 0, 0, 10, 10)};
            group.componentIds = {QStringLiteral("a")};
        } else if (setup == u"custom value") {
            group.customValueMappings = Json{{"room", "Hall"}};
        }
        GroupRecordingSink sink;
        // The template is passed with spaces around it and must be stored trimmed, which the
        // comparison with templateText below confirms.
        QVERIFY(applyGroupLabelTemplate(group, members, sink, QStringLiteral("  ") + templateText + u' '));
        QCOMPARE(sink.groups.size(), 1);
        QCOMPARE(sink.groups.first().labelTemplate, templateText);
        QStringList labels;
        for (const auto &batch : std::as_const(sink.batches))
            for (const ComponentPtr &c : batch)
                labels << groupMemberLabel(c);
        QTEST(labels, "labels");
        // The group goes first, then the members; the given ones stay as they were.
        QCOMPARE(sink.order.first(), QStringLiteral("group"));
        // The members from groupButton must still read "B", which shows that the new labels went
        // onto copies. The cycle row has swapped those members out, so the check does not apply to
        // it.
        if (setup != u"cycle")
            QCOMPARE(groupMemberLabel(members.first()), QStringLiteral("B"));
    }

    // A template of nothing but spaces is empty once trimmed. The call returns false and does not
    // even send the group.
    void aBlankTemplateIsNeverApplied()
    {
        GroupRecordingSink sink;
        QVERIFY(!applyGroupLabelTemplate(groupRowOf({}), {}, sink, QStringLiteral("   ")));
        QVERIFY(sink.groups.isEmpty());
    }

    // The preview needs no members: it fills in the template as for a button at index 0, so
    // {{index}} reads 0.
    void theCommandPreviewResolvesIndexZero_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("preview");
        QTest::newRow("direct index") << "POWER {{index}}" << "POWER 0";
        QTest::newRow("a variable placeholder stays") << "POWER {{index}} {{var:v1}}" << "POWER 0 {{var:v1}}";
        QTest::newRow("custom values") << "{{zone}}:{{index}}" << "Z1:0";
    }
    void theCommandPreviewResolvesIndexZero()
    {
        ButtonGroup group;
        group.indexMappings = {groupMapping(QStringLiteral("index"), QStringLiteral("index"))};
        group.customValueMappings = Json{{"zone", "Z1"}};
        QFETCH(QString, templateText);
        group.commandTemplate = templateText;
        QTEST(groupCommandTemplatePreview(group), "preview");
    }

    void aCardStartsFromItsMapping_data()
    {
        QTest::addColumn<int>("type");
        // An invalid QVariant stands for a mapping with no offset stored, which is not the same as
        // a stored 0.
        QTest::addColumn<QVariant>("offset");
        QTest::addColumn<QString>("offsetText");
        // The text shown for a missing offset depends on the source: 1 for an offset mapping, 0
        // for a direct one. A stored offset is shown as it is, with at least one decimal.
        QTest::newRow("no offset, offset source") << int(IndexOperationType::offset) << QVariant() << "1";
        QTest::newRow("no offset, direct") << int(IndexOperationType::direct) << QVariant() << "0";
        QTest::newRow("a whole offset keeps one decimal") << int(IndexOperationType::offset) << QVariant(1.0) << "1.0";
        QTest::newRow("a fraction") << int(IndexOperationType::offset) << QVariant(2.5) << "2.5";
    }
    void aCardStartsFromItsMapping()
    {
        QFETCH(int, type);
        QFETCH(QVariant, offset);
        IndexMapping m = groupMapping(QStringLiteral("p"), QStringLiteral("index"), IndexOperationType(type));
        if (offset.isValid())
            m.offset = offset.toDouble();
        m.multiplier = 3;
        const IndexMappingFieldTexts texts = initialIndexMappingFieldTexts(m);
        QTEST(*texts.offset, "offsetText");
        QCOMPARE(*texts.multiplier, QStringLiteral("3.0"));
        QCOMPARE(*texts.placeholder, QStringLiteral("p"));
        // A missing list gives an empty text, not an empty optional, so it can be read directly.
        QCOMPARE(*texts.list, QString());
    }

    // Every call starts again from the same stored mapping, never from the previous result, while
    // the changes to the field texts add up from step to step.
    void aCardWritesOnlyTheFieldOfItsSource()
    {
        IndexMapping lookup = groupMapping(QStringLiteral("input"), QStringLiteral("index"), IndexOperationType::lookup);
        lookup.lookupVariableId = QStringLiteral("v_list");
        lookup.offset = 2;
        lookup.multiplier = 4;
        IndexMappingFieldTexts fields = initialIndexMappingFieldTexts(lookup);

        // A blank placeholder is not accepted as a name, and the stored one, "input", stays.
        fields.placeholder = QStringLiteral("   ");
        IndexMapping written = indexMappingFromFields(lookup, IndexOperationType::multiply, std::nullopt, fields);
        QCOMPARE(written.placeholderName, QStringLiteral("input"));
        QCOMPARE(written.operationType, IndexOperationType::multiply);
        // Changing the source to multiply drops what belongs to other sources: the variable and
        // the offset of 2 are gone, though the offset field still holds text.
        QVERIFY(!written.lookupVariableId);
        QVERIFY(!written.offset);
        QCOMPARE(written.multiplier, std::optional<double>(4));

        fields.placeholder = QStringLiteral("  zone ");
        written = indexMappingFromFields(lookup, IndexOperationType::lookup, std::nullopt, fields);
        QCOMPARE(written.placeholderName, QStringLiteral("zone"));
        QCOMPARE(written.lookupVariableId, std::optional<QString>(QStringLiteral("v_list")));
        // A chosen "None" unbinds; nothing chosen keeps the stored variable.
        written = indexMappingFromFields(lookup, IndexOperationType::lookup,
                                         std::optional<std::optional<QString>>(std::in_place, std::nullopt), fields);
        // The variable choice has two levels: an empty outer optional means nothing was chosen,
        // and a filled outer one with an empty inner one means "None". std::in_place is needed to
        // build the second, since a plain std::nullopt would make the outer one empty.
        QVERIFY(!written.lookupVariableId);

        fields.offset = QStringLiteral(" 5 ");
        written = indexMappingFromFields(lookup, IndexOperationType::offset, std::nullopt, fields);
        QCOMPARE(written.offset, std::optional<double>(5));
        fields.offset = QStringLiteral("five");
        written = indexMappingFromFields(lookup, IndexOperationType::offset, std::nullopt, fields);
        // "five" is no number, so the result goes back to the stored offset of 2 and not to the 5
        // written by the call before.
        QCOMPARE(written.offset, std::optional<double>(2));

        fields.expression = QStringLiteral("  ");
        // A blank expression is stored as unset.
        QVERIFY(!indexMappingFromFields(lookup, IndexOperationType::expression, std::nullopt, fields).expression);
        // List text is kept exactly as typed, outer spaces included, unlike the placeholder, which
        // is trimmed.
        fields.list = QStringLiteral(" a|b ");
        QCOMPARE(indexMappingFromFields(lookup, IndexOperationType::listLookup, std::nullopt, fields).listValues,
                 std::optional<QString>(QStringLiteral(" a|b ")));
    }

    void editKeysAndTheirParts()
    {
        // The group id may contain underscores itself, so the position is the part after the last
        // one: "g_1" at position 2 gives "g_1_2".
        QCOMPARE(indexMappingEditKey(QStringLiteral("g_1"), 2), QStringLiteral("g_1_2"));
        QCOMPARE(labelIndexMappingEditKey(QStringLiteral("g"), 0), QStringLiteral("lim_g_0"));
        QCOMPARE(indexMappingFieldPrefix(QStringLiteral("g"), 1, false), QStringLiteral("im_g_1"));
        QCOMPARE(indexMappingFieldPrefix(QStringLiteral("g"), 1, true), QStringLiteral("lim_g_1"));
        QCOMPARE(parseIndexMappingEditKey(QStringLiteral("lim_g_3"))->position, 3);
        QVERIFY(parseIndexMappingEditKey(QStringLiteral("lim_g_3"))->label);
        // A key without a whole, non-negative position at its end gives no result, so callers must
        // test for one before reading its parts.
        QVERIFY(!parseIndexMappingEditKey(QStringLiteral("g_x")));
        QVERIFY(!parseIndexMappingEditKey(QStringLiteral("g_-1")));
    }

    void addedLabelMappingsAreNamedByPosition_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QStringList>("commandIndexNames");
        QTest::addColumn<QStringList>("expected"); // placeholder/indexName/title per added mapping
        // In a grid the first added mapping takes the row, the second the column, and later ones
        // the general name labelIndex, here reading rowIndex.
        QTest::newRow("grid") << true << QStringList{"rowIndex", "colIndex"}
                              << QStringList{"rowLabelIndex/rowIndex/Label Row (Y): rowLabelIndex",
                                             "colLabelIndex/colIndex/Label Column (X): colLabelIndex",
                                             "labelIndex/rowIndex/Label: labelIndex"};
        // Outside a grid each addition gets the same placeholder, so two mappings may share a
        // name; titles and removal therefore go by position.
        QTest::newRow("row") << false << QStringList{"index"}
                             << QStringList{"labelIndex/index/Label: labelIndex", "labelIndex/index/Label: labelIndex"};
        // With no command mapping to take an index name from, "index" is used.
        QTest::newRow("no command mappings") << false << QStringList{} << QStringList{"labelIndex/index/Label: labelIndex"};
    }
    void addedLabelMappingsAreNamedByPosition()
    {
        QFETCH(bool, grid);
        QFETCH(QStringList, commandIndexNames);
        QFETCH(QStringList, expected);
        ButtonGroup group;
        group.id = QStringLiteral("g");
        if (grid)
            group.gridColumns = 4;
        for (const QString &name : commandIndexNames)
            group.indexMappings << groupMapping(name, name);
        // The function returns a changed copy, so the result is assigned back and the next call
        // sees how many label mappings there are already.
        for (int i = 0; i < expected.size(); ++i)
            group = groupWithAddedLabelIndexMapping(group);
        QStringList got;
        for (qsizetype n = 0; n < group.labelIndexMappings.size(); ++n) {
            const IndexMapping &m = group.labelIndexMappings.at(n);
            QCOMPARE(m.operationType, IndexOperationType::direct);
            got << m.placeholderName + u'/' + m.indexName + u'/'
                       + labelIndexMappingCardTitle(group, m.placeholderName, n);
        }
        QCOMPARE(got, expected);
        QCOMPARE(groupWithoutLabelIndexMapping(group, 0).labelIndexMappings.size(), expected.size() - 1);
    }

    // The same mappings get axis titles while gridColumns is set and plain "Index" or "Label"
    // titles once it is reset, so the title depends on the group's shape and not on the mapping
    // alone.
    void cardTitles()
    {
        ButtonGroup group;
        group.gridColumns = 3;
        group.indexMappings = {groupMapping(QStringLiteral("row"), QStringLiteral("rowIndex")),
                               groupMapping(QStringLiteral("col"), QStringLiteral("colIndex")),
                               groupMapping(QStringLiteral("index"), QStringLiteral("index"))};
        QCOMPARE(indexMappingCardTitle(group, QStringLiteral("row"), 0), QStringLiteral("Row (Y) Axis: row"));
        QCOMPARE(indexMappingCardTitle(group, QStringLiteral("col"), 1), QStringLiteral("Column (X) Axis: col"));
        QCOMPARE(indexMappingCardTitle(group, QStringLiteral("index"), 2), QStringLiteral("Index: index"));
        group.labelIndexMappings = group.indexMappings;
        QCOMPARE(labelIndexMappingCardTitle(group, QStringLiteral("index"), 2),
                 QStringLiteral("Label (linear index): index"));
        group.gridColumns.reset();
        QCOMPARE(indexMappingCardTitle(group, QStringLiteral("row"), 0), QStringLiteral("Index: row"));
        QCOMPARE(labelIndexMappingCardTitle(group, QStringLiteral("row"), 0), QStringLiteral("Label: row"));
    }

    // Expressions come from stored layouts; text beyond the bounds resolves
    // to the index.
    void expressionsAreBounded_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<qint64>("atSeven");
        QTest::newRow("ordinary") << "index * 2 + 1" << qint64(15);
        // Eight levels of brackets are still evaluated: 7 + 1 = 8, where the fallback would have
        // given 7.
        QTest::newRow("nested within bounds") << QString(8, u'(') + "index+1" + QString(8, u')') << qint64(8);
        QTest::newRow("too deep") << QString(40, u'(') + "index" + QString(40, u')') << qint64(7);
        // "index" and 400 times "+0" make 805 characters.
        QTest::newRow("too long") << "index" + QStringLiteral("+0").repeated(400) << qint64(7);
        QTest::newRow("not arithmetic") << "index; rm -rf" << qint64(7);
    }
    void expressionsAreBounded()
    {
        QFETCH(QString, expression);
        IndexMapping m = groupMapping(QStringLiteral("p"), QStringLiteral("index"), IndexOperationType::expression);
        m.expression = expression;
        // The index passed in is 7, so "index * 2 + 1" gives 15, and an expression that is turned
        // down gives 7 back.
        QTEST(CommandTemplateResolver().applyIndexOperation(7, m).get<qint64>(), "atSeven");
    }
};

// Provides main(), which runs all the slots. The .moc include below is needed because a class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(PropertyPanelGroupEditsTest)
#include "tst_property_panel_group_edits.moc"
