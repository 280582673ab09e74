/*
 * Checks how layout presets and favourites are kept in the JSON data of a device record. The
 * reading test feeds raw text to the store's static readers. The writing tests hand the store a
 * writer: a lambda that records or refuses, or deviceStoreWriter on a DeviceData in a sandbox,
 * whose database must be initialised before a record goes in. A change reaches the writer as an
 * edit to apply to a record, so it can be worked out on the stored data instead of a page's older
 * copy.
 */
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/remotes/decoders/preset_store.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::decoders;
using kelzo::test::waitTask;

namespace {

// The id decides what a save does: with 7 or 3 it goes through the writer, with -1 it changes the
// record in memory alone.
DeviceItem record(qint64 id, const QString &data)
{
    DeviceItem item;
    item.id = id;
    item.data = data;
    return item;
}

// Starting from a built-in fills in the remaining fields. The preset is then marked as the user's
// own, since a save leaves built-ins out.
VlmLayoutPreset userPreset(const QString &id)
{
    VlmLayoutPreset p = VlmDecoderLayouts::builtInPresets().at(0);
    p.id = id;
    p.isBuiltIn = false;
    return p;
}

} // namespace

class TestStreamDecoderPresetStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Unreadable data, a missing key and a value of the wrong kind are treated alike: no presets,
    // and the two built-ins as favourites. An empty favourites array is a valid choice and is not
    // replaced by the built-ins.
    void reads_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("presetIds");
        QTest::addColumn<QStringList>("favorites");
        const QStringList builtIns{"builtin_1x1", "builtin_2x2"};
        QTest::newRow("no keys") << "" << QStringList() << builtIns;
        QTest::newRow("not an object") << "[1,2]" << QStringList() << builtIns;
        QTest::newRow("not json") << "{oops" << QStringList() << builtIns;
        QTest::newRow("empty favourites stay empty") << "{\"vlmLayoutFavoriteIds\":[]}" << QStringList() << QStringList();
        // Entries are judged one by one. The 3 and the empty string drop out and leave custom_1;
        // the preset "x" is skipped, while {} is still an object and loads under the id custom.
        QTest::newRow("mixed favourites, presets not all objects")
            << "{\"vlmLayoutFavoriteIds\":[3,\"\",\"custom_1\"],\"vlmLayoutPresets\":[{\"id\":\"custom_1\"},\"x\",{}]}"
            << QStringList{"custom_1", "custom"} << QStringList{"custom_1"};
        QTest::newRow("wrong kinds") << "{\"vlmLayoutFavoriteIds\":\"a\",\"vlmLayoutPresets\":{}}" << QStringList()
                                     << builtIns;
    }
    void reads()
    {
        QFETCH(QString, data);
        QFETCH(QStringList, presetIds);
        QFETCH(QStringList, favorites);
        const DeviceItem item = record(1, data);
        QStringList ids;
        for (const VlmLayoutPreset &p : VlmLayoutPresetStore::load(item))
            ids.append(p.id);
        QCOMPARE(ids, presetIds);
        QCOMPARE(VlmLayoutPresetStore::loadFavoriteIds(item), favorites);
    }

    void savesOfOneDeviceRunOneAfterAnother()
    {
        QList<QString> written;
        // The edit is applied at once, but the text is recorded after the wait. If a second save
        // edited the record in the meantime, its change would show up in the first recorded text.
        VlmLayoutPresetStore store([&written](DeviceItem &item, VlmLayoutPresetStore::Edit edit) -> QCoro::Task<bool> {
            edit(item);
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(30);
            co_await timer;   // a slow disk
            written.append(item.data.get());
            co_return true;
        });
        DeviceItem item = record(7, QStringLiteral("{\"other\":1}"));
        // Both tasks are started before either is awaited, because a QCoro task runs by itself up
        // to its first suspension; the toggle is thus asked for while the save sits at the timer.
        // The lambda needs a name: its captures live in the lambda object, which must outlast the
        // coroutine.
        auto both = [&]() -> QCoro::Task<> {
            auto first = store.save(item, {VlmDecoderLayouts::builtInPresets().at(0), userPreset("custom_a")});
            auto second = store.toggleFavorite(item, QStringLiteral("custom_a"));
            co_await first;
            co_await second;
        };
        waitTask(both());
        QCOMPARE(written.size(), 2);
        QVERIFY(written.at(0).contains(QLatin1String("custom_a")));
        QVERIFY(!written.at(0).contains(QLatin1String("vlmLayoutFavoriteIds")));
        // The second write read the data the first one wrote.
        const Json last = parseJson(written.at(1).toUtf8());
        QCOMPARE(last["other"], 1);
        QCOMPARE(last["vlmLayoutPresets"].size(), 1u);   // built-ins never stored
        // No favourites were stored yet, so the toggle starts from the two built-ins and puts
        // custom_a behind them.
        QCOMPARE(toJsonText(last["vlmLayoutFavoriteIds"]), QStringLiteral("[\"builtin_1x1\",\"builtin_2x2\",\"custom_a\"]"));

        // Toggling an id that is in the list takes it off, so the three favourites become two.
        waitTask(store.toggleFavorite(item, QStringLiteral("builtin_1x1")));
        QCOMPARE(VlmLayoutPresetStore::loadFavoriteIds(item), (QStringList{"builtin_2x2", "custom_a"}));
    }

    void refusedWriteReachesTheCaller()
    {
        int calls = 0;
        // Counts the calls and refuses each one without applying the edit.
        VlmLayoutPresetStore store([&calls](DeviceItem &, VlmLayoutPresetStore::Edit) -> QCoro::Task<bool> {
            ++calls;
            co_return false;
        });
        DeviceItem stored = record(3, QString());
        // The flag catches a save that returns quietly, which the catch block alone would not
        // notice.
        bool threw = false;
        try {
            waitTask(store.saveFavoriteIds(stored, {QStringLiteral("x")}));
        } catch (const KelzoException &e) {
            threw = true;
            QVERIFY(e.message().contains(QLatin1String("could not be saved")));
        }
        QVERIFY(threw);
        // The device's turn was handed back: the next write runs.
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(store.save(stored, {userPreset("custom_b")})));
        QCOMPARE(calls, 2);

        // A record not stored yet changes in memory only.
        DeviceItem fresh = record(-1, QString());
        waitTask(store.saveFavoriteIds(fresh, {QStringLiteral("y")}));
        // Still 2: with id -1 the writer is not called, yet the new list can be read from the
        // record.
        QCOMPARE(calls, 2);
        QCOMPARE(VlmLayoutPresetStore::loadFavoriteIds(fresh), QStringList{"y"});
    }

    // The page read the record, another writer (a peer's sync, the other
    // window) then stored a preset and a star of its own; the page's change
    // of one entry keeps both, and an entry this version cannot read stays.
    void aPagesChangeKeepsAnotherWritersEntry_data()
    {
        // Before the page's change the stored presets are custom_mine, future and custom_peer, and
        // the favourites custom_mine and user_peer. A new entry goes to the end, an edited one
        // keeps its place, and deleting a preset takes its star away too, which leaves user_peer.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("presets");
        QTest::addColumn<QStringList>("favorites");
        QTest::newRow("a preset added") << "add" << QStringList{"custom_mine", "future", "custom_peer", "custom_new"}
                                        << QStringList{"custom_mine", "user_peer", "custom_new"};
        QTest::newRow("a preset edited") << "edit" << QStringList{"custom_mine", "future", "custom_peer"}
                                         << QStringList{"custom_mine", "user_peer"};
        QTest::newRow("a preset deleted") << "delete" << QStringList{"future", "custom_peer"}
                                          << QStringList{"user_peer"};
        QTest::newRow("a favourite starred") << "star" << QStringList{"custom_mine", "future", "custom_peer"}
                                             << QStringList{"custom_mine", "user_peer", "builtin_2x2"};
        QTest::newRow("a favourite taken off") << "unstar" << QStringList{"custom_mine", "future", "custom_peer"}
                                               << QStringList{"user_peer"};
    }
    void aPagesChangeKeepsAnotherWritersEntry()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, presets);
        QFETCH(QStringList, favorites);
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        DeviceItem item = test::deviceRecord(-1, QStringLiteral("Decoder"), 0, QStringLiteral("-21"), -1);
        Json data = Json::object();
        // The plain string is an entry that load passes over. A save that rebuilt the array from
        // the loaded presets would lose it.
        data[VlmLayoutPresetStore::kPresetsKey] = Json::array({userPreset("custom_mine").toJson(), "future"});
        data[VlmLayoutPresetStore::kFavoritesKey] = Json::array({"custom_mine"});
        item.data = toJsonText(data);
        QVERIFY(waitTask(devices.insertDevice(item)));
        // Must be taken before the peer's update below, as the test needs a page whose record is
        // older than the stored one.
        DeviceItem page = devices.allDevices.first();

        DeviceItem peer = devices.allDevices.first();
        Json peerData = VlmLayoutPresetStore::parseData(peer);
        peerData[VlmLayoutPresetStore::kPresetsKey].push_back(userPreset("custom_peer").toJson());
        peerData[VlmLayoutPresetStore::kFavoritesKey].push_back("user_peer");
        peer.data = toJsonText(peerData);
        QVERIFY(waitTask(devices.updateDevice(peer)));

        VlmLayoutPresetStore store(VlmLayoutPresetStore::deviceStoreWriter(devices));
        VlmLayoutPreset edited = userPreset("custom_mine");
        edited.label = QStringLiteral("My wall");
        if (change == QLatin1String("add")) {
            // The star is set while no preset has that id yet, so the store must accept a
            // favourite that names an unknown preset.
            waitTask(store.setFavorite(page, QStringLiteral("custom_new"), true));
            waitTask(store.upsertPreset(page, userPreset("custom_new")));
        } else if (change == QLatin1String("edit")) {
            waitTask(store.upsertPreset(page, edited));
        } else if (change == QLatin1String("delete")) {
            waitTask(store.deletePreset(page, QStringLiteral("custom_mine")));
        } else {
            // One call serves both rows: builtin_2x2 is not among the favourites and gets added,
            // custom_mine is there and gets removed.
            waitTask(store.toggleFavorite(page, change == QLatin1String("star") ? QStringLiteral("builtin_2x2")
                                                                                : QStringLiteral("custom_mine")));
        }

        // The list is loaded again so that the checks look at stored data, not at what the page
        // holds.
        QVERIFY(waitTask(devices.getAllDevice()));
        const DeviceItem stored = devices.allDevices.first();
        QStringList ids;
        // Kept in a named value because the loop walks an array inside it. The raw array is used
        // instead of load, which would hide the unreadable entry.
        const Json storedData = VlmLayoutPresetStore::parseData(stored);
        for (const Json &element : storedData.at(VlmLayoutPresetStore::kPresetsKey))
            ids << (element.is_object() ? VlmLayoutPreset::fromJson(element).id : QStringLiteral("future"));
        QCOMPARE(ids, presets);
        QCOMPARE(VlmLayoutPresetStore::loadFavoriteIds(stored), favorites);
        if (change == QLatin1String("edit"))
            QCOMPARE(VlmLayoutPresetStore::load(stored).first().label, QStringLiteral("My wall"));
        // The page shows what is stored.
        QCOMPARE(VlmLayoutPresetStore::loadFavoriteIds(page), favorites);
        // Both sides count readable presets: in the "add" row that is custom_mine, custom_peer and
        // custom_new, so 3 each, without the plain string.
        QCOMPARE(VlmLayoutPresetStore::load(page).size(), VlmLayoutPresetStore::load(stored).size());
    }

    // Through the device store: a save of a record deleted after the page
    // read it is refused with the store's reason, and nothing is written.
    void aStaleRefusalSaysTheStoresReason()
    {
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        DeviceItem item = test::deviceRecord(-1, QStringLiteral("Decoder"), 0, QStringLiteral("-21"), -1);
        QVERIFY(waitTask(devices.insertDevice(item)));
        // The delete leaves item behind as the page's outdated copy. Its id must be a stored one
        // by now, since a save with -1 would change memory and be refused by nobody.
        QVERIFY(waitTask(devices.deleteDevice(item.id.get())));
        VlmLayoutPresetStore store(VlmLayoutPresetStore::deviceStoreWriter(devices));
        QString told;
        try {
            waitTask(store.save(item, {userPreset("custom_c")}));
        } catch (const KelzoException &e) {
            told = e.message();
        }
        // told stays empty if nothing is thrown, so this also fails on a save that passes. The
        // empty list after it shows that the save did not bring the record back.
        QCOMPARE(told, kDeletedSinceRead);
        QVERIFY(devices.allDevices.isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output is included after it; without
// that the program would not link. The guiless main still provides the event loop that the timer
// and the tasks need.
QTEST_GUILESS_MAIN(TestStreamDecoderPresetStore)
#include "tst_stream_decoder_preset_store.moc"
