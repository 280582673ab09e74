// The member section and its picker over a real store: what is shown and
// counted, what the picker answers, the default star and the owning-hub badge.
#include "support/test_env.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "core/remotes/hub/remote_membership.h"
#include "ui/devices/add_edit/add_edit_page_layout.h"
#include "ui/devices/add_edit/hub_device_picker_dialog.h"
#include "ui/devices/add_edit/hub_device_selection_section.h"

#include <QCheckBox>
#include <QFrame>
#include <QToolButton>

using namespace kelzo;
using test::homeRecord;

namespace {

using Ids = QList<qint64>;
// Stands for "no id" in the test tables, whose columns are plain qint64. optionalId turns it into
// an empty optional, and no record below has this id.
constexpr qint64 kNone = -1;

// Id 5 stands before id 4, so the candidate order expected later, 3, 5, 4, 6, can only be the
// order of this list and not the order of the ids.
QList<DeviceItem> records()
{
    DeviceItem rack = homeRecord(5, "Rack", "752", 752, 3, "192.168.1.7");
    // The row that searches for "kv-752" can only match here: neither the name "Rack" nor the
    // address holds that text.
    rack.displayName = QStringLiteral("KV-752 controller");
    DeviceItem kit = homeRecord(11, "Kit", "700", 700, 6, "10.0.0.8");
    kit.displayName = QStringLiteral("Layout kit");
    // Hub 20 owns remote 3 and hub 21 owns remote 6 through memberIds. Hub 21 has no name, which
    // makes its badge fall back to "Hub #21".
    return {homeRecord(20, "Lobby hub", "-13", 10013, 0, "", QStringLiteral("{\"memberIds\":[3]}")),
            homeRecord(21, "", "-13", 10013, 1, "", QStringLiteral("{\"memberIds\":[6]}")),
            homeRecord(3, "Bar TV", "-10", 10010, 2, "10.0.0.5"),
            rack,
            homeRecord(4, "Lobby TV", "-12", 10012, 4, "10.0.0.6"),
            homeRecord(6, "Cafe TV", "-11", 10011, 5, ""),
            kit,
            homeRecord(12, "Panel", "-2", 10002, 7, "")};
}

// Turns on both the default star and the owning-hub badge. pickerAnswers does not use it: it takes
// the page's own memberConfig, hence the other title expected there.
HubDeviceSelectionConfig hubConfig()
{
    HubDeviceSelectionConfig config;
    config.deviceFilter = [](const DeviceItem &d) { return RemoteMembership::isRemoteKind(d.kvId.get()); };
    config.title = QStringLiteral("Member Remotes");
    config.emptyText = QStringLiteral("No remotes added to this hub yet.");
    config.allowDefault = true;
    config.showOwningHub = true;
    return config;
}

// The page around the section: it owns the list and the default.
struct Host {
    QWidget window;
    // A child of window, which deletes it, so nothing here may delete it.
    HubDeviceSelectionSection *section;
    // The list the tests read. The section reports a change by signal, and it counts once the host
    // has stored it here.
    Ids ids;
    std::optional<qint64> defaultId;

    // The signal handlers below capture this, so a Host must stay where it was built and must not
    // be copied or moved. The store has to outlive it, which is why the tests declare the fixture
    // first.
    Host(DeviceData &store, HubDeviceSelectionConfig config, Ids initial, std::optional<qint64> initialDefault,
         std::optional<qint64> currentHub = std::nullopt)
        : ids(initial), defaultId(initialDefault)
    {
        window.resize(800, 600);
        section = new HubDeviceSelectionSection(store, std::move(config), &window);
        section->resize(760, 400);
        // The starting values are set before the signals are connected, so ids and defaultId can't
        // be altered by anything the section emits while it is being filled.
        section->setSelectedIds(ids);
        section->setDefaultId(defaultId);
        section->setCurrentHubId(currentHub);
        // The signal carries the whole new list, not a difference. The host stores it and hands it
        // back, as the page would, so that the section shows what its owner holds.
        QObject::connect(section, &HubDeviceSelectionSection::selectedIdsChanged, section, [this](Ids changed) {
            ids = changed;
            section->setSelectedIds(ids);
        });
        QObject::connect(section, &HubDeviceSelectionSection::defaultIdChanged, section,
                         [this](std::optional<qint64> changed) {
                             defaultId = changed;
                             section->setDefaultId(defaultId);
                         });
        window.show();
    }

