// The KV-751 scene values and source library: the tolerant readers of stored
// scenes and sources, the counting of staged changes, the catalog and
// profiles, the recipes, stream channel ids and the RTSP helpers.
#include "core/common/json.h"
#include "core/devices/kv751/scene_model.h"
#include "support/kv751_sources.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv751;
using kelzo::test::streamSource;

namespace {

Json parse(const char *text)
{
    return parseJson(QByteArray(text));
}

// "1=a 2=- 3=b": the slot map as one line, "-" for an empty pane.
QString slotsText(const SlotMap &map)
{
    QStringList parts;
    for (const auto &[slot, id] : map.entries())
        parts << QStringLiteral("%1=%2").arg(slot).arg(id.value_or(QStringLiteral("-")));
    return parts.join(u' ');
}

QStringList channelsOf(const QList<Ip694Source> &sources)
{
    QStringList out;
    for (const Ip694Source &s : sources)
        out << s.encoderChannel;
    return out;
}

} // namespace

class TestKv751SceneModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void desiredSceneReader_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("templateId");   // "<none>": reads as nothing
        QTest::addColumn<QString>("canvas");
        QTest::addColumn<QString>("slotText");
        QTest::addColumn<int>("cells");
        QTest::newRow("no template id") << "{\"canvas\":\"720p\",\"slots\":{}}" << "<none>" << "" << "" << 0;
        QTest::newRow("blank template id") << "{\"templateId\":\"  \"}" << "<none>" << "" << "" << 0;
        QTest::newRow("not an object") << "[1,2]" << "<none>" << "" << "" << 0;
        QTest::newRow("blanks, odd and null keys, missing pane added")
            << "{\"templateId\":\"grid_2x2\",\"canvas\":\"nonsense\",\"slots\":{\"1\":\"  cam1 \",\"2\":\"\",\"x\":\"zz\",\"3\":null}}"
            << "grid_2x2" << "1080p" << "1=cam1 2=- 3=- 4=-" << 0;
        QTest::newRow("number as source id") << "{\"templateId\":\"full\",\"canvas\":\"720p\",\"slots\":{\"1\":7}}"
                                             << "full" << "720p" << "1=7" << 0;
        QTest::newRow("cells make it custom")
            << "{\"templateId\":\"grid_2x2\",\"slots\":{},\"cells\":[{\"index\":2,\"frac\":{\"x\":\"0.5\",\"y\":0,\"w\":0.5,\"h\":1.5}}]}"
            << "custom" << "1080p" << "2=-" << 1;
        QTest::newRow("invalid cells dropped")
            << "{\"templateId\":\"full\",\"cells\":[{\"index\":0,\"frac\":{\"x\":0,\"y\":0,\"w\":1,\"h\":1}},{\"index\":1,\"frac\":{\"x\":0,\"y\":0,\"w\":1}}]}"
            << "full" << "1080p" << "1=-" << 0;
    }
    void desiredSceneReader()
    {
        QFETCH(QString, json);
        QFETCH(QString, templateId);
        QFETCH(QString, canvas);
        QFETCH(QString, slotText);
        QFETCH(int, cells);
        const auto scene = DesiredScene::tryParse(parseJson(json.toUtf8()));
        if (templateId == QLatin1String("<none>")) {
            QVERIFY(!scene);
            return;
        }
        QVERIFY(scene);
        QCOMPARE(scene->templateId, templateId);
        QCOMPARE(Ip694CanvasX::info(scene->canvas).wire, canvas);
        QCOMPARE(slotsText(scene->slotMap), slotText);
        QCOMPARE(scene->cells ? int(scene->cells->size()) : 0, cells);
        // What is written reads back the same.
        const auto again = DesiredScene::tryParse(scene->toJson());
        QVERIFY(again);
        QCOMPARE(again->toJson(), scene->toJson());
    }

    void lastAppliedKeepsItsTemplateAndWindowKinds()
    {
        const Json stored = parse("{\"templateId\":\"grid_2x2\",\"canvas\":\"4096P30\",\"slots\":{\"1\":\"a\"},\"cells\":[{\"index\":1,\"frac\":{\"x\":0,\"y\":0,\"w\":1,\"h\":1}}], \"appliedAtMs\":\"1700\",\"windows\":[{\"slotIndex\":1,\"handle\":1888888800,\"streamKey\":1600000001,\"sourceId\":\"a\",\"encoderChannel\":\"AABBCCDDEEFF\",\"encoderIp\":\"10.0.0.2\"},{\"slotIndex\":2,\"handle\":1888888801,\"streamKey\":1600000002,\"sourceId\":\"b\",\"encoderChannel\":\"aa-bb-cc-dd-ee-ff-00-01\",\"encoderIp\":\"\",\"rtspUrl\":\"rtsp://x/y\"},{\"slotIndex\":3,\"handle\":1888888802,\"streamKey\":1600000003,\"sourceId\":\"c\",\"encoderChannel\":\"eb-51-ed-81-ee-93-49-02\",\"encoderIp\":\"\",\"rtspUrl\":\"rtsp://x/z\"},{\"slotIndex\":4,\"handle\":\"1888888803\",\"streamKey\":1600000004,\"sourceId\":\" \",\"encoderChannel\":\"x\"},{\"slotIndex\":5,\"handle\":1888888804,\"sourceId\":\"e\"}]}");
        const auto applied = LastAppliedScene::tryParse(stored);
        QVERIFY(applied);
        QCOMPARE(applied->templateId, QStringLiteral("grid_2x2"));   // kept although cells were read
        QVERIFY(applied->cells);
        QCOMPARE(applied->canvas, Ip694Canvas::p4k30);
        QCOMPARE(applied->appliedAtMs, 1700);
        QCOMPARE(slotsText(applied->slotMap), QStringLiteral("1=a"));   // no panes added
        QCOMPARE(applied->windows.size(), 3);   // a blank source id and a missing stream key drop theirs
        QCOMPARE(applied->windows.at(0).kind, Ip694SourceKind::tx);   // no URL
        QCOMPARE(applied->windows.at(0).encoderChannel, QStringLiteral("aa-bb-cc-dd-ee-ff-00-01"));
        QCOMPARE(applied->windows.at(1).kind, Ip694SourceKind::tx);   // URL, encoder channel
        QCOMPARE(applied->windows.at(2).kind, Ip694SourceKind::stream);
        QVERIFY(!LastAppliedScene::tryParse(parse("{\"templateId\":\"\"}")));
    }

    void canvasProfiles()
    {
        QCOMPARE(Ip694CanvasX::tryParse(QStringLiteral("  4K60 ")), Ip694Canvas::p4k);
        QCOMPARE(Ip694CanvasX::tryParse(QStringLiteral("4096P30")), Ip694Canvas::p4k30);
        QCOMPARE(Ip694CanvasX::tryParse(QStringLiteral("1080P50")), Ip694Canvas::p1080p50);
        for (const char *refused : {"720p60", "1080p60", "1360x768p60", ""})
            QVERIFY2(!Ip694CanvasX::tryParse(QLatin1String(refused)), refused);
        QStringList order;
        for (const Ip694Canvas c : Ip694CanvasX::profilePickerOrder())
            order << Ip694CanvasX::info(c).label;
        QCOMPARE(order.join(u','), QStringLiteral("4K60,4K50,4K30,4K25,4K24,1920x1200p60,1080p60,1080p50,1080p30,"
                                                  "1080p25,1080p24,1680x1050p60,1360x768p60,720p60,720p50"));
        QCOMPARE(Ip694CanvasX::fullPos(Ip694Canvas::p1080), QStringLiteral("0|0|1920|1080"));
        QCOMPARE(Ip694CanvasX::info(Ip694Canvas::p4k24).timing, QStringLiteral("3840*2160|1276|296|88|8|72|10|297000|3840|2160"));
    }

    void positionsAndCatalog()
    {
        QCOMPARE(Ip694LayoutCatalog::grid3x3().cells.at(4).frac.toPos(Ip694Canvas::p1080), QStringLiteral("640|360|640|360"));
        QCOMPARE((FracRect{1.0 / 3, 0, 1.0 / 3, 1}).toPos(Ip694Canvas::p1360x768), QStringLiteral("453|0|453|768"));
        QCOMPARE((FracRect{0.5, 0, 0.5, 1}).nearlyEquals(FracRect{0.5 + 0.9e-6, 0, 0.5, 1}), true);
        QCOMPARE((FracRect{0.5, 0, 0.5, 1}).nearlyEquals(FracRect{0.5 + 2e-6, 0, 0.5, 1}), false);
        QCOMPARE((FracRect{qQNaN(), 0, 0, 0}).nearlyEquals(FracRect{qQNaN(), 0, 0, 0}), false);
        QStringList ids;
        for (const LayoutTemplate &t : Ip694LayoutCatalog::all())
            ids << t.id + u':' + QString::number(t.cells.size());
        QCOMPARE(ids.join(u' '), QStringLiteral("clear:0 full:1 grid_2x2:4 grid_3x3:9 pip_ltr:4 pip_rtl:4 pip_ttb:4 pip_btt:4"));
        QVERIFY(!Ip694LayoutCatalog::byId(QStringLiteral("custom")));
        QCOMPARE(Ip694LayoutCatalog::resolve(std::nullopt, QStringLiteral("nope")).id, QStringLiteral("full"));
        QCOMPARE(LayoutCell::managedBandHandles().size(), 64);
        QCOMPARE(LayoutCell::managedBandHandles().last(), 1888888863);
    }

    void pendingChanges()
    {
        QCOMPARE(DesiredScene::empty(Ip694Canvas::p1080).pendingChangeCount(std::nullopt), 0);
        DesiredScene grid = DesiredScene::empty(Ip694Canvas::p1080);
        grid.templateId = QStringLiteral("grid_2x2");
        grid = grid.withSlot(1, QStringLiteral("a")).withSlot(3, QStringLiteral("b")).withSlot(4, QString());
        QCOMPARE(grid.pendingChangeCount(std::nullopt), 3);

        LastAppliedScene applied;
        applied.templateId = QStringLiteral("grid_2x2");
        applied.canvas = Ip694Canvas::p4k;
        applied.slotMap.set(1, QStringLiteral("a"));
        applied.slotMap.set(3, QStringLiteral("b"));
        QCOMPARE(grid.pendingChangeCount(applied), 0);   // canvas and empty-vs-missing do not count
        applied.slotMap.set(2, QStringLiteral("c"));
        QCOMPARE(grid.pendingChangeCount(applied), 1);
        // The same panes under another id count nothing; other panes count one.
        applied.templateId = QStringLiteral("custom");
        applied.cells = Ip694LayoutCatalog::grid2x2().cells;
        QCOMPARE(grid.pendingChangeCount(applied), 1);
        applied.cells->last().frac.w = 0.25;
        QCOMPARE(grid.pendingChangeCount(applied), 2);

        const DesiredScene back = DesiredScene::fromApplied(applied);
        QCOMPARE(back.templateId, QStringLiteral("custom"));
        QCOMPARE(slotsText(back.slotMap), QStringLiteral("1=a 2=c 3=b 4=-"));
        LastAppliedScene unknown;
        unknown.templateId = QStringLiteral("mystery");
        unknown.slotMap.set(1, QStringLiteral("a"));
        unknown.slotMap.set(9, QStringLiteral("z"));
        QCOMPARE(DesiredScene::fromApplied(unknown).templateId, QStringLiteral("full"));
        QCOMPARE(slotsText(DesiredScene::fromApplied(unknown).slotMap), QStringLiteral("1=a"));
    }

    void recipes()
    {
        const QList<Ip694Source> two{streamSource(QStringLiteral("s1"), QStringLiteral("rtsp://h/1")),
                                     streamSource(QStringLiteral("s2"), QStringLiteral("rtsp://h/2"))};
        QCOMPARE(slotsText(Ip694IndexRecipes::slotsBySourceIndex(two, QStringLiteral("grid_2x2"))),
                 QStringLiteral("1=s1 2=s2 3=- 4=-"));
        const SceneRecipe odd = Ip694IndexRecipes::indexedLayout(two, QStringLiteral("mystery"));
        QCOMPARE(odd.templateId, QStringLiteral("mystery"));
        QCOMPARE(slotsText(odd.slotMap), QStringLiteral("1=s1"));
        QCOMPARE(Ip694IndexRecipes::layoutShapeOnly(QStringLiteral("mystery")).templateId, QStringLiteral("full"));
        QVERIFY(!Ip694IndexRecipes::fullscreenFirstSource({}));
        const QString first = toJsonText(Ip694IndexRecipes::fullscreenFirstSource(two)->toJson());
        const QString expected = QStringLiteral("{\"templateId\":\"full\",\"slots\":{\"1\":\"s1\"},\"sources\":[{\"id\":\"s1\"");
        QVERIFY2(first.startsWith(expected), qPrintable(first));
        QVERIFY(!Ip694IndexRecipes::layoutShapeOnly(QStringLiteral("full")).toJson().contains("sources"));
    }

    void sourceReader_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");   // "kind channel ip label visible", or "<none>"
        QTest::newRow("older channel key, bare MAC") << "{\"id\":\"enc\",\"channel\":\"AABBCCDDEEFF\"}"
                                                     << "tx aa-bb-cc-dd-ee-ff-00-01 - enc true";
        QTest::newRow("older stream key") << "{\"id\":\"cam\",\"stream\":\"rtsp://u:p@10.1.1.9:8554/s\"}"
                                          << "stream - 10.1.1.9 cam true";
        QTest::newRow("sourceCid, label and ip") << "{\"id\":\"e\",\"sourceCid\":\"aa-bb-cc-dd-ee-ff-00-01\",\"ip\":\"10.0.0.3\",\"label\":\" Lobby \"}"
                                                 << "tx aa-bb-cc-dd-ee-ff-00-01 10.0.0.3 Lobby true";
        QTest::newRow("tx without channel") << "{\"id\":\"e\",\"kind\":\"tx\",\"rtspUrl\":\"rtsp://h/x\"}" << "<none>";
        QTest::newRow("stream without url") << "{\"id\":\"e\",\"kind\":\"rtsp\",\"encoderChannel\":\"x\"}" << "<none>";
        QTest::newRow("neither") << "{\"id\":\"e\"}" << "<none>";
        QTest::newRow("blank id") << "{\"id\":\" \",\"channel\":\"aabbccddeeff\"}" << "<none>";
        QTest::newRow("visible as text stays visible") << "{\"id\":\"e\",\"kind\":\"encoder\",\"channel\":\"aabbccddeeff\",\"visible\":\"false\"}"
                                                       << "tx aa-bb-cc-dd-ee-ff-00-01 - e true";
        QTest::newRow("hidden") << "{\"id\":\"e\",\"channel\":\"aabbccddeeff\",\"visible\":false}"
                                << "tx aa-bb-cc-dd-ee-ff-00-01 - e false";
    }
    void sourceReader()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        const auto source = Ip694Source::tryParse(parseJson(json.toUtf8()));
        if (expected == QLatin1String("<none>")) {
            QVERIFY(!source);
            return;
        }
        QVERIFY(source);
        auto orDash = [](const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; };
        QCOMPARE(QStringList({Ip694SourceKindX::wire(source->kind), orDash(source->encoderChannel),
                              orDash(source->encoderIp), source->label,
                              source->visible ? QStringLiteral("true") : QStringLiteral("false")})
                     .join(u' '),
                 expected);
        QCOMPARE(Ip694Source::tryParse(source->toJson()), source);
    }

    void streamChannelIds()
    {
        const QString p = Ip694Source::streamCidPrefix();
        const QList<Ip694Source> bare{streamSource(QStringLiteral("a"), QStringLiteral("rtsp://h/a")),
                                      streamSource(QStringLiteral("b"), QStringLiteral("rtsp://h/b"))};
        QCOMPARE(channelsOf(Ip694Source::ensureStreamCids(bare)), QStringList({p + "02", p + "03"}));
        QCOMPARE(channelsOf(Ip694Source::ensureStreamCids(bare, {p + "03"})), QStringList({p + "02", p + "04"}));
        const QList<Ip694Source> same{streamSource(QStringLiteral("a"), QStringLiteral("rtsp://h/a"), p + "05"),
                                      streamSource(QStringLiteral("b"), QStringLiteral("rtsp://h/b"), p.toUpper() + "05")};
        QCOMPARE(channelsOf(Ip694Source::ensureStreamCids(same)), QStringList({p + "05", p + "02"}));
        // A stream whose address changed never keeps its old id, even the lowest free one.
        const QList<Ip694Source> stored{streamSource(QStringLiteral("a"), QStringLiteral("rtsp://h/a"), p + "02")};
        const QList<Ip694Source> edited{streamSource(QStringLiteral("a"), QStringLiteral("rtsp://h/new"), p + "02")};
        QCOMPARE(channelsOf(Ip694Source::reconcileLibrary(stored, edited)), QStringList({p + "03"}));
        // The whole range taken: an id from the clock.
        QStringList all;
        for (int n = 2; n <= 255; ++n)
            all << p + QStringLiteral("%1").arg(n, 2, 16, QChar(u'0'));
        QCOMPARE(Ip694Source::allocateSourceCid(all, 0x0123456789ABLL), QStringLiteral("01-23-45-67-89-ab-00-02"));
    }

    void rtspHelpers()
    {
        const QString url = QStringLiteral(" rtsp://ad%40min:p%3Ass@cam.example:8554/live/1?x=2#frag ");
        QCOMPARE(Ip694Source::hostFromRtsp(url), QStringLiteral("cam.example"));
        QCOMPARE(Ip694Source::hostFromRtsp(QStringLiteral("10.0.0.5:554/live")), QStringLiteral("10.0.0.5"));
        QCOMPARE(Ip694Source::hostFromRtsp(QStringLiteral("  ")), std::nullopt);
        QCOMPARE(Ip694Source::destPortFromRtsp(url), 8554);
        QCOMPARE(Ip694Source::destPortFromRtsp(QStringLiteral("rtsp://cam/live")), 554);
        QCOMPARE(Ip694Source::credentialsFromRtsp(url), std::make_pair(QStringLiteral("ad@min"), QStringLiteral("p:ss")));
        QCOMPARE(Ip694Source::credentialsFromRtsp(QStringLiteral("rtsp://:pw@cam/x")), std::make_pair(QString(), QString()));
        QCOMPARE(Ip694Source::credentialsFromRtsp(QStringLiteral("rtsp://bob@cam/x")), std::make_pair(QStringLiteral("bob"), QString()));
        QCOMPARE(Ip694Source::streamAddrForBind(url), QStringLiteral("rtsp://cam.example:8554/live/1?x=2"));
        QCOMPARE(Ip694Source::streamAddrForBind(QStringLiteral("rtsp://cam/x#f")), QStringLiteral("rtsp://cam/x#f"));
        QCOMPARE(Ip694Source::defaultTxRtsp(QStringLiteral("10.0.0.2")), QStringLiteral("rtsp://10.0.0.2:554/chn0/main"));
        // Passwords out of and back into a URL, nothing else touched.
        QCOMPARE(Ip694Source::withoutPassword(QStringLiteral("rtsp://bob:s%40cret@cam:554/a@b")), QStringLiteral("rtsp://bob@cam:554/a@b"));
        QCOMPARE(Ip694Source::withPassword(QStringLiteral("rtsp://bob@cam:554/a@b"), QStringLiteral("s@cret")),
                 QStringLiteral("rtsp://bob:s%40cret@cam:554/a@b"));
        QCOMPARE(Ip694Source::withPassword(QStringLiteral("rtsp://cam/a"), QStringLiteral("x")), QStringLiteral("rtsp://cam/a"));
    }

    void channelInput()
    {
        QCOMPARE(Ip694ChannelInput::formatChannelInput(QStringLiteral("AA:BB:CC:DD:EE:FF:00:01:99")),
                 QStringLiteral("aa-bb-cc-dd-ee-ff-00-01"));
        QCOMPARE(Ip694ChannelInput::formatChannelInput(QStringLiteral("abc")), QStringLiteral("ab-c"));
        QCOMPARE(Ip694ChannelInput::formatEditUpdate(QString(), QStringLiteral("AbCd")), std::make_pair(QStringLiteral("ab-cd"), 5));
        QCOMPARE(Ip694ChannelInput::commitEncoderChannel(QStringLiteral("AA-BB-CC-DD-EE-FF-00-00")),
                 QStringLiteral("aa-bb-cc-dd-ee-ff-00-00"));
        QCOMPARE(Ip694ChannelInput::commitEncoderChannel(QStringLiteral("aabb.ccdd.eeff")), QStringLiteral("aa-bb-cc-dd-ee-ff-00-01"));
        QCOMPARE(Ip694ChannelInput::commitChannel(QStringLiteral("aabbccddeeff")), QStringLiteral("aa-bb-cc-dd-ee-ff-00-00"));
        QCOMPARE(Ip694ChannelInput::commitChannel(QStringLiteral("  ")), QString());
        QCOMPARE(Ip694ChannelInput::ethMacForWol(QStringLiteral("aa-bb-cc-dd-ee-ff-00-00")), QStringLiteral("aa:bb:cc:dd:ee:ff"));
        QVERIFY(!Ip694ChannelInput::ethMacForWol(QStringLiteral("aa-bb")));
    }
};

QTEST_GUILESS_MAIN(TestKv751SceneModel)
#include "tst_kv751_scene_model.moc"
