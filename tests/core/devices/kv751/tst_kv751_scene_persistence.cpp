// The KV-751's document in its device record: defaults for blank and
// unreadable data, the per-key readers and writers that keep other keys,
// presets, slot memory, one save at a time per record, and stream passwords
// kept in the secret store instead of the record.
#include "core/devices/kv751/scene_persistence.h"
#include "support/kv751_sources.h"
#include "support/memory_secret_store.h"
#include "support/wait_task.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv751;
using kelzo::test::MemorySecretStore;
using kelzo::test::streamSource;
using kelzo::test::waitTask;

namespace {

DeviceItem record(qint64 id, const QString &data)
{
    DeviceItem item;
    item.id = id;
    item.data = data;
    return item;
}

} // namespace

class TestKv751ScenePersistence : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blankAndUnreadableData_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("blank") << "  ";
        QTest::newRow("array") << "[1,2]";
        QTest::newRow("invalid") << "{\"canvas\":";
    }
    void blankAndUnreadableData()
    {
        QFETCH(QString, data);
        DeviceItem item = record(5, data);
        const DesiredScene desired = Ip694ScenePersistence::desiredOf(item);
        QCOMPARE(desired.templateId, QStringLiteral("full"));
        QCOMPARE(desired.slotMap.keys(), QList<int>{1});
        QCOMPARE(desired.canvas, Ip694Canvas::p1080);
        QVERIFY(Ip694ScenePersistence::sourcesOf(item).isEmpty());
        QVERIFY(!Ip694ScenePersistence::lastAppliedOf(item));
        QCOMPARE(Ip694ScenePersistence::loadPresets(item).size(), 4);
        QVERIFY(Ip694ScenePersistence::isVirginDesired(item));
        QCOMPARE(Ip694ScenePersistence::decoderChannelOf(item), QString());
        Ip694ScenePersistence::setCanvas(item, Ip694Canvas::p4k);
        QCOMPARE(item.data.get(), QStringLiteral("{\"canvas\":\"4k\"}"));
    }

    void readersAndWritersKeepOtherKeys()
    {
        DeviceItem item = record(5, QStringLiteral(
            "{\"macAddress\":\"AA:BB:CC:00:11:22\",\"installer\":{\"userLock\":true},\"decoderChannel\":\"  \","
            "\"canvas\":\"720p\",\"desired\":{\"templateId\":\"grid_2x2\",\"canvas\":\"4k\",\"slots\":{\"1\":\"a\"}},"
            "\"scenePresets\":{}}"));
        QCOMPARE(Ip694ScenePersistence::decoderChannelOf(item), QStringLiteral("aa-bb-cc-00-11-22-00-00"));
        const DesiredScene desired = Ip694ScenePersistence::desiredOf(item);
        QCOMPARE(desired.canvas, Ip694Canvas::p720);   // the top-level canvas wins
        QCOMPARE(desired.slotMap.keys(), QList<int>({1, 2, 3, 4}));
        QVERIFY(!Ip694ScenePersistence::isVirginDesired(item));
        QCOMPARE(Ip694ScenePersistence::loadPresets(item).size(), 4);   // {} is not a list: the built-ins

        Ip694ScenePersistence::setDecoderChannel(item, QStringLiteral(" 0011223344550000 "));
        Ip694ScenePersistence::setLastPresetId(item, QStringLiteral("  p1 "));
        Ip694ScenePersistence::setDesired(item, desired.withSlot(2, QStringLiteral("b")));
        const Json document = Ip694ScenePersistence::parseData(item);
        QCOMPARE(document["decoderChannel"].get<QString>(), QStringLiteral("00-11-22-33-44-55-00-00"));
        QCOMPARE(document["lastPresetId"].get<QString>(), QStringLiteral("p1"));
        QVERIFY(document.contains("macAddress") && document.contains("installer"));
        Ip694ScenePersistence::setDecoderChannel(item, QStringLiteral(" "));
        Ip694ScenePersistence::setLastPresetId(item, QString());
        QVERIFY(!Ip694ScenePersistence::parseData(item).contains("decoderChannel"));
        QVERIFY(!Ip694ScenePersistence::lastPresetIdOf(item));

        DeviceItem emptyList = record(6, QStringLiteral("{\"scenePresets\":[]}"));
        QVERIFY(Ip694ScenePersistence::loadPresets(emptyList).isEmpty());   // deleted built-ins stay deleted
    }

    void presetReader_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");   // "starter locked freeform", or "<none>"
        const QString cells = QStringLiteral("\"cells\":[{\"index\":1,\"frac\":{\"x\":0,\"y\":0,\"w\":1,\"h\":1}}]");
        QTest::newRow("blank label") << "{\"id\":\"p\",\"label\":\" \"," + cells + "}" << "<none>";
        QTest::newRow("no cells, not clear") << "{\"id\":\"p\",\"label\":\"P\"}" << "<none>";
        QTest::newRow("clear by id") << "{\"id\":\"clear\",\"label\":\"C\"}" << "clear false false";
        QTest::newRow("full, locked true") << "{\"id\":\"p\",\"label\":\"P\",\"starterTemplateId\":\"full\",\"locked\":true," + cells + "}"
                                           << "full true false";
        QTest::newRow("locked 1") << "{\"id\":\"p\",\"label\":\"P\",\"locked\":1," + cells + "}" << "- true true";
        QTest::newRow("locked TRUE text") << "{\"id\":\"p\",\"label\":\"P\",\"locked\":\"TRUE\"," + cells + "}" << "- true true";
        QTest::newRow("locked yes") << "{\"id\":\"p\",\"label\":\"P\",\"locked\":\"yes\"," + cells + "}" << "- false true";
    }
    void presetReader()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        const auto preset = Ip694ScenePreset::tryParse(parseJson(json.toUtf8()));
        if (expected == QLatin1String("<none>")) {
            QVERIFY(!preset);
            return;
        }
        QVERIFY(preset);
        QCOMPARE(QStringList({preset->starterTemplateId.value_or(QStringLiteral("-")),
                              preset->locked ? QStringLiteral("true") : QStringLiteral("false"),
                              preset->isFreeform() ? QStringLiteral("true") : QStringLiteral("false")})
                     .join(u' '),
                 expected);
        QCOMPARE(preset->toJson().contains("locked"), preset->locked);
        QCOMPARE(Ip694ScenePreset::tryParse(preset->toJson())->toJson(), preset->toJson());
    }

    void presetsSelectionAndFreeform()
    {
        DeviceItem item = record(-2, QString());
        DesiredScene grid = DesiredScene::empty(Ip694Canvas::p1080);
        grid.templateId = QStringLiteral("grid_2x2");
        Ip694ScenePersistence::setDesired(item, grid);
        const QList<Ip694ScenePreset> builtIns = Ip694ScenePersistence::loadPresets(item);
        Ip694ScenePersistence::setLastPresetId(item, QStringLiteral("deleted"));
        QCOMPARE(Ip694ScenePersistence::resolveSelectedPresetId(item, builtIns), QStringLiteral("builtin_2x2"));
        Ip694ScenePersistence::setLastPresetId(item, QStringLiteral("builtin_3x3"));
        QCOMPARE(Ip694ScenePersistence::resolveSelectedPresetId(item, builtIns), QStringLiteral("builtin_3x3"));
        QVERIFY(!Ip694ScenePersistence::resolveSelectedPresetId(item, {}));

        Ip694ScenePreset moved = Ip694ScenePreset::fromCatalog(QStringLiteral("m"), QStringLiteral("M"),
                                                               Ip694LayoutCatalog::grid2x2());
        QVERIFY(!moved.isFreeform());
        moved.cells[3].frac.x = 0.4;
        QVERIFY(moved.isFreeform());
        const DesiredScene d = moved.toDesired();
        QCOMPARE(d.templateId, QStringLiteral("custom"));
        QVERIFY(d.cells && d.cells->size() == 4);
        QVERIFY(!moved.differsFromDesired(d));
        QVERIFY(moved.differsFromDesired(d.withSlot(2, QStringLiteral("x"))));
        QVERIFY(!moved.differsFromDesired(d.withSlot(2, QString())));   // empty and missing are alike
        QVERIFY(moved.differsFromDesired(grid));
    }

    void presetListAndSaveChain()
    {
        QList<QString> events;
        bool failNext = false;
        Ip694SaveChain chain([&](DeviceItem &item, Ip694SaveChain::Edit edit) -> QCoro::Task<bool> {
            if (edit)
                edit(item);
            const qint64 id = item.id.get();
            const QString presets = QString::number(Ip694ScenePersistence::loadPresets(item).size());
            events << QStringLiteral("start %1 %2").arg(id).arg(presets);
            QTimer timer;
            timer.start(40);
            co_await timer;
            events << QStringLiteral("end %1").arg(id);
            if (failNext) {
                failNext = false;
                throw KelzoException(QStringLiteral("disk full"));
            }
            co_return true;
        });
        DeviceItem item = record(7, QStringLiteral("{\"tvHwId\":\"mac:aa:bb:cc:dd:ee:ff\"}"));
        DeviceItem other = record(8, QString());
        DeviceItem unsaved = record(-2, QString());
        Ip694ScenePreset mine = Ip694ScenePreset::fromCatalog(QStringLiteral("builtin_1x1"), QStringLiteral("Mine"),
                                                              Ip694LayoutCatalog::full());
        // Two saves of one record issued together, one of another record beside them.
        auto first = Ip694ScenePersistence::upsertPreset(chain, item, mine);
        auto second = Ip694ScenePersistence::deletePreset(chain, item, QStringLiteral("builtin_clear"));
        auto third = chain.persist(other);
        QVERIFY(waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(second)));
        QVERIFY(waitTask(std::move(third)));
        QVERIFY(!waitTask(chain.persist(unsaved)));
        QCOMPARE(events.filter(QStringLiteral(" 7")).join(u','), QStringLiteral("start 7 4,end 7,start 7 3,end 7"));
        QVERIFY(events.indexOf(QStringLiteral("start 8 4")) < events.indexOf(QStringLiteral("end 7")));
        QVERIFY(!events.join(u' ').contains(QLatin1String("-2")));
        QStringList ids;
        for (const Ip694ScenePreset &p : Ip694ScenePersistence::loadPresets(item))
            ids << p.id;
        QCOMPARE(ids.join(u','), QStringLiteral("builtin_2x2,builtin_3x3,builtin_1x1"));   // upsert moves to the end
        QVERIFY(Ip694ScenePersistence::parseData(item).contains("tvHwId"));

        // A failed save reaches its caller; the next save of the record still runs.
        failNext = true;
        bool threw = false;
        try {
            waitTask(chain.persist(item));
        } catch (const KelzoException &e) {
            threw = e.message() == QLatin1String("disk full");
        }
        QVERIFY(threw);
        QVERIFY(waitTask(chain.persist(item)));
    }

    void sourcesMergeAndSlotMemory()
    {
        const QString p = Ip694Source::streamCidPrefix();
        DeviceItem item = record(9, QStringLiteral("{\"sources\":[{\"id\":\"a\",\"stream\":\"rtsp://h/a\"},"
                                                   "{\"id\":\"b\",\"stream\":\"rtsp://h/b\"},7]}"));
        const QList<Ip694Source> library = Ip694ScenePersistence::sourcesOf(item);
        QCOMPARE(library.size(), 2);
        // Ids given on read are written back at once.
        QCOMPARE(Ip694ScenePersistence::parseData(item)["sources"][1]["encoderChannel"].get<QString>(), p + "03");
        const QList<Ip694Source> merged = Ip694ScenePersistence::mergeSources(
            library, {streamSource(QStringLiteral("a"), QStringLiteral("rtsp://h/new"), p + "02"),
                      streamSource(QStringLiteral("c"), QStringLiteral("rtsp://h/c"))});
        // The stream whose address changed gets an id its old address never had;
        // every stream keeps an id of its own.
        QStringList channels;
        for (const Ip694Source &s : merged)
            channels << s.encoderChannel;
        QCOMPARE(merged.size(), 3);
        QVERIFY(channels.first() != p + "02");
        QCOMPARE(QSet<QString>(channels.begin(), channels.end()).size(), 3);
        QVERIFY(!channels.contains(p + "02"));

        Ip694ScenePersistence::rememberSlotsForTemplate(item, QStringLiteral("   "), SlotMap());
        QVERIFY(!Ip694ScenePersistence::parseData(item).contains("layoutSlotsByTemplate"));
        DeviceItem memory = record(9, QStringLiteral("{\"layoutSlotsByTemplate\":{\"grid_2x2\":{\"0\":\"z\",\"x\":\"y\",\"2\":\" b \",\"3\":null}}}"));
        const auto remembered = Ip694ScenePersistence::loadSlotsForTemplate(memory, QStringLiteral("grid_2x2"));
        QVERIFY(remembered);
        QCOMPARE(remembered->keys(), QList<int>({2, 3}));
        QCOMPARE(remembered->value(2), QStringLiteral(" b "));
        QVERIFY(!Ip694ScenePersistence::loadSlotsForTemplate(memory, QStringLiteral("full")));
    }

    void streamPasswordsLiveInTheSecretStore()
    {
        const auto secrets = std::make_shared<MemorySecretStore>();
        DeviceItem item = record(11, QStringLiteral(
            "{\"sources\":[{\"id\":\"cam\",\"kind\":\"stream\",\"rtspUrl\":\"rtsp://op:n3w%40pw@10.1.1.5/live\"}],"
            "\"lastApplied\":{\"templateId\":\"full\",\"windows\":[{\"slotIndex\":1,\"handle\":1888888800,"
            "\"streamKey\":1600000001,\"sourceId\":\"cam\",\"encoderChannel\":\"\",\"encoderIp\":\"10.1.1.5\","
            "\"kind\":\"stream\",\"rtspUrl\":\"rtsp://op:old@10.1.1.5/live\"}]},\"installer\":{}}"));
        // A store that refuses keeps the password where it is.
        secrets->unavailable = true;
        QVERIFY(!waitTask(Ip694SourceSecrets::moveOutPasswords(*secrets, item)));
        QVERIFY(item.data.get().contains(QLatin1String("n3w%40pw")));
        secrets->unavailable = false;
        QVERIFY(waitTask(Ip694SourceSecrets::moveOutPasswords(*secrets, item)));
        QVERIFY2(!item.data.get().contains(QLatin1String("n3w")) && !item.data.get().contains(QLatin1String("old")),
                 qPrintable(item.data.get()));
        QVERIFY(item.data.get().contains(QLatin1String("rtsp://op@10.1.1.5/live")));
        QVERIFY(item.data.get().contains(QLatin1String("installer")));
        QCOMPARE(secrets->secrets.value(Ip694SourceSecrets::secretName(11, QStringLiteral("cam"))), QByteArray("n3w@pw"));

        // The decoder's bind gets the password back; the record never does.
        const QList<Ip694Source> forBind =
            waitTask(Ip694SourceSecrets::withPasswords(*secrets, 11, Ip694ScenePersistence::sourcesOf(item)));
        QCOMPARE(Ip694Source::credentialsFromRtsp(forBind.first().rtspUrl).second, QStringLiteral("n3w@pw"));
        QVERIFY(waitTask(Ip694SourceSecrets::storePasswords(*secrets, 11, forBind)));
        Ip694ScenePersistence::setSources(item, forBind);
        LastAppliedScene applied = *Ip694ScenePersistence::lastAppliedOf(item);
        applied.windows.first().rtspUrl = forBind.first().rtspUrl;
        Ip694ScenePersistence::setLastApplied(item, applied);
        QVERIFY2(!item.data.get().contains(QLatin1String("n3w")), qPrintable(item.data.get()));
        // A user without a password clears the stored one.
        QVERIFY(waitTask(Ip694SourceSecrets::storePasswords(
            *secrets, 11, {streamSource(QStringLiteral("cam"), QStringLiteral("rtsp://op@10.1.1.5/live"))})));
        QCOMPARE(secrets->secrets.value(Ip694SourceSecrets::secretName(11, QStringLiteral("cam"))), QByteArray());
        QVERIFY(Ip694SourceSecrets::secretName(11, QStringLiteral("../x y")).contains(QRegularExpression(QStringLiteral("^[a-z0-9-]+$"))));
    }
};

QTEST_GUILESS_MAIN(TestKv751ScenePersistence)
#include "tst_kv751_scene_persistence.moc"