    // Returns nullptr if no visible picker turns up among the section's descendants before the
    // wait runs out, so callers check the result before they use it.
    HubDevicePickerDialog *openPicker()
    {
        QTest::mouseClick(section->addButton(), Qt::LeftButton);
        HubDevicePickerDialog *picker = nullptr;
        if (!QTest::qWaitFor([&] { return (picker = section->findChild<HubDevicePickerDialog *>()) && picker->isVisible(); }))
            return nullptr;
        return picker;
    }

    // Finds a card by its memberId property and then the button by object name. Hidden cards are
    // passed over, and the result is nullptr when no visible card has the id.
    QToolButton *cardButton(qint64 id, const QString &name)
    {
        for (QFrame *card : section->findChildren<QFrame *>(QStringLiteral("memberCard")))
            if (card->isVisible() && card->property("memberId").toLongLong() == id)
                return card->findChild<QToolButton *>(name);
        return nullptr;
    }
};

// Steps of a picker: "search:<text>", "selectAll", "clear", "tick:<id>", "untick:<id>".
bool runSteps(HubDevicePickerDialog *picker, const QStringList &steps)
{
    // Steps run in order and stop at the first tick or untick that can't be done; the ones before
    // it stay applied.
    for (const QString &step : steps) {
        // Takes all that follows the first colon, spaces included: "search:  RACK " gives "  RACK
        // ", and "selectAll" gives an empty text.
        const QString arg = step.section(u':', 1);
        if (step.startsWith(QLatin1String("search:"))) {
            // keyClicks adds to what the field already holds, so an earlier query has to go first.
            picker->searchField()->clear();
            QTest::keyClicks(picker->searchField(), arg);
        } else if (step == QLatin1String("selectAll")) {
            QTest::mouseClick(picker->selectAllButton(), Qt::LeftButton);
        } else if (step == QLatin1String("clear")) {
            QTest::mouseClick(picker->clearButton(), Qt::LeftButton);
        } else {
            QCheckBox *box = picker->candidateBox(arg.toLongLong());
            // The box must be in the state the step leaves: unchecked for "tick", checked for
            // "untick". With id 3 already checked, "tick:3" compares true with false and the step
            // fails instead of silently unticking it.
            if (!box || box->isChecked() != step.startsWith(QLatin1String("untick:")))
                return false;
            // A check box reacts only over its indicator and text. The default click point, the
            // centre, can miss both in a wide row, so the click goes near the left edge.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        }
    }
    return true;
}

std::optional<qint64> optionalId(qint64 id)
{
    return id == kNone ? std::nullopt : std::optional<qint64>(id);
}

} // namespace

// Each data row builds its own fixture, store and Host, so no selection or default carries over
// from one row to the next.
class TestHubDeviceSelection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // "candidates" is what the picker lists after the steps, and "answer" is what the host holds
    // after Done.
    void pickerAnswers_data()
    {
        QTest::addColumn<Ids>("initial");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<Ids>("candidates");
        QTest::addColumn<Ids>("answer");
        const Ids all{3, 5, 4, 6};
        // 99 has no stored record. The section shows one member, yet the picker says "2 selected"
        // and Done gives back both ids in their old order.
        QTest::newRow("deleted member counted and answered") << Ids{99, 3} << QStringList{} << all << Ids{99, 3};
        // The query matches in spite of its spaces and capitals, and Select all adds just the
        // listed id 5, behind the 99 already selected.
        QTest::newRow("select all with a query") << Ids{99} << QStringList{"search:  RACK ", "selectAll"} << Ids{5} << Ids{99, 5};
        // Clear is wider than Select all: only 5 is listed under this query, yet 99 and 3 are both
        // dropped.
        QTest::newRow("clear drops hidden ids") << Ids{99, 3} << QStringList{"search:rack", "clear"} << Ids{5} << Ids{};
        // From {4}: tick 3 gives {4, 3}, untick 4 gives {3}, tick 4 gives {3, 4}, and Select all
        // appends the missing 5 and 6 in candidate order.
        QTest::newRow("first-selected order, never twice")
            << Ids{4} << QStringList{"tick:3", "untick:4", "tick:4", "selectAll"} << all << Ids{3, 4, 5, 6};
        QTest::newRow("catalog name") << Ids{} << QStringList{"search:kv-752", "selectAll"} << Ids{5} << Ids{5};
        QTest::newRow("address") << Ids{} << QStringList{"search:10.0.0.6", "selectAll"} << Ids{4} << Ids{4};
        QTest::newRow("no match") << Ids{3} << QStringList{"search:zzz", "selectAll"} << Ids{} << Ids{3};
    }
    void pickerAnswers()
    {
        QFETCH(Ids, initial);
        QFETCH(QStringList, steps);
        QFETCH(Ids, candidates);
        QFETCH(Ids, answer);
        test::AddEditFixture f;
        f.store(records());
        Host host(f.devices(), AddEditPageLayout::memberConfig(), initial, std::nullopt);
        // Only stored records are shown and counted; the list keeps the rest.
        Ids shown;
        // With {99, 3} this leaves {3}, so the title must end in "(1)".
        for (qint64 id : initial)
            if (id != 99)
                shown.append(id);
        QCOMPARE(host.section->shownIds(), shown);
        QCOMPARE(host.section->titleLabel()->text(), QStringLiteral("Available Devices (%1)").arg(shown.size()));

        HubDevicePickerDialog *picker = host.openPicker();
        QVERIFY(picker);
        QCOMPARE(picker->countLabel()->text(), QStringLiteral("%1 selected").arg(initial.size()));
        // The steps come before the candidates are read, because a search narrows the list.
        QVERIFY(runSteps(picker, steps));
        // Layouts, layout products and hubs are never candidates.
        QCOMPARE(picker->candidateIds(), candidates);
        // Only the "no match" row gets here, which is why its query can be written into the
        // expected text.
        if (candidates.isEmpty())
            QCOMPARE(picker->findChild<QLabel *>(QStringLiteral("pickerEmpty"))->text(),
                     QStringLiteral("No devices found matching \"zzz\"."));
        QCOMPARE(picker->doneButton()->text(), QStringLiteral("Done (%1)").arg(answer.size()));
        QTest::mouseClick(picker->doneButton(), Qt::LeftButton);
        QTRY_COMPARE(host.ids, answer);
        QCOMPARE(host.defaultId, std::nullopt);
    }

