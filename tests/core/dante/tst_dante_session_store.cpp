// The session document: tolerant loads, saves that keep every other key and
// never overwrite a document that is not a JSON object, and two stores over
// one record that keep each other's keys and each other's list elements.
#include "core/dante/dante_session_store.h"
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "support/device_maps.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::dante;
using test::waitTask;

namespace {

// The device store, reduced to the records' data texts.
struct FakeRecords
{
    // A missing id means the record is not there, and an edit for it is refused.
    QHash<qint64, QString> data;
    // Counts the edits that reached a stored text, even when the change left that text as it was.
    // The tests read it to tell a save that got through from one that stopped earlier.
    int writes = 0;

    // Kept apart from the edit lambda so that the lambda stays a plain function: its work is done
    // before it returns, and no coroutine frame depends on its captures.
    static QCoro::Task<bool> answered(bool written) { co_return written; }

    // Edits the text stored under the item's id, as the device store does.
    DanteRecordAccess access()
    {
        // The lambda below holds `this`, so a FakeRecords has to outlive every store that was
        // given its access. The tests declare the records before the stores for that reason.
        DanteRecordAccess a;
        a.edit = [this](DeviceItem &item, DanteRecordAccess::Change change) {
            const qint64 id = item.id.get();
            // An unknown id answers false without running the change: neither the caller's item
            // nor the write count moves. Records with a negative id end here as well, since
            // record() never puts them into data.
            if (!data.contains(id))
                return answered(false);
            // The change works on the text held in data, not on the one the caller's item carries.
            // A store whose copy is out of date therefore still builds on what another store wrote
            // last, and both keys survive.
            DeviceItem stored = item;
            stored.data = data.value(id);
            change(stored);
            ++writes;
            data[id] = stored.data.get();
            // Hands the merged text back, so that the calling store sees the other store's keys
            // after its own save. The other fields of the item stay untouched.
            item.data = stored.data.get();
            return answered(true);
        };
        return a;
    }

    // Makes an item and, for an id of 0 or more, stores its text as well. A negative id gives a
    // record that exists in memory only. The pointer is shared, so a test can read the item's text
    // after the store has changed it.
    std::shared_ptr<DeviceItem> record(qint64 id, const QString &text)
    {
        auto item = std::make_shared<DeviceItem>();
        item->id = id;
        item->data = text;
        if (id >= 0)
            data[id] = text;
        return item;
    }
};

// What every load of a store gives, one line per key.
QStringList loaded(const DanteSessionStore &store)
{
    // Entries are joined in the order the store gives them, so the expected lines also fix that
    // order.
    QStringList subs;
    for (const auto &s : store.loadOptimisticSubs())
        subs << s.key() + QLatin1Char('>') + s.txDevice + QLatin1Char('/') + s.txChannel;
    QStringList known;
    for (const auto &s : store.loadLastKnownSubs())
        known << s.key();
    QStringList presets;
    for (const auto &p : store.loadPresets())
        presets << p.name + QLatin1Char('(') + QString::number(p.routes.size()) + QLatin1Char(')');
    // Keeps three cases apart: "Desk=-" has no address, "Desk=" has an empty one, and a trailing
    // "!" marks a device that was not loaded as manual.
    QStringList manual;
    for (const auto &d : store.loadManualDevices())
        manual << d.name + QLatin1Char('=') + d.ip.value_or(QStringLiteral("-")) + (d.manual ? "" : "!");
    QStringList favorites(store.loadFavorites().cbegin(), store.loadFavorites().cend());
    // A set has no order of its own; without the sort the line could differ from run to run.
    favorites.sort();
    return {QStringLiteral("subs ") + subs.join(' '), QStringLiteral("known ") + known.join(' '),
            QStringLiteral("presets ") + presets.join(' '), QStringLiteral("manual ") + manual.join(' '),
            QStringLiteral("version ") + DanteProtocolVersionX::label(store.loadProtocolVersion()),
            QStringLiteral("favorites ") + favorites.join(' '), QStringLiteral("filter ") + store.loadNameFilter()};
}

// What loaded() gives for a store with nothing in it. The trailing blanks come from its prefixes,
// which stay when the joined list is empty. Tests replace single lines by index, so the order must
// match loaded(): 0 subs, 1 known, 2 presets, 3 manual, 4 version, 5 favorites, 6 filter.
const QStringList kDefaults{"subs ", "known ", "presets ", "manual ", "version 4.4.1.3", "favorites ", "filter "};

DanteRoutePreset preset(const QString &name, const QString &notes = {})
{
    DanteRoutePreset p;
    p.name = name;
    // Empty notes leave the field unset, so a preset without notes differs from one whose notes
    // are an empty text.
    if (!notes.isEmpty())
        p.notes = notes;
    return p;
}

} // namespace

