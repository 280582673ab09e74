#include "core/remotes/decoders/preset_store.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::decoders;
using kelzo::test::waitTask;

class TestStreamDecoderState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedStates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("live");
        QTest::addColumn<QStringList>("staged");

        QTest::newRow("six live slots keep four, no staged key")
            << QByteArray("{\"playlist\":[\"a\",{\"uri\":\"b\"},null,\"c\",\"d\",\"e\",\"f\"]}") << true
            << QStringList{"a", "b", "c", "d"} << QStringList{"a", "b", "c", "d"};
        QTest::newRow("one slot padded, staged null gives four empty")
            << QByteArray("{\"playlist\":[{\"uri\":\"a\",\"cache\":500}],\"desiredPlaylist\":null}") << true
            << QStringList{"a", "", "", ""} << QStringList{"", "", "", ""};
        QTest::newRow("fractions cut, missing priority is the position")
            << QByteArray("{\"vopos\":{\"wndnum\":2.7,\"windows\":[{\"x\":3.9},5,{\"show\":0}]}}") << true
            << QStringList{"", "", "", ""} << QStringList{"", "", "", ""};
        QTest::newRow("number stored as text drops the whole state")
            << QByteArray("{\"vopos\":{\"wndnum\":\"2\"},\"playlist\":[\"a\"]}") << false << QStringList() << QStringList();
    }
    void storedStates()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QStringList, live);
        QFETCH(QStringList, staged);
        DeviceItem item;
        item.id = 1;
        item.data = QStringLiteral("{\"vlmCurrentState\":") + QString::fromUtf8(json) + u'}';
        const auto state = VlmLayoutPresetStore::loadCurrentState(item);
        QCOMPARE(state.has_value(), readable);
        if (!state)
            return;
        QCOMPARE(state->liveUris(), live);
        QStringList stagedUris;
        for (const VlmPlaylistUri &slot : state->resolvedDesiredSlots())
            stagedUris.append(slot.uri);
        QCOMPARE(stagedUris, staged);
        if (state->vopos) {
            QCOMPARE(state->vopos->wndnum, 2);
            QCOMPARE(state->vopos->windows.size(), 2);
            QCOMPARE(state->vopos->windows.at(0).x, 3);
            QCOMPARE(state->vopos->windows.at(1).priority, 1);
        }
        // What is written reads back the same.
        const Json written = state->toJson();
        QCOMPARE(toJsonText(VlmDecoderCurrentState::fromJson(written).toJson()), toJsonText(written));
        QCOMPARE(written["playlist"].size(), 4u);
    }

    void sources()
    {
        const auto noId = VlmSourceDraft::tryParse(parseJson("{\"uri\":\"rtsp://10.1.1.5/live\",\"visible\":\"false\"}"));
        QVERIFY(noId);
        QVERIFY(noId->id.startsWith(QLatin1String("s_")));
        QCOMPARE(noId->id, VlmSourceDraft::stableId(QStringLiteral("rtsp://10.1.1.5/live")));
        QVERIFY(noId->id != VlmSourceDraft::stableId(QStringLiteral("rtsp://10.1.1.5/live2")));
        QVERIFY(noId->visible);
        QVERIFY(!VlmSourceDraft::tryParse(parseJson("{\"id\":\" \",\"uri\":\"  \"}")));
        QVERIFY(!VlmSourceDraft::tryParse(parseJson("[1]")));
        QCOMPARE(toJsonText(noId->toJson()).left(7), QStringLiteral("{\"id\":\""));

        const struct {
            const char *text;
            const char *label;
        } labels[] = {
            {"rtsp://user:pass@10.1.1.5:554/live/main?x=1", "10.1.1.5/live/main"},
            {"rtsp://cam.local/", "cam.local"},
            {"rtsp://cam.local/a/very/long/path/name", "cam.local/a/very/long/pat…"},
            {"   ", "Empty"},
            {"not a uri at all but quite a long text", "not a uri at all but quite…"},
        };
        for (const auto &row : labels)
            QCOMPARE(VlmSourceDraft::shortUriLabel(QString::fromUtf8(row.text)), QString::fromUtf8(row.label));
    }

    void pollModesAndGate()
    {
        QCOMPARE(VlmPollModes::fromIndex(9), VlmPollMode::full);
        QCOMPARE(VlmPollModes::fromIndex(-1), VlmPollMode::off);
        QCOMPARE(VlmPollModes::tryParse(Json("steady")), VlmPollMode::steady);
        QVERIFY(!VlmPollModes::tryParse(Json("Steady")));
        QCOMPARE(VlmPollModes::tryParse(Json(3)), VlmPollMode::steady);
        QVERIFY(!VlmPollModes::tryParse(Json(5)));
        QCOMPARE(VlmPollModes::idlePeriod_s(VlmPollMode::full), 5);

        VlmPollGate gate;
        gate.endWrite();
        QCOMPARE(gate.pendingWrites(), 0);
        QCOMPARE(gate.generation(), 0);
        QCOMPARE(gate.beginOptimistic(), 1);
        QCOMPARE(gate.beginOptimistic(), 2);
        gate.endWrite();
        QCOMPARE(gate.pendingWrites(), 1);

        DeviceItem item;
        item.id = -1;
        item.data = QStringLiteral("{\"vlmPollMode\":\"fast\"}");
        QCOMPARE(VlmLayoutPresetStore::loadPollMode(item), VlmPollMode::off);
        VlmLayoutPresetStore store([](DeviceItem &record, VlmLayoutPresetStore::Edit edit) -> QCoro::Task<bool> {
            edit(record);
            co_return true;
        });
        waitTask(store.savePollMode(item, VlmPollMode::confirm));
        QCOMPARE(VlmLayoutPresetStore::loadPollMode(item), VlmPollMode::confirm);
        VlmDecoderCurrentState state;
        state.playlist = VlmLayoutPreset::padSlots({});
        state.appliedPresetId = QStringLiteral("builtin_2x2");
        waitTask(store.saveCurrentState(item, std::nullopt, state));
        QCOMPARE(VlmLayoutPresetStore::loadCurrentState(item)->appliedPresetId, QStringLiteral("builtin_2x2"));
        QCOMPARE(VlmLayoutPresetStore::loadPollMode(item), VlmPollMode::confirm);
    }
};

QTEST_GUILESS_MAIN(TestStreamDecoderState)
#include "tst_stream_decoder_state.moc"
