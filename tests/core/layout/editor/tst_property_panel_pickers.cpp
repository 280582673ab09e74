// What the property panel's pickers offer: the variable pools per scope and
// the sheet's rows for a search, and the command and macro lists for a
// filter text with the bound item kept in view.
#include "core/layout/editor/panel_picker_lists.h"
#include "core/layout/editor/variable_picker_scope.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The value is an empty string whatever the type says, so these tests can only tell variables
// apart by id, name, type, page and owner.
std::shared_ptr<LayoutVariable> variable(const QString &id, const QString &name, VariableType type,
                                         std::optional<QString> pageId, std::optional<QString> componentId)
{
    return std::make_shared<LayoutVariable>(id, name, type, Json(""), pageId, componentId);
}

// v_wide  layout-wide, owned by nobody      (string)
// v_p1    page p1, owned by b1 (a member)    (number)  "Level"
// v_p2    page p2, owned by nobody           (boolean) "Power state"
// v_b3    page p1, owned by b3 (no member)   (number)  "Gain"
VariableList variables()
{
    // The order here counts: pool and row expectations are compared as ordered id lists, and this
    // order shows through in them. Moving an entry changes expected results further down.
    return {variable(QStringLiteral("v_wide"), QStringLiteral("Wide"), VariableType::string, std::nullopt, std::nullopt),
            variable(QStringLiteral("v_p1"), QStringLiteral("Level"), VariableType::number, QStringLiteral("p1"),
                     QStringLiteral("b1")),
            variable(QStringLiteral("v_p2"), QStringLiteral("Power state"), VariableType::boolean,
                     QStringLiteral("p2"), std::nullopt),
            variable(QStringLiteral("v_b3"), QStringLiteral("Gain"), VariableType::number, QStringLiteral("p1"),
                     QStringLiteral("b3"))};
}

ButtonGroup group(const QStringList &members)
{
    ButtonGroup g;
    g.id = QStringLiteral("g");
    g.componentIds = members;
    return g;
}

// Reduces a list to its ids in the order given, so a comparison catches wrong order and duplicates
// as well as wrong content.
QStringList ids(const VariableList &list)
{
    QStringList out;
    for (const auto &v : list)
        out << v->id;
    return out;
}

// Turns a comma-separated column such as "number,string" into types by comparing with
// variableTypeText, so the rows use the same words as the code under test. An unknown name is
// dropped silently, and an empty text gives an empty list, which the pool rows use for "no type
// limit".
QList<VariableType> types(const QString &text)
{
    QList<VariableType> out;
    for (const QString &name : text.split(u',', Qt::SkipEmptyParts))
        for (VariableType t : {VariableType::string, VariableType::number, VariableType::boolean, VariableType::list})
            if (variableTypeText(t) == name)
                out << t;
    return out;
}

// Protocol, target and the rest keep their defaults, so a filter can tell these commands apart by
// id, name, payload text and folder.
LayoutCommand command(const QString &id, const QString &name, std::optional<QString> payload = std::nullopt,
                      std::optional<QString> folderId = std::nullopt)
{
    LayoutCommand c;
    c.id = id;
    c.name = name;
    c.payloadString = payload;
    c.folderId = folderId;
    return c;
}

LayoutMacro macro(const QString &id, const QString &name, MacroTrigger trigger)
{
    LayoutMacro m;
    m.id = id;
    m.name = name;
    m.trigger = trigger;
    return m;
}

// Each entry serves one case: c_on has "TCP" only in its payload, c_vol sits in a known folder,
// c_gone names a folder that folders() lacks, and c_http has neither payload nor folder.
// displayNames() picks entries by position, so new ones belong at the end.
QList<LayoutCommand> library()
{
    return {command(QStringLiteral("c_on"), QStringLiteral("Power on"), QStringLiteral("PWR TCP ON")),
            command(QStringLiteral("c_vol"), QStringLiteral("Volume"), std::nullopt, QStringLiteral("f_audio")),
            command(QStringLiteral("c_gone"), QStringLiteral("Orphan"), std::nullopt, QStringLiteral("f_missing")),
            command(QStringLiteral("c_http"), QStringLiteral("Scene"))};
}