    // "remove:<id>" and "star:<id>" click a button on that member's card; "pick" runs pickerSteps
    // in the picker, and the other actions ignore that column.
    void defaultStarMoves_data()
    {
        QTest::addColumn<Ids>("initial");
        QTest::addColumn<qint64>("initialDefault");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("pickerSteps");
        QTest::addColumn<Ids>("ids");
        QTest::addColumn<qint64>("defaultId");
        QTest::newRow("removing the default moves it to the first")
            << Ids{3, 4} << qint64(3) << "remove:3" << QStringList{} << Ids{4} << qint64(4);
        QTest::newRow("removing the last leaves none") << Ids{3} << qint64(3) << "remove:3" << QStringList{} << Ids{}
                                                       << kNone;
        QTest::newRow("removing another keeps it") << Ids{3, 4} << qint64(4) << "remove:3" << QStringList{} << Ids{4}
                                                   << qint64(4);
        // Having members but no default is a valid state: clearing the star does not pass it on to
        // the first member, as removing the default does.
        QTest::newRow("star of the default clears it") << Ids{3, 4} << qint64(3) << "star:3" << QStringList{}
                                                       << Ids{3, 4} << kNone;
        QTest::newRow("star of another moves it") << Ids{3, 4} << qint64(3) << "star:4" << QStringList{} << Ids{3, 4}
                                                  << qint64(4);
        QTest::newRow("picked list without the default") << Ids{3} << qint64(3) << "pick"
                                                         << QStringList{"untick:3", "tick:4"} << Ids{4} << qint64(4);
        // The new default is the first id picked, 4, and not the lowest, 3.
        QTest::newRow("picked with no default") << Ids{} << kNone << "pick" << QStringList{"tick:4", "tick:3"}
                                                << Ids{4, 3} << qint64(4);
        QTest::newRow("picked list holding the default") << Ids{3} << qint64(3) << "pick" << QStringList{"tick:4"}
                                                         << Ids{3, 4} << qint64(3);
        QTest::newRow("picked nothing") << Ids{3} << qint64(3) << "pick" << QStringList{"clear"} << Ids{} << kNone;
    }
    void defaultStarMoves()
    {
        QFETCH(Ids, initial);
        QFETCH(qint64, initialDefault);
        QFETCH(QString, action);
        QFETCH(QStringList, pickerSteps);
        QFETCH(Ids, ids);
        QFETCH(qint64, defaultId);
        test::AddEditFixture f;
        f.store(records());
        Host host(f.devices(), hubConfig(), initial, optionalId(initialDefault), 20);
        if (initialDefault != kNone)
            QCOMPARE(host.cardButton(initialDefault, "defaultStar")->toolTip(), QStringLiteral("Default member"));
        if (action == QLatin1String("pick")) {
            HubDevicePickerDialog *picker = host.openPicker();
            QVERIFY(picker);
            QVERIFY(runSteps(picker, pickerSteps));
            QTest::mouseClick(picker->doneButton(), Qt::LeftButton);
            // findChild also finds hidden dialogs, so this waits until the picker has really gone
            // from the section before the results are read.
            QTRY_VERIFY(!host.section->findChild<HubDevicePickerDialog *>());
        } else {
            const qint64 id = action.section(u':', 1).toLongLong();
            QToolButton *button = host.cardButton(id, action.startsWith(QLatin1String("remove")) ? "removeMember" : "defaultStar");
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_COMPARE(host.ids, ids);
        // Checked without waiting. In the star rows the ids are right from the start, so the
        // default has to change within the click itself.
        QCOMPARE(host.defaultId, optionalId(defaultId));
        // With kNone no id is equal to defaultId, so every card must be without a star.
        for (qint64 id : ids)
            QCOMPARE(host.cardButton(id, "defaultStar")->property("starred").toBool(), id == defaultId);
    }

    void owningHubBadge_data()
    {
        QTest::addColumn<qint64>("currentHub");
        QTest::addColumn<qint64>("remote");
        QTest::addColumn<QString>("badge");
        // Remote 3 belongs to hub 20. That is the current hub here, so there is no badge; with no
        // current hub, two rows below, the same remote gets "In Lobby hub".
        QTest::newRow("own member") << qint64(20) << qint64(3) << "";
        QTest::newRow("member of another hub") << qint64(20) << qint64(6) << "In Hub #21";
        QTest::newRow("owned while adding a hub") << kNone << qint64(3) << "In Lobby hub";
        QTest::newRow("no owner") << qint64(20) << qint64(5) << "";
    }
    void owningHubBadge()
    {
        QFETCH(qint64, currentHub);
        QFETCH(qint64, remote);
        QFETCH(QString, badge);
        test::AddEditFixture f;
        f.store(records());
        HubDeviceSelectionConfig config = hubConfig();
        // Lets through everything but hubs, so that 5, which no hub owns, is a candidate beside
        // the remotes 3 and 6.
        config.deviceFilter = [](const DeviceItem &d) { return d.kvId.get() != QLatin1String("-13"); };
        Host host(f.devices(), config, {}, std::nullopt, optionalId(currentHub));
        HubDevicePickerDialog *picker = host.openPicker();
        QVERIFY(picker);
        QCheckBox *box = picker->candidateBox(remote);
        QVERIFY(box);
        // Looks in the box's parent, which has to hold this one candidate's row; a wider parent
        // could give another candidate's badge.
        const QLabel *shown = box->parentWidget()->findChild<QLabel *>(QStringLiteral("owningHubBadge"));
        // A row without the label counts as an empty badge.
        QCOMPARE(shown ? shown->text() : QString(), badge);
        if (!badge.isEmpty())
            test::saveScreenshot(picker, QStringLiteral("hub_picker_badge_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        // An owned remote can still be picked; Escape answers nothing.
        QVERIFY(runSteps(picker, {QStringLiteral("tick:%1").arg(remote)}));
        QTest::keyClick(picker, Qt::Key_Escape);
        QTRY_VERIFY(!host.section->findChild<HubDevicePickerDialog *>());
        // The remote was ticked when Escape was pressed, so an empty list shows that the tick was
        // thrown away.
        QCOMPARE(host.ids, Ids{});
    }
};

// The moc include has to follow, because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestHubDeviceSelection)
#include "tst_hub_device_selection.moc"