// QtTest runs a slot once for each row of the _data slot with the same name. Most tests use
// FakeRecords, where an edit is finished when the call returns. The three that need saves to
// overlap use a real DeviceData inside a sandbox instead.
class TestDanteSessionStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("corrupt");
        QTest::addColumn<QStringList>("expected");

        // An empty text is a new document, not a corrupt one. Valid JSON that is not an object
        // counts as corrupt just like broken JSON, and either way the loads give defaults instead
        // of failing.
        QTest::newRow("empty") << "" << false << kDefaults;
        QTest::newRow("array") << "[1,2]" << true << kDefaults;
        QTest::newRow("null") << "null" << true << kDefaults;
        QTest::newRow("broken") << "{\"favorites\":[\"a\"" << true << kDefaults;
        // The document is an object, so it is not corrupt; each key is judged alone and a value of
        // the wrong type falls back. The number 4 as protocolVersion, for example, reads as
        // 4.4.1.3.
        QTest::newRow("wrong shapes read as defaults")
            << R"({"optimisticSubs":{},"routePresets":{"name":"x"},"manualDevices":"Desk","protocolVersion":4,"favorites":"a","nameFilter":7})"
            << false << kDefaults;

        QStringList subs = kDefaults;
        // A|1 is listed twice, first with T1/c1 and then with T2/c2, and the later one stays. A|2
        // has an empty transmitter and no channel name and is still kept, as "A|2>/". Dropped are
        // channel 0, a missing channel, an empty or numeric receiver, the channel given as the
        // text "5", and elements that are not objects.
        subs[0] = "subs A|1>T2/c2 A|2>/ B|3>T/c";
        subs[1] = "known B|3";
        QTest::newRow("subscriptions: later duplicate wins, invalid ones dropped")
            << R"({"optimisticSubs":[{"rxDevice":"A","rxChannelId":1,"txDevice":"T1","txChannel":"c1"},)"
               R"({"rxDevice":"B","rxChannelId":3,"txDevice":"T","txChannel":"c","confidence":"verified"},)"
               R"({"rxDevice":"A","rxChannelId":1,"txDevice":"T2","txChannel":"c2"},)"
               R"({"rxDevice":"A","rxChannelId":2,"txDevice":""},)"
               R"({"rxDevice":"A","rxChannelId":0},{"rxDevice":"A"},{"rxDevice":"","rxChannelId":4},)"
               R"({"rxDevice":"A","rxChannelId":"5"},{"rxDevice":9,"rxChannelId":6},"text",7],)"
               R"("lastKnownSubs":[{"rxDevice":"B","rxChannelId":3}]})"
            << false << subs;

        QStringList rest = kDefaults;
        // Stored as beta, Alpha, alpha2 and loaded in name order. Alpha has two routes in the text
        // but counts one, because the route with an empty receiver is dropped.
        rest[2] = "presets Alpha(1) alpha2(0) beta(0)";
        // Only the name is required: Desk stays with its empty address, while the entry with an
        // address and no name goes. Both devices load as manual although the text holds no such
        // flag.
        rest[3] = "manual Desk= Rack=10.0.0.5";
        rest[4] = "version 4.2.1.3";
        // The elements 3 and null are skipped without losing the texts beside them.
        rest[5] = "favorites A b";
        // The filter is not trimmed: one blank belongs to the prefix, the next to the stored "
        // Stage ".
        rest[6] = "filter  Stage ";
        QTest::newRow("presets sorted, nameless dropped; devices, version, favourites, filter")
            << R"({"routePresets":[{"name":"beta"},{"name":"Alpha","routes":[{"rxDevice":"R","rxChannelId":1,"txDevice":"T","txChannel":"c"},{"rxDevice":""}]},)"
               R"({"name":"alpha2"},{"name":""},{"routes":[]},{"name":5},3],)"
               R"("manualDevices":[{"name":"Desk","ip":""},{"name":"Rack","ip":"10.0.0.5"},{"name":""},{"ip":"10.0.0.6"},"x"],)"
               R"("protocolVersion":"4.2.1.3","favorites":["b","A",3,null],"nameFilter":" Stage "})"
            << false << rest;
        QStringList shortLabel = kDefaults;
        QTest::newRow("shortened version label") << R"({"protocolVersion":"4.2"})" << false << shortLabel;
    }

    void loads()
    {
        QFETCH(QString, text);
        QFETCH(bool, corrupt);
        QFETCH(QStringList, expected);
        FakeRecords records;
        const DanteSessionStore store(records.record(1, text), records.access());
        // Asked before any load, so the state has to be known once the store is built.
        QCOMPARE(store.isCorrupt(), corrupt);
        QCOMPARE(loaded(store), expected);
    }

    void corruptDocumentIsNeverOverwritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("array") << "[{\"favorites\":[]}]";
        QTest::newRow("null") << "null";
        QTest::newRow("broken") << "{\"nameFilter\":\"x\",";
    }

    void corruptDocumentIsNeverOverwritten()
    {
        QFETCH(QString, text);
        FakeRecords records;
        const auto item = records.record(3, text);
        DanteSessionStore store(item, records.access());
        // Record 3 is present in data, so any edit that reached the access would raise the write
        // count. A count of 0 shows that the saves stop before that point, even the one that saves
        // an empty list.
        waitTask(store.saveFavorites({QStringLiteral("a")}));
        waitTask(store.saveOptimisticSubs({}));
        QCOMPARE(records.data.value(3).toUtf8(), text.toUtf8());
        QCOMPARE(item->data.get().toUtf8(), text.toUtf8());
        QCOMPARE(records.writes, 0);
        // The refused save leaves nothing in memory either, unlike a save on a record that is not
        // stored, where the change stays.
        QVERIFY(store.loadFavorites().isEmpty());
    }

    void savesKeepOtherKeysInPlace()
    {
        FakeRecords records;
        const auto item = records.record(4, R"({"userLock":{"enabled":true},"favorites":["z"],"x":[1.0,2]})");
        DanteSessionStore store(item, records.access());
        waitTask(store.saveFavorites({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")}));
        waitTask(store.saveNameFilter(QStringLiteral(" Stage ")));
        // A key that exists is replaced where it stands, and a new one goes to the end. The number
        // 1.0 must not turn into 1, so values the store does not use keep their form. The set is
        // written in sorted order, capitals first, which gives the same text for the same
        // favourites every time.
        const QString expected = R"({"userLock":{"enabled":true},"favorites":["A","a","b"],"x":[1.0,2],"nameFilter":" Stage "})";
        QCOMPARE(records.data.value(4), expected);
        QCOMPARE(item->data.get(), expected);
        QCOMPARE(records.writes, 2);

        // An empty document gets only the saved key.
        const auto fresh = records.record(5, QString());
        DanteSessionStore empty(fresh, records.access());
        waitTask(empty.saveProtocolVersion(DanteProtocolVersion::v4_2_1_3));
        QCOMPARE(records.data.value(5), QStringLiteral(R"({"protocolVersion":"4.2.1.3"})"));
    }

    void twoStoresOverOneRecordKeepBothKeys()
    {
        FakeRecords records;
        records.record(6, R"({"nameFilter":"old"})");
        // The page and an agent call, each with its own copy of the record.
        auto pageItem = std::make_shared<DeviceItem>();
        // Built by hand and not with record(): the two stores need separate items with the same id
        // and the same starting text, so that one falls behind when the other saves.
        pageItem->id = 6;
        pageItem->data = records.data.value(6);
        auto agentItem = std::make_shared<DeviceItem>(*pageItem);
        DanteSessionStore page(pageItem, records.access());
        DanteSessionStore agent(agentItem, records.access());

        DanteSubscription sub{QStringLiteral("Amp"), 2, QStringLiteral("Desk"), QStringLiteral("L"),
                              DanteSubConfidence::verified};
        // After this save the page's item still holds only the old filter. Its next save must
        // start from the stored text, or it would drop lastKnownSubs.
        waitTask(agent.saveLastKnownSubs({{sub.key(), sub}}));
        waitTask(page.saveNameFilter(QStringLiteral("new")));
        waitTask(page.saveFavorites({QStringLiteral("Amp")}));

        // The final text goes under a new id and into a new item, so what is read back comes from
        // the stored document and not from the memory of either store.
        const DanteSessionStore reopened(records.record(7, records.data.value(6)), records.access());
        QCOMPARE(reopened.loadLastKnownSubs().value(sub.key()), sub);
        QCOMPARE(reopened.loadNameFilter(), QStringLiteral("new"));
        QCOMPARE(reopened.loadFavorites(), QSet<QString>{QStringLiteral("Amp")});
        QCOMPARE(page.loadLastKnownSubs().size(), 1); // the page's store sees it after its own save
    }

    void twoStoresOverTheDeviceStore()
    {
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        DeviceItem record = DeviceItem::fromMap(test::deviceRecordMap(-1, "Dante", "", 0, R"({"pairing":"kept"})"));
        record.kvId = QStringLiteral("-15");
        QVERIFY(waitTask(devices.insertDevice(record)));
        // The record is built with -1, so its id is read after the insert. Both stores get copies
        // made from here on, which therefore carry the same id.
        const qint64 id = record.id.get();

        DanteSessionStore page(std::make_shared<DeviceItem>(record), DanteRecordAccess::of(devices));
        DanteSessionStore agent(std::make_shared<DeviceItem>(record), DanteRecordAccess::of(devices));
        // Both saves start before either write has finished.
        auto first = page.saveNameFilter(QStringLiteral("amp"));
        auto second = agent.saveFavorites({QStringLiteral("Desk")});
        waitTask(std::move(first));
        waitTask(std::move(second));

        const auto stored = std::find_if(devices.allDevices.cbegin(), devices.allDevices.cend(),
                                         [&](const DeviceItem &d) { return d.id.get() == id; });
        QVERIFY(stored != devices.allDevices.cend());
        // The key that was there stays in front, and the two new ones follow in the order in which
        // the saves were started.
        QCOMPARE(stored->data.get(), QStringLiteral(R"({"pairing":"kept","nameFilter":"amp","favorites":["Desk"]})"));
    }

    // Two stores over one stored record (the page and an agent call, each
    // built from the listed record) save a preset each, both started before
    // either write has finished: both presets are stored, and each store
    // sees the other's after its own save.
    void presetsSavedAtOnceKeepBoth()
    {
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        DeviceItem record = DeviceItem::fromMap(
            test::deviceRecordMap(-1, "Dante", "", 0, R"({"routePresets":[{"name":"Noon"}]})"));
        record.kvId = QStringLiteral("-15");
        QVERIFY(waitTask(devices.insertDevice(record)));
        const qint64 id = record.id.get();

        DanteSessionStore page(std::make_shared<DeviceItem>(record), DanteRecordAccess::of(devices));
        DanteSessionStore agent(std::make_shared<DeviceItem>(record), DanteRecordAccess::of(devices));
        auto first = page.upsertPreset(preset(QStringLiteral("Morning")));
        auto second = agent.upsertPreset(preset(QStringLiteral("Evening")));
        waitTask(std::move(first));
        waitTask(std::move(second));

        // Built from the stored record, so it shows what was saved and not what one of the stores
        // remembers.
        const DanteSessionStore reopened(std::make_shared<DeviceItem>(*devices.storedRecordOf(record)),
                                         DanteRecordAccess::of(devices));
        const auto names = [](const DanteSessionStore &store) {
            QStringList list;
            for (const DanteRoutePreset &p : store.loadPresets())
                list << p.name;
            return list;
        };
        // In name order, not in the order of saving. Of the two saving stores only the agent's is
        // asked for all three, as its save was started second.
        const QStringList all{"Evening", "Morning", "Noon"};
        QCOMPARE(names(reopened), all);
        QCOMPARE(names(agent), all);
        QCOMPARE(reopened.item()->id.get(), id);
    }

    // One element of a list each, from two stores at once: both stay.
    void elementsChangedAtOnceKeepBoth_data()
    {
        // The column "what" picks the calls to make, and "expected" is one whole line of loaded().
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        // The page adds channel 1 and removes channel 3 while the agent adds channel 2, so one
        // change may carry both an addition and a removal.
        QTest::newRow("routes") << R"({"optimisticSubs":[{"rxDevice":"Amp","rxChannelId":3,"txDevice":"Old","txChannel":"L"}]})"
                                << "routes" << "subs Amp|1>Desk/L Amp|2>Desk/R";
        // The page adds Desk and the agent removes Old. Had the agent written its whole list from
        // its own copy, the result would be Amp and Rack, with Desk lost.
        QTest::newRow("favourites") << R"({"favorites":["Amp","Old","Rack"]})" << "favorites" << "favorites Amp Desk Rack";
        QTest::newRow("manual devices") << R"({"manualDevices":[{"name":"Old","ip":"10.0.0.9"}]})" << "manual"
                                        << "manual Desk=10.0.0.1 Rack=10.0.0.2";
    }
    void elementsChangedAtOnceKeepBoth()
    {
        QFETCH(QString, stored);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        DeviceItem record = DeviceItem::fromMap(test::deviceRecordMap(-1, "Dante", "", 0, stored));
        record.kvId = QStringLiteral("-15");
        QVERIFY(waitTask(devices.insertDevice(record)));
        DanteSessionStore page(std::make_shared<DeviceItem>(record), DanteRecordAccess::of(devices));
        DanteSessionStore agent(std::make_shared<DeviceItem>(record), DanteRecordAccess::of(devices));

        const auto manual = [](const char *name, const char *ip) {
            DanteDiscoveredDevice device;
            device.name = QString::fromLatin1(name);
            device.ip = QString::fromLatin1(ip);
            device.manual = true;
            return device;
        };
        const auto sub = [](int channel, const char *tx) {
            return DanteSubscription{QStringLiteral("Amp"), channel, QStringLiteral("Desk"), QString::fromLatin1(tx),
                                     DanteSubConfidence::sent};
        };
        // Both started before either write has finished.
        const auto both = [&]() -> std::pair<QCoro::Task<bool>, QCoro::Task<bool>> {
            if (what == QLatin1String("routes")) {
                const DanteSubscription one = sub(1, "L");
                const DanteSubscription two = sub(2, "R");
                // Tasks can be moved but not copied, so the first is held in a local and moved
                // into the pair. That also makes the page's save start before the agent's.
                QCoro::Task<bool> a = page.changeOptimisticSubs({{one.key(), one}}, {QStringLiteral("Amp|3")});
                return {std::move(a), agent.changeOptimisticSubs({{two.key(), two}})};
            }
            if (what == QLatin1String("favorites")) {
                QCoro::Task<bool> a = page.setFavorite(QStringLiteral("Desk"), true);
                return {std::move(a), agent.setFavorite(QStringLiteral("Old"), false)};
            }
            QCoro::Task<bool> a = page.changeManualDevices({manual("Desk", "10.0.0.1")}, {QStringLiteral("Old")});
            return {std::move(a), agent.changeManualDevices({manual("Rack", "10.0.0.2")})};
        };
        auto [first, second] = both();
        QVERIFY(waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(second)));
        const DanteSessionStore reopened(std::make_shared<DeviceItem>(*devices.storedRecordOf(record)),
                                         DanteRecordAccess::of(devices));
        // Compares the complete line, so an element that should have been removed fails the test
        // just as a missing one does.
        QVERIFY(loaded(reopened).contains(expected));
    }

    // A list element this version cannot read (one a later version wrote)
    // stays as it is stored when another element of the list changes.
    void elementsThisVersionCannotReadStay_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("unread");
        QTest::addColumn<QString>("what");
        QTest::newRow("presets") << "routePresets" << R"({"title":"Later form"})" << "preset";
        // Deletes a name that is not in the list. The save must still succeed and must not take
        // the unreadable element for the one to delete.
        QTest::newRow("presets, one deleted") << "routePresets" << R"({"title":"Later form"})" << "no preset";
        QTest::newRow("routes") << "optimisticSubs" << R"({"rx":"Amp","ch":4})" << "route";
        QTest::newRow("manual devices") << "manualDevices" << R"({"host":"10.0.0.7"})" << "manual";
        QTest::newRow("favourites") << "favorites" << R"({"name":"Rack"})" << "favorite";
    }
    void elementsThisVersionCannotReadStay()
    {
        QFETCH(QString, key);
        QFETCH(QString, unread);
        QFETCH(QString, what);
        FakeRecords records;
        // Gives, for example, {"favorites":[{"name":"Rack"}]}: a list whose only element has a
        // form the loads skip.
        const QString document = QStringLiteral(R"({"%1":[%2]})").arg(key, unread);
        DanteSessionStore store(records.record(4, document), records.access());
        DanteDiscoveredDevice desk;
        desk.name = QStringLiteral("Desk");
        desk.ip = QStringLiteral("10.0.0.1");
        desk.manual = true;
        const DanteSubscription route{QStringLiteral("Amp"), 1, QStringLiteral("Desk"), QStringLiteral("L"),
                                      DanteSubConfidence::sent};
        bool saved = false;
        if (what == QLatin1String("preset"))
            saved = waitTask(store.upsertPreset(preset(QStringLiteral("Show"))));
        else if (what == QLatin1String("no preset"))
            saved = waitTask(store.deletePreset(QStringLiteral("Show")));
        else if (what == QLatin1String("route"))
            saved = waitTask(store.changeOptimisticSubs({{route.key(), route}}));
        else if (what == QLatin1String("manual"))
            saved = waitTask(store.changeManualDevices({desk}));
        else
            saved = waitTask(store.setFavorite(QStringLiteral("Desk"), true));
        QVERIFY(saved);
        // Looks at the stored text itself, because the load methods would leave the element out.
        // Parsed values are compared, so spacing does not matter, but the element has to be there
        // exactly once.
        const Json list = parseJson(records.data.value(4).toUtf8())[key.toStdString()];
        QVERIFY2(std::count(list.begin(), list.end(), parseJson(unread.toUtf8())) == 1, qPrintable(records.data.value(4)));
        // The unread element plus the one just added make 2; after the delete only the unread one
        // is left.
        QCOMPARE(list.size(), what == QLatin1String("no preset") ? 1u : 2u);
    }

    void presetsUpsertAndDelete()
    {
        FakeRecords records;
        DanteSessionStore store(records.record(8, R"({"routePresets":[{"name":"beta"},{"name":"Alpha"}]})"),
                                records.access());
        // Presets are matched by exact name. "Alpha" replaces the stored one and brings its notes,
        // while "alpha" is a different preset and becomes a third entry.
        waitTask(store.upsertPreset(preset(QStringLiteral("Alpha"), QStringLiteral("second"))));
        waitTask(store.upsertPreset(preset(QStringLiteral("alpha"))));
        const auto names = [&] {
            QStringList list;
            for (const auto &p : store.loadPresets())
                list << p.name + QLatin1Char(':') + p.notes.value_or(QString());
            return list;
        };
        QCOMPARE(names(), (QStringList{"Alpha:second", "alpha:", "beta:"}));

        const int writes = records.writes;
        waitTask(store.deletePreset(QStringLiteral("gamma")));
        // Deleting an unknown name still goes through the record access and counts as a write,
        // though the list stays the same.
        QCOMPARE(records.writes, writes + 1);
        QCOMPARE(names(), (QStringList{"Alpha:second", "alpha:", "beta:"}));
        // Removes only the lower-case one, which leaves Alpha and beta.
        waitTask(store.deletePreset(QStringLiteral("alpha")));
        QCOMPARE(store.loadPresets().size(), 2);
    }

    void manualDevicesKeepNameAndAddress()
    {
        FakeRecords records;
        DanteSessionStore store(records.record(9, QString()), records.access());
        DanteDiscoveredDevice desk;
        desk.name = QStringLiteral("Desk");
        desk.manual = true;
        // Three devices go into the save and one comes out: this one is dropped because it is not
        // manual, the last because it has no name.
        DanteDiscoveredDevice found = desk;
        found.name = QStringLiteral("Found");
        found.manual = false;
        DanteDiscoveredDevice nameless;
        nameless.manual = true;
        waitTask(store.saveManualDevices({desk, found, nameless}));
        // An address that was never set is written as an empty text, and reading that back gives a
        // device without an address.
        QCOMPARE(records.data.value(9), QStringLiteral(R"({"manualDevices":[{"name":"Desk","ip":""}]})"));
        const auto loadedDevices = store.loadManualDevices();
        QCOMPARE(loadedDevices.size(), 1);
        QVERIFY(loadedDevices[0].manual && !loadedDevices[0].hasAddress());
    }

    void unsavedRecordChangesInMemoryOnly()
    {
        FakeRecords records;
        // The negative id keeps the text out of data, so the item is the only place where the
        // change can be seen.
        const auto item = records.record(-2, QString());
        DanteSessionStore store(item, records.access());
        waitTask(store.saveNameFilter(QStringLiteral("amp")));
        QCOMPARE(store.loadNameFilter(), QStringLiteral("amp"));
        QCOMPARE(item->data.get(), QStringLiteral(R"({"nameFilter":"amp"})"));
        QCOMPARE(records.writes, 0);
        QVERIFY(records.data.isEmpty());

        // A store that cannot take the edit at all (the record is not there):
        // the save answers false, and the change stays in memory too.
        auto gone = std::make_shared<DeviceItem>();
        // Not made with record(), which would store a text under 12. The id looks like that of a
        // stored record, but the edit finds nothing and answers false.
        gone->id = 12;
        gone->data = QString();
        DanteSessionStore orphan(gone, records.access());
        QVERIFY(!waitTask(orphan.saveNameFilter(QStringLiteral("desk"))));
        QCOMPARE(orphan.loadNameFilter(), QStringLiteral("desk"));
        QCOMPARE(records.writes, 0);
    }
};

// Provides a main with a core application and no GUI. The moc include after it is needed because
// the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestDanteSessionStore)
#include "tst_dante_session_store.moc"
