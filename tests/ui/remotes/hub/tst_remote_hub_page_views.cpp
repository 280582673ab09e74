// The hub page's views on their own: the command board's counts, fading and
// keyboard, the rail's summary and member menu, the strip's wording and
// chips, and everything off while the page is busy.
#include "core/remotes/hub/remote_hub_group.h"
#include "core/remotes/remote_key.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/remotes/hub/hub_command_board.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/remotes/hub/hub_target_strip.h"
#include "ui/remotes/hub/main_page.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;

namespace {

DeviceItem member(qint64 id, const QString &kvId, const QString &data = QString())
{
    DeviceItem d;
    d.id = id;
    d.tag = QStringLiteral("M%1").arg(id);
    d.ipaddr = QStringLiteral("10.0.0.%1").arg(id);
    d.kvId = kvId;
    d.displayName = d.tag.get();
    d.data = data;
    return d;
}

QList<DeviceItem> membersOfKinds(const QStringList &kinds)
{
    QList<DeviceItem> list;
    for (int i = 0; i < kinds.size(); ++i)
        list << member(i + 1, kinds[i]);
    return list;
}

} // namespace

class TestRemoteHubPageViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void boardCounts_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("enabled");
        // key name=count text; a leading "!" marks an inactive tile
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Roku and KV-751: every key 1/2")
            << QStringList{"-10", "-18"} << true << QStringList{"up=1/2", "instantReplay=1/2", "powerOn=1/2"};
        QTest::newRow("KV-751 alone takes no key")
            << QStringList{"-18"} << true << QStringList{"!up=0/1", "!mute=0/1", "!powerOff=0/1"};
        QTest::newRow("Apple TV and Vizio")
            << QStringList{"-17", "-21"} << true << QStringList{"!rev=0/2", "info=1/2", "up=2/2", "playPause=1/2"};
        QTest::newRow("nothing selected") << QStringList{} << false << QStringList{"!up=0/0", "!volUp=0/0"};
        QTest::newRow("busy") << QStringList{"-10"} << false << QStringList{"!up=1/1"};
    }
    void boardCounts()
    {
        QFETCH(QStringList, kinds);
        QFETCH(bool, enabled);
        QFETCH(QStringList, expected);
        QList<RemoteKey> pressed;
        HubCommandBoard board([&pressed](RemoteKey key) { pressed << key; });
        board.resize(600, board.heightForWidth(600));
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        board.setInputs(membersOfKinds(kinds), enabled);
        QCOMPARE(board.tiles().size(), kRemoteKeyCount);
        for (QString row : expected) {
            const bool inactive = row.startsWith(u'!');
            row.remove(0, inactive ? 1 : 0);
            const QString keyName = row.section(u'=', 0, 0);
            HubCommandTile *tile = board.tile(*parseRemoteKey(keyName));
            QCOMPARE(tile->countText(), row.section(u'=', 1));
            QCOMPARE(tile->isActive(), !inactive);
            QTest::mouseClick(tile, Qt::LeftButton);
            QCOMPARE(pressed.contains(tile->key()), !inactive);
        }
    }

    void boardLayoutAndKeyboard()
    {
        QList<RemoteKey> pressed;
        HubCommandBoard board([&pressed](RemoteKey key) { pressed << key; });
        QStringList labels;
        for (const HubCommandSection &section : HubCommandBoard::sections())
            for (const HubCommandSpec &spec : section.specs)
                labels << spec.label;
        QCOMPARE(labels.join(u','), QStringLiteral("On,Off,Home,Back,Up,Down,Left,Right,OK,Play/Pause,Rev,Fwd,Vol \u2212,"
                                                   "Mute,Vol +,Info,Replay"));
        board.setInputs(membersOfKinds({"-10", "-21"}), true);
        board.resize(900, board.heightForWidth(900));
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        for (HubCommandTile *tile : board.tiles())
            QVERIFY(tile->width() >= HubCommandTile::kMinWidth && tile->height() >= HubCommandTile::kMinHeight);

        // The arrows move to the neighbouring tile; Enter sends the focused key.
        board.tile(RemoteKey::up)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), board.tile(RemoteKey::down));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), board.tile(RemoteKey::back));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(pressed, QList<RemoteKey>{RemoteKey::back});
        board.tile(RemoteKey::powerOn)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(QApplication::focusWidget() != board.tile(RemoteKey::powerOn));
        QVERIFY(QApplication::focusWidget()->geometry().top() > board.tile(RemoteKey::powerOn)->geometry().top());
    }

    void railSummary_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<QList<qint64>>("selected");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("compact");
        QTest::newRow("no members") << 0 << QList<qint64>{} << "No remotes" << "No remotes";
        QTest::newRow("none selected") << 3 << QList<qint64>{} << "Nothing selected" << "0 selected";
        QTest::newRow("some") << 3 << QList<qint64>{1, 3} << "2 of 3 selected" << "2/3";
        QTest::newRow("all") << 3 << QList<qint64>{1, 2, 3} << "All · 3" << "All";
        QTest::newRow("departed id not counted") << 3 << QList<qint64>{1, 9} << "1 of 3 selected" << "1/3";
    }
    void railSummary()
    {
        QFETCH(int, members);
        QFETCH(QList<qint64>, selected);
        QFETCH(QString, full);
        QFETCH(QString, compact);
        QStringList kinds;
        for (int i = 0; i < members; ++i)
            kinds << QStringLiteral("-10");
        const QSet<qint64> ids(selected.begin(), selected.end());
        QCOMPARE(HubMemberRail::summary(membersOfKinds(kinds), ids, false), full);
        QCOMPARE(HubMemberRail::summary(membersOfKinds(kinds), ids, true), compact);
    }

    // Under a failed send the row says why: a TV that refused the pairing in
    // its own words, one that said nothing how to pair it.
    void rowReasons_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("LG refused, in its words")
            << "-12" << "The TV denied or revoked access." << "403 User denied access"
            << "The TV refused the pairing: 403 User denied access";
        QTest::newRow("LG said nothing")
            << "-12" << "Timed out waiting for approval on the LG." << ""
            << "Pair this TV first: click a key and accept the prompt on the TV.";
        QTest::newRow("a set that needs no pairing") << "-10" << "Cannot reach Roku at this IP." << ""
                                                     << "Cannot reach Roku at this IP.";
    }
    void rowReasons()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, reason);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        HubMemberRowInputs inputs;
        inputs.item = member(1, kvId);
        HubSendOutcomes::Outcome outcome;
        outcome.state = HubSendOutcomes::State::failed;
        outcome.reason = reason;
        if (!refusal.isEmpty())
            outcome.refusal = refusal;
        inputs.sendOutcome = outcome;
        HubMemberRow row;
        row.setInputs(inputs);
        QCOMPARE(row.reasonLine(), shown);
        QCOMPARE(row.reasonLabel()->text(), shown);
    }

    void railRowsMenuAndBusy()
    {
        QList<qint64> toggled;
        QStringList actions;
        HubMemberRailInputs inputs;
        inputs.members = {member(1, "-12", R"({"clientKey":"k"})"), member(2, "-11"), member(3, "-10")};
        inputs.selectedIds = {1, 2};
        inputs.defaultMemberId = 1;
        inputs.onToggle = [&toggled](qint64 id) { toggled << id; };
        inputs.onlineLabel = [](const DeviceItem &m) { return m.id.get() == 3 ? QStringLiteral("Offline") : QStringLiteral("Online"); };
        inputs.onSetDefault = [&actions](const DeviceItem &m) { actions << QStringLiteral("default %1").arg(m.id.get()); };
        inputs.onForgetPairing = [&actions](const DeviceItem &m) { actions << QStringLiteral("forget %1").arg(m.id.get()); };
        inputs.onRemove = [&actions](const DeviceItem &m) { actions << QStringLiteral("remove %1").arg(m.id.get()); };
        HubMemberRail rail;
        rail.resize(260, 400);
        rail.setInputs(inputs);
        rail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rail));

        QCOMPARE(rail.row(1)->secondLine(), QStringLiteral("LG · Paired · Default · Online"));
        QCOMPARE(rail.row(3)->secondLine(), QStringLiteral("Roku · Offline"));
        QTest::mouseClick(rail.row(3), Qt::LeftButton);
        QCOMPARE(toggled, QList<qint64>{3});
        // No pad, no groups: their controls are not offered.
        QVERIFY(rail.groupsButton()->isHidden());

        auto entries = [&rail](qint64 id) {
            std::unique_ptr<QMenu> menu(rail.row(id)->buildMenu(nullptr));
            QStringList list;
            for (QAction *action : menu->actions())
                list << action->data().toString() + (action->isEnabled() ? QString() : QStringLiteral("(off)"));
            return list;
        };
        QCOMPARE(entries(1), (QStringList{"default(off)", "forget", "remove"}));
        QCOMPARE(entries(2), (QStringList{"default", "forget(off)", "remove"}));
        QVERIFY(rail.clearButton()->isEnabled());

        // Compact rows carry what the full row shows in their tooltip.
        inputs.compact = true;
        rail.setInputs(inputs);
        QCOMPARE(rail.row(2)->toolTip(), QStringLiteral("M2 · Samsung · 10.0.0.2 · Online · selected"));
        QCOMPARE(rail.summaryText(), QStringLiteral("2/3"));
        QCOMPARE(rail.groupsButton()->text(), QStringLiteral("Groups"));

        inputs.enabled = false;
        rail.setInputs(inputs);
        QTest::mouseClick(rail.row(2), Qt::LeftButton);
        QCOMPARE(toggled, QList<qint64>{3});
        QVERIFY(!rail.allButton()->isEnabled() && !rail.clearButton()->isEnabled());
        QVERIFY(!rail.row(1)->menuButton()->isEnabled());
        QVERIFY(actions.isEmpty());
    }

    void stripWordingAndChips_data()
    {
        QTest::addColumn<int>("memberCount");
        QTest::addColumn<int>("selectedCount");
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("no members") << 0 << 0 << false << -1 << "Add remotes to the hub";
        QTest::newRow("nothing selected") << 5 << 0 << false << -1 << "Nothing selected — pick remotes or All";
        QTest::newRow("one member, all") << 1 << 1 << true << -1 << "Sending to all · 1 remote";
        QTest::newRow("all of five") << 5 << 5 << true << -1 << "Sending to all · 5 remotes";
        QTest::newRow("a group") << 5 << 2 << false << 7 << "Sending to Lobby · 2 remotes";
        QTest::newRow("three of five") << 5 << 3 << false << -1 << "3 remotes selected";
        QTest::newRow("one of five") << 5 << 1 << false << -1 << "1 remote selected";
    }
    void stripWordingAndChips()
    {
        QFETCH(int, memberCount);
        QFETCH(int, selectedCount);
        QFETCH(bool, all);
        QFETCH(int, active);
        QFETCH(QString, subtitle);
        QStringList calls;
        HubTargetStripInputs inputs;
        inputs.memberCount = memberCount;
        inputs.selectedCount = selectedCount;
        inputs.allSelected = all;
        inputs.groups = {RemoteHubGroup{7, QStringLiteral("Lobby"), {1, 2}}, RemoteHubGroup{8, QStringLiteral("Bar"), {3}}};
        if (active >= 0)
            inputs.activeGroupId = active;
        inputs.onSelectAll = [&calls] { calls << QStringLiteral("all"); };
        inputs.onClear = [&calls] { calls << QStringLiteral("clear"); };
        inputs.onApplyGroup = [&calls](const RemoteHubGroup &g) { calls << g.name; };
        if (active < 0 && selectedCount > 0 && !all)
            inputs.onSaveAsGroup = [&calls] { calls << QStringLiteral("save"); };
        HubTargetStrip strip;
        strip.setInputs(inputs);
        strip.resize(500, 120);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QCOMPARE(strip.subtitleText(), subtitle);
        QStringList names;
        for (QPushButton *chip : strip.chips())
            names << chip->text() + (chip->isChecked() ? QStringLiteral("*") : QString())
                         + (chip->isEnabled() ? QString() : QStringLiteral("(off)"));
        QStringList expected{QStringLiteral("All") + (all && memberCount > 0 ? "*" : "") + (memberCount > 0 ? "" : "(off)"),
                             QStringLiteral("Lobby (2)") + (active == 7 ? "*" : ""), QStringLiteral("Bar (1)"),
                             QStringLiteral("Clear") + (selectedCount > 0 ? "" : "(off)")};
        if (inputs.onSaveAsGroup)
            expected << QStringLiteral("Save as group");
        QCOMPARE(names, expected);

        // A click asks the page; what is chosen stays as the page said.
        QTest::mouseClick(strip.chip(QStringLiteral("hubChipGroup_8")), Qt::LeftButton);
        QCOMPARE(calls, QStringList{QStringLiteral("Bar")});
        QVERIFY(!strip.chip(QStringLiteral("hubChipGroup_8"))->isChecked());

        inputs.enabled = false;
        strip.setInputs(inputs);
        for (QPushButton *chip : strip.chips())
            QVERIFY2(!chip->isEnabled(), qPrintable(chip->text()));
    }

    void railWidths_data()
    {
        QTest::addColumn<int>("body");
        QTest::addColumn<int>("rail");
        QTest::newRow("1920") << 1920 << 280;
        QTest::newRow("800") << 800 << 256;
        QTest::newRow("600") << 600 << 200;
        QTest::newRow("520") << 520 << 200;
        QTest::newRow("519") << 519 << 148;
        QTest::newRow("380") << 380 << 148;
        QTest::newRow("379") << 379 << 112;
    }
    void railWidths()
    {
        QFETCH(int, body);
        QFETCH(int, rail);
        QCOMPARE(MainPage::railWidthFor(body), rail);
    }
};

QTEST_MAIN(TestRemoteHubPageViews)
#include "tst_remote_hub_page_views.moc"