QList<CommandFolder> folders() { return {CommandFolder{QStringLiteral("f_audio"), QStringLiteral("Audio")}}; }

QStringList commandIds(const QList<LayoutCommand> &list)
{
    QStringList out;
    for (const LayoutCommand &c : list)
        out << c.id;
    return out;
}

} // namespace

// Qt Test runs each private slot here as a test, once per row of the matching _data slot.
// displayNames() has no such slot and runs once.
class PropertyPanelPickersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In the members column "-" stands for no group at all, while an empty text is a group without
    // members. An empty pageId means no page is given.
    void pools_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QStringList>("pool");
        QTest::addColumn<bool>("fellBack");
        // Page p1 and member b1 are passed along, yet all four variables are expected, so this
        // scope must ignore both.
        QTest::newRow("all offers every variable")
            << "all" << "p1" << "b1" << "" << QStringList{"v_wide", "v_p1", "v_p2", "v_b3"} << false;
        // v_p1 and v_b3 belong to p1 and drop out. v_wide has no page and stays, since it can be
        // used on every page.
        QTest::newRow("this page keeps page-less variables")
            << "thisPage" << "p2" << "" << "" << QStringList{"v_wide", "v_p2"} << false;
        QTest::newRow("this page without a page id is all")
            << "thisPage" << "" << "" << "" << QStringList{"v_wide", "v_p1", "v_p2", "v_b3"} << false;
        // Only v_p1 has an owner among b1 and b2. v_b3 belongs to b3, which is no member, and the
        // two variables without an owner do not count as the group's.
        QTest::newRow("this group leaves out unowned variables")
            << "thisGroup" << "p1" << "b1,b2" << "" << QStringList{"v_p1"} << false;
        // The group owns just v_p1, a number, so asking for booleans leaves its pool empty. The
        // picker then offers the booleans of the whole layout, here v_p2, and reports that through
        // fellBack.
        QTest::newRow("this group with no owned variable of the type falls back")
            << "thisGroup" << "p1" << "b1,b2" << "boolean" << QStringList{"v_p2"} << true;
        // Without a group there is nothing to fall back from: the numbers of the whole layout are
        // offered and fellBack stays false.
        QTest::newRow("this group without a group is the typed list")
            << "thisGroup" << "p1" << "-" << "number" << QStringList{"v_p1", "v_b3"} << false;
        // The types are given as number before string, but the pool keeps the order of
        // variables(), so v_wide still comes first.
        QTest::newRow("types narrow every scope")
            << "thisPage" << "p1" << "" << "number,string" << QStringList{"v_wide", "v_p1", "v_b3"} << false;
    }
    void pools()
    {
        QFETCH(QString, scope);
        QFETCH(QString, pageId);
        QFETCH(QString, members);
        QFETCH(QString, allowed);
        // Any text other than "all" and "thisPage" ends up as thisGroup, so a misspelt scope in a
        // new row would quietly test the group scope.
        const VariablePickerScope s = scope == u"all" ? VariablePickerScope::all
            : scope == u"thisPage"                    ? VariablePickerScope::thisPage
                                                      : VariablePickerScope::thisGroup;
        // SkipEmptyParts matters for the empty text: without it the split would give one empty id,
        // and the group would have a member with no name.
        const std::optional<ButtonGroup> g =
            members == u"-" ? std::nullopt : std::optional<ButtonGroup>(group(members.split(u',', Qt::SkipEmptyParts)));
        const VariablePickerPoolResult result = variablePickerPoolForScope(
            pageId.isEmpty() ? std::nullopt : std::optional<QString>(pageId), s, g, types(allowed), variables());
        QTEST(ids(result.variables), "pool");
        QTEST(result.fellBack, "fellBack");
    }

    void rows_data()
    {
        QTest::addColumn<QStringList>("pool");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QStringList>("rows");
        // The bound variable is outside the pool but must stay visible while nothing is searched,
        // so it is put in front.
        QTest::newRow("bound outside the pool comes first")
            << QStringList{"v_wide", "v_p2"} << "" << "v_b3" << QStringList{"v_b3", "v_wide", "v_p2"};
        QTest::newRow("bound inside the pool is listed once")
            << QStringList{"v_wide", "v_p1"} << "" << "v_p1" << QStringList{"v_wide", "v_p1"};
        // The search applies to the bound variable too: neither "Gain", "number" nor "v_b3"
        // contains "power", so its row goes away.
        QTest::newRow("bound that does not match is hidden")
            << QStringList{"v_wide", "v_p2"} << "power" << "v_b3" << QStringList{"v_p2"};
        // Both "Gain" and "Power state" contain an "a". The bound v_b3 leads although it comes
        // after v_p2 in the layout.
        QTest::newRow("bound that matches stands before the matches")
            << QStringList{"v_p2"} << "a" << "v_b3" << QStringList{"v_b3", "v_p2"};
        QTest::newRow("unknown bound id adds nothing") << QStringList{"v_wide"} << "" << "v_x" << QStringList{"v_wide"};
        // The upper-case search finds the type text "number", so matching ignores case and looks
        // beyond the name.
        QTest::newRow("a type name finds its variables")
            << QStringList{"v_wide", "v_p1", "v_p2", "v_b3"} << "NUMBER" << "" << QStringList{"v_p1", "v_b3"};
        QTest::newRow("an id finds its variable")
            << QStringList{"v_wide", "v_p1", "v_p2", "v_b3"} << "_p2" << "" << QStringList{"v_p2"};
        QTest::newRow("a leading space is part of the search")
            << QStringList{"v_wide", "v_p1", "v_p2", "v_b3"} << " state" << "" << QStringList{"v_p2"};
        // None of these three names has a space. If the search were trimmed it would become empty
        // and list the whole pool, so the empty result shows that blanks are kept.
        QTest::newRow("a lone space matches only names with one")
            << QStringList{"v_wide", "v_p1", "v_b3"} << " " << "" << QStringList{};
    }
    void rows()
    {
        QFETCH(QStringList, pool);
        QFETCH(QString, search);
        QFETCH(QString, bound);
        const VariableList all = variables();
        VariableList poolList;
        // The pool is rebuilt in the order of variables(), not in the order of the column, so
        // expected rows have to follow that order.
        for (const auto &v : all)
            if (pool.contains(v->id))
                poolList << v;
        // The full list goes in beside the pool because a bound id may lie outside the pool and
        // has to be looked up somewhere.
        const VariableList visible = variablePickerVisibleRows(
            poolList, search, bound.isEmpty() ? std::nullopt : std::optional<QString>(bound), all);
        QTEST(ids(visible), "rows");
    }

    void summary_data()
    {
        QTest::addColumn<QString>("bound");
        QTest::addColumn<bool>("allowNone");
        QTest::addColumn<bool>("showType");
        QTest::addColumn<QString>("text");
        // With no variable bound the text depends on allowNone: "None" is a valid choice when it
        // is set, otherwise the summary asks for a selection.
        QTest::newRow("none bound, none allowed") << "" << true << false << "None";
        QTest::newRow("none bound, a choice needed") << "" << false << false << "Select variable…";
        QTest::newRow("bound with its type") << "v_p1" << true << true << "Level (number)";
        QTest::newRow("bound without its type") << "v_p1" << true << false << "Level";
        // A bound id that no variable has is shown in the text, so the user can see which binding
        // is dangling. No type is added even though showType is on.
        QTest::newRow("unknown id") << "v_x" << true << true << "Unknown variable (v_x)";
    }
    void summary()
    {
        QFETCH(QString, bound);
        QFETCH(bool, allowNone);
        QFETCH(bool, showType);
        QTEST(variablePickerSummary(variables(), bound.isEmpty() ? std::nullopt : std::optional<QString>(bound),
                                    allowNone, showType),
              "text");
    }

    void commands_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QStringList>("offered");
        // "tcp" matches the payload "PWR TCP ON" regardless of case. The bound c_http does not
        // match but is kept and put first, unlike the variable rows, where a search can hide the
        // bound entry.
        QTest::newRow("tcp in a payload, the bound command first")
            << "tcp" << "c_http" << QStringList{"c_http", "c_on"};
        // This filter is trimmed, so three blanks count as no filter. The variable search above
        // treats blanks as text.
        QTest::newRow("blanks offer everything") << "   " << "" << QStringList{"c_on", "c_vol", "c_gone", "c_http"};
        QTest::newRow("a folder title matches") << " AUDIO " << "" << QStringList{"c_vol"};
        // The folder id stored in the command is searched itself, so c_gone is found although no
        // folder with that id exists.
        QTest::newRow("a folder id matches even when gone") << "f_missing" << "" << QStringList{"c_gone"};
        QTest::newRow("nothing matching leaves nothing") << "zzz" << "" << QStringList{};
        // Keeping the bound entry in view needs a command with that id; an unknown id must not
        // produce an empty row.
        QTest::newRow("a bound id no command has adds nothing") << "zzz" << "c_none" << QStringList{};
    }
    void commands()
    {
        QFETCH(QString, filter);
        QFETCH(QString, bound);
        QTEST(commandIds(filteredCommandsWithSelected(library(), folders(), filter,
                                                      bound.isEmpty() ? std::nullopt : std::optional<QString>(bound))),
              "offered");
    }

    void displayNames()
    {
        const QList<LayoutCommand> all = library();
        QCOMPARE(commandPickerDisplayName(all[1], folders()), QStringLiteral("Volume (Audio)"));
        // A folder id that cannot be resolved is shown as "(?)", which keeps it apart from a
        // command with no folder, such as "Power on" below.
        QCOMPARE(commandPickerDisplayName(all[2], folders()), QStringLiteral("Orphan (?)"));
        QCOMPARE(commandPickerDisplayName(all[0], folders()), QStringLiteral("Power on"));
    }

    void macros_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QStringList>("offered");
        // Neither "Poll" nor "Lights off" contains "timer", so both are found through their
        // trigger.
        QTest::newRow("timer offers every timer macro") << "timer" << "" << QStringList{"m_tick", "m_night"};
        QTest::newRow("the bound macro stays first") << "timer" << "m_scene" << QStringList{"m_scene", "m_tick", "m_night"};
        QTest::newRow("by name") << "SCENE" << "" << QStringList{"m_scene"};
        QTest::newRow("nothing matching") << "qqq" << "" << QStringList{};
    }
    void macros()
    {
        QFETCH(QString, filter);
        QFETCH(QString, bound);
        const QList<LayoutMacro> all{macro(QStringLiteral("m_scene"), QStringLiteral("Scene"), MacroTrigger::manual),
                                     macro(QStringLiteral("m_tick"), QStringLiteral("Poll"), MacroTrigger::timer),
                                     macro(QStringLiteral("m_night"), QStringLiteral("Lights off"), MacroTrigger::timer)};
        QStringList offered;
        for (const LayoutMacro &m :
             filteredMacrosWithSelected(all, filter, bound.isEmpty() ? std::nullopt : std::optional<QString>(bound)))
            offered << m.id;
        QTEST(offered, "offered");
    }

    void streamSourceLabels_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("label");
        // The value "2" says little to a reader, so the label is taken from the end of the URL
        // path: "/live/cam2" gives "cam2".
        QTest::newRow("last path segment") << "2" << "rtsp://10.0.0.2/live/cam2" << "cam2";
        // Same URL as the row above, but a value made of letters is already a name and wins over
        // the path.
        QTest::newRow("a value of letters names itself") << "lobby" << "rtsp://10.0.0.2/live/cam2" << "lobby";
        // With no path segment to use, the host becomes the label; with no URL at all, as in the
        // next row, the value itself is left.
        QTest::newRow("the host without a path") << "3" << "rtsp://camera.local" << "camera.local";
        QTest::newRow("no URL to read") << "4" << "" << "4";
    }
    void streamSourceLabels()
    {
        QFETCH(QString, value);
        QFETCH(QString, url);
        QTEST(streamSourceMenuLabel(value, url), "label");
    }
};

// Runs on a QCoreApplication without a GUI, so the functions called here must not need one. The
// .moc include below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(PropertyPanelPickersTest)
#include "tst_property_panel_pickers.moc"
