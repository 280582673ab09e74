// The decoder page's state without widgets, over a scripted client whose
// reads and writes can be held open: refresh requests folding into one
// queued read, reads that overlap a write, the follow-up read of each poll
// mode after an apply, edits kept by a poll tick and replaced by a forced
// read, hydration and capture of the stored state.
#include "core/remotes/decoders/device.h"
#include "core/app/app_context.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/remotes/decoders/page_controller.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::decoders;
using kelzo::test::waitTask;

namespace {

// A decoder in memory that logs each call and, while `hold` is set, keeps
// every call waiting until release().
class ScriptedDecoder : public QObject, public VlmDecoderCgi
{
    Q_OBJECT
public:
    QStringList calls;
    bool hold = false;
    bool refuseWrites = false;
    VlmStatus status;
    VlmPlaylist playlist{4, VlmLayoutPreset::stockDefaultSlots(QStringList{QStringLiteral("rtsp://cam/a"), QStringLiteral("rtsp://cam/b")})};
    VlmVopos vopos = VlmDecoderPageController::defaultVopos();

    ScriptedDecoder()
    {
        status.module = QStringLiteral("K7");
        status.version = QStringLiteral("2.1");
        status.vo = QStringLiteral("hdmi");
        status.wndnum = 1;
    }
    void release() { Q_EMIT released(); }
    int count(const QString &call) const { return int(calls.count(call)); }

    VlmDecoderCapabilities capabilities() const override { return VlmDecoderCapabilities::vlm4417(); }
    QCoro::Task<VlmStatus> getStatus() override
    {
        co_await step(QStringLiteral("status"));
        co_return VlmStatus(status);
    }
    QCoro::Task<VlmVopos> getVopos() override
    {
        co_await step(QStringLiteral("vopos"));
        co_return VlmVopos(vopos);
    }
    QCoro::Task<VlmPlaylist> getPlaylist() override
    {
        co_await step(QStringLiteral("playlist"));
        co_return VlmPlaylist(playlist);
    }
    QCoro::Task<VlmCgiResult> setVopos(VlmVopos) override { co_return VlmCgiResult::success(); }
    QCoro::Task<VlmCgiResult> setPlaylist(VlmPlaylist) override { co_return VlmCgiResult::success(); }
    QCoro::Task<VlmCgiResult> applyLayoutPreset(VlmLayoutPreset preset) override
    {
        co_await step(QStringLiteral("applyLayout"));
        if (refuseWrites)
            co_return VlmCgiResult::fail(QStringLiteral("set_vopos failed: HTTP 500"));
        vopos = VlmDecoderRmw::applyPreset(vopos, preset);
        if (preset.playlist)
            playlist.uris = *preset.playlist;
        co_return VlmCgiResult::success();
    }
    QCoro::Task<VlmCgiResult> applyPlaylistUris(QStringList uris) override
    {
        co_await step(QStringLiteral("applyPlaylist"));
        if (refuseWrites)
            co_return VlmCgiResult::fail(QStringLiteral("set_playlist failed: HTTP 500"));
        playlist = VlmDecoderRmw::replaceAllUris(playlist, uris);
        co_return VlmCgiResult::success();
    }

Q_SIGNALS:
    void released();

private:
    QCoro::Task<> step(QString call)
    {
        calls.append(call);
        if (hold)
            co_await qCoro(this, &ScriptedDecoder::released);
    }
};

struct Harness
{
    test::Sandbox sandbox;
    std::shared_ptr<ScriptedDecoder> decoder = std::make_shared<ScriptedDecoder>();
    std::shared_ptr<VlmDecoderDevice> device = std::make_shared<Vlm4417Device>(sandbox.context());
    QStringList messages;
    QList<int> pollPeriods;
    int saves = 0;
    std::unique_ptr<VlmDecoderPageController> page;

    explicit Harness(VlmPollMode mode = VlmPollMode::off, const QString &data = QStringLiteral("{}"),
                     SecretStore *secrets = nullptr)
    {
        device->item.id = 7;
        device->item.data = data;
        Json map = Json::parse(data.toStdString());
        map["vlmPollMode"] = VlmPollModes::name(mode).toStdString();
        device->item.data = QString::fromStdString(map.dump());
        VlmDecoderPageController::Hooks hooks;
        hooks.toast = [this](const QString &text, std::optional<bool>) { messages.append(text); };
        hooks.confirmDiscard = [](QString) -> QCoro::Task<bool> { co_return true; };
        hooks.restartPolling = [this](int period_s) { pollPeriods.append(period_s); };
        page = std::make_unique<VlmDecoderPageController>(
            device, decoder, VlmLayoutPresetStore([this](DeviceItem &record, VlmLayoutPresetStore::Edit edit) -> QCoro::Task<bool> {
                edit(record);
                ++saves;
                co_return true;
            }),
            std::move(hooks), secrets);
    }
    int reads() const { return decoder->count(QStringLiteral("status")); }
};

// A decoder page as a window opens it over the device store: its own
// device object holding the record as listed, its own decoder.
struct StoredPage
{
    std::shared_ptr<ScriptedDecoder> decoder = std::make_shared<ScriptedDecoder>();
    std::shared_ptr<VlmDecoderDevice> device;
    std::unique_ptr<VlmDecoderPageController> page;

    StoredPage(AppContext &context, const DeviceItem &record)
        : device(std::make_shared<Vlm4417Device>(context))
    {
        device->item = record;
        VlmDecoderPageController::Hooks hooks;
        hooks.toast = [](const QString &, std::optional<bool>) {};
        hooks.confirmDiscard = [](QString) -> QCoro::Task<bool> { co_return true; };
        hooks.restartPolling = [](int) {};
        page = std::make_unique<VlmDecoderPageController>(
            device, decoder, VlmLayoutPresetStore(VlmLayoutPresetStore::deviceStoreWriter(context.devices())),
            std::move(hooks));
        waitTask(page->start());
    }
    const VlmSourceDraft *source(const QString &alias) const
    {
        for (const VlmSourceDraft &s : page->sources())
            if (s.alias == alias)
                return &s;
        return nullptr;
    }
};

// A record's data whose stored page state holds these sources (id, alias),
// each at rtsp://cam/ and its id (with no id, as older versions stored
// them: at rtsp://cam/ and its alias in lower case), window 0 selected.
QString storedState(const QList<std::pair<QString, QString>> &sources)
{
    Json list = Json::array();
    for (const auto &[id, alias] : sources) {
        if (id.isEmpty())
            list.push_back(Json{{"uri", QStringLiteral("rtsp://cam/") + alias.toLower()}, {"alias", alias}});
        else
            list.push_back(Json{{"id", id}, {"uri", QStringLiteral("rtsp://cam/") + id}, {"alias", alias}});
    }
    const Json data{{"vlmPollMode", "off"},
                    {"vlmCurrentState", Json{{"playlist", Json::array()}, {"sources", list}, {"selectedWindow", 0}}}};
    return toJsonText(data);
}

QStringList aliasesOf(const QList<VlmSourceDraft> &sources)
{
    QStringList aliases;
    for (const VlmSourceDraft &source : sources)
        aliases << source.alias;
    return aliases;
}

// The aliases of the sources the listed record's page state holds.
QStringList storedAliases(const DeviceData &devices)
{
    if (devices.allDevices.isEmpty())
        return {};
    const std::optional<VlmDecoderCurrentState> state = VlmLayoutPresetStore::loadCurrentState(devices.allDevices.first());
    return state ? aliasesOf(state->sources) : QStringList{};
}

VlmLayoutPreset builtIn(const QString &id)
{
    for (const VlmLayoutPreset &preset : VlmDecoderLayouts::builtInPresets())
        if (preset.id == id)
            return preset;
    return {};
}

} // namespace

class TestVlmPageState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingByPollMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("period");
        QTest::newRow("off reads nothing") << int(VlmPollMode::off) << 0 << 0;
        QTest::newRow("load reads once") << int(VlmPollMode::load) << 1 << 0;
        QTest::newRow("steady polls every 10 s") << int(VlmPollMode::steady) << 1 << 10;
        QTest::newRow("full polls every 5 s") << int(VlmPollMode::full) << 1 << 5;
    }
    void openingByPollMode()
    {
        QFETCH(int, mode);
        QFETCH(int, reads);
        QFETCH(int, period);
        Harness h{VlmPollMode(mode)};
        waitTask(h.page->start());
        QCOMPARE(h.reads(), reads);
        QCOMPARE(h.pollPeriods.last(), period);
        QCOMPARE(h.page->status().has_value(), reads > 0);
        QCOMPARE(h.page->favoriteIds(), (QStringList{"builtin_1x1", "builtin_2x2"}));
        if (reads)
            QCOMPARE(h.page->statusLine(), QStringLiteral("K7 · fw 2.1 · vo hdmi · 1×1 · wnd 1"));
        h.page->close();
        QCOMPARE(h.pollPeriods.last(), 0);
    }

    // Requests made while a read runs fold into one further read, forced
    // when any of them was.
    void requestsDuringARead_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::newRow("two poll ticks") << false << false;
        QTest::newRow("a tick and a forced read") << false << true;
        QTest::newRow("a forced read and a tick") << true << false;
    }
    void requestsDuringARead()
    {
        QFETCH(bool, first);
        QFETCH(bool, second);
        Harness h;
        waitTask(h.page->start());
        h.decoder->hold = true;
        QCoro::Task<> running = h.page->refreshFromDevice(false);
        QVERIFY(h.page->refreshing());
        waitTask(h.page->refreshFromDevice(first));
        waitTask(h.page->refreshFromDevice(second));
        QVERIFY(h.page->refreshQueued());
        QCOMPARE(h.page->queuedForcePlaylist(), first || second);
        h.decoder->hold = false;
        h.decoder->release();
        waitTask(std::move(running));
        QCOMPARE(h.reads(), 2);
        QVERIFY(!h.page->refreshing() && !h.page->refreshQueued());
    }

    // During a write a poll tick is skipped and never runs later, while a
    // forced read waits for the write and runs once after it.
    void readsDuringAWrite()
    {
        Harness h(VlmPollMode::load);
        waitTask(h.page->start());
        QCOMPARE(h.reads(), 1);
        h.page->stagePreset(builtIn(QStringLiteral("builtin_2x2")));
        h.decoder->hold = true;
        QCoro::Task<> applying = h.page->applyDesired();
        waitTask(h.page->pollTick());
        waitTask(h.page->refreshFromDevice(false));
        QVERIFY(!h.page->refreshQueued());
        waitTask(h.page->refreshFromDevice(true));
        QVERIFY(h.page->refreshQueued() && h.page->queuedForcePlaylist());
        h.decoder->hold = false;
        h.decoder->release();
        waitTask(std::move(applying));
        QCOMPARE(h.reads(), 2);
        QVERIFY(!h.page->refreshQueued());
        QCOMPARE(h.page->appliedPreset()->id, QStringLiteral("builtin_2x2"));
    }

    void applyFollowUpByPollMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("readsAfter");
        QTest::addColumn<QString>("message");
        QTest::newRow("off keeps the optimistic state") << int(VlmPollMode::off) << false << 0 << "Applied “2×2”";
        QTest::newRow("load reads nothing more") << int(VlmPollMode::load) << false << 0 << "Applied “2×2”";
        QTest::newRow("confirm reads once") << int(VlmPollMode::confirm) << false << 1 << "Applied “2×2”";
        QTest::newRow("full reads once") << int(VlmPollMode::full) << false << 1 << "Applied “2×2”";
        QTest::newRow("off, refused, reads the device") << int(VlmPollMode::off) << true << 1
                                                        << "set_vopos failed: HTTP 500";
    }
    void applyFollowUpByPollMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, refused);
        QFETCH(int, readsAfter);
        QFETCH(QString, message);
        Harness h{VlmPollMode(mode)};
        waitTask(h.page->start());
        const int readsBefore = h.reads();
        h.decoder->refuseWrites = refused;
        h.page->stagePreset(builtIn(QStringLiteral("builtin_2x2")));
        h.page->selectWindow(1);
        h.page->stageSource(VlmSourceDraft{QStringLiteral("x"), QStringLiteral(" rtsp://cam/c "), {}, true});
        QCOMPARE(h.page->pendingChangeCount(), 2);
        QCOMPARE(h.page->desiredUris().at(1), QStringLiteral("rtsp://cam/c"));

        h.decoder->hold = true;
        QCoro::Task<> applying = h.page->applyDesired();
        // Optimistic at once; the frame's poll is held while the write runs.
        QVERIFY(h.device->pollingHeld());
        QVERIFY(h.page->syncing());
        QCOMPARE(h.page->appliedPreset()->id, QStringLiteral("builtin_2x2"));
        waitTask(h.page->applyDesired());   // a second tap while writing sends nothing
        h.decoder->hold = false;
        h.decoder->release();
        waitTask(std::move(applying));

        QCOMPARE(h.decoder->count(QStringLiteral("applyLayout")), 1);
        QCOMPARE(h.reads() - readsBefore, readsAfter);
        QVERIFY(h.messages.contains(message));
        QVERIFY(!h.device->pollingHeld());
        QCOMPARE(h.page->pendingChangeCount(), 0);
        // After a refusal the device's own layout shows, nothing pending.
        QCOMPARE(h.page->appliedPreset()->id, refused ? QStringLiteral("builtin_1x1") : QStringLiteral("builtin_2x2"));
        QCOMPARE(h.page->liveUris().at(1), refused ? QStringLiteral("rtsp://cam/b") : QStringLiteral("rtsp://cam/c"));
    }

    void stagedEditsAgainstReads_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("a poll tick keeps the staged and live copies") << false;
        QTest::newRow("a forced read takes the device playlist") << true;
    }
    void stagedEditsAgainstReads()
    {
        QFETCH(bool, forced);
        Harness h(VlmPollMode::load);
        waitTask(h.page->start());
        h.page->stageSource(VlmSourceDraft{QStringLiteral("x"), QStringLiteral("rtsp://cam/z"), {}, true});
        h.decoder->playlist.uris[0].uri = QStringLiteral("rtsp://cam/new");
        h.decoder->status.version = QStringLiteral("2.2");
        waitTask(forced ? h.page->refreshFromDevice(true) : h.page->pollTick());
        QVERIFY(h.page->statusLine().contains(QStringLiteral("fw 2.2")));
        QCOMPARE(h.page->liveUris().at(0), forced ? QStringLiteral("rtsp://cam/new") : QStringLiteral("rtsp://cam/a"));
        QCOMPARE(h.page->desiredUris().at(0), QStringLiteral("rtsp://cam/z"));
        QVERIFY(h.page->dirty());
        bool merged = false;
        for (const VlmSourceDraft &source : h.page->sources())
            merged = merged || source.uri == QStringLiteral("rtsp://cam/new");
        QCOMPARE(merged, forced);
    }

    void hydrationAndCapture()
    {
        const QString stored = QStringLiteral(
            "{\"vlmCurrentState\":{\"playlist\":[\"rtsp://cam/a\"],"
            "\"desiredPlaylist\":[\"rtsp://cam/q\"],"
            "\"sources\":[{\"id\":\"s3\",\"uri\":\" rtsp://cam/a \"},{\"id\":\"s_1f\",\"uri\":\"rtsp://cam/r\"},"
            "{\"id\":\"s9x\",\"uri\":\"  \"}]}}");
        Harness h(VlmPollMode::off, stored);
        waitTask(h.page->start());
        QCOMPARE(h.reads(), 0);
        QCOMPARE(h.page->desiredUris().at(0), QStringLiteral("rtsp://cam/q"));
        QVERIFY(h.page->statusLine().startsWith(QStringLiteral("Last known · ")));
        QStringList ids;
        for (const VlmSourceDraft &source : h.page->sources())
            ids << source.id + u'=' + source.uri;
        // The staged URI no source had joins with an id made from its address.
        QCOMPARE(ids, (QStringList{"s3=rtsp://cam/a", "s_1f=rtsp://cam/r",
                                   VlmSourceDraft::stableId(QStringLiteral("rtsp://cam/q")) + QStringLiteral("=rtsp://cam/q")}));

        h.page->addSource(QStringLiteral("Lobby"), QStringLiteral("rtsp://cam/r"));
        const auto state = h.page->captureCurrentState();
        QVERIFY(state);
        QCOMPARE(state->sources.size(), 3);   // the duplicate URI is left out
        QVERIFY(state->desiredPlaylist);
        QCOMPARE(state->desiredPlaylist->at(0).uri, QStringLiteral("rtsp://cam/q"));
    }

    void streamPasswordsStayOutOfTheRecord();

    // The same decoder's page in two windows, or a peer's sync beside one
    // (each write landing before the list reloads): each page stores only
    // what its user changed, one source at a time, so both changes stay, or
    // the later one where both changed the same source; the page that saved
    // last shows the library as stored.
    void twoWritersOfOneDecodersState_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<int>("selectedWindow");
        QTest::addColumn<QString>("doorId"); // empty: stored without one
        QTest::newRow("a source added, a window selected")
            << "add Lectern" << "select" << QStringList{"Cam", "Door", "Lectern"} << 1 << "door";
        QTest::newRow("a source added in each window")
            << "add Lectern" << "add Podium" << QStringList{"Cam", "Door", "Lectern", "Podium"} << 0 << "door";
        QTest::newRow("a source removed, another renamed")
            << "remove Cam" << "rename Door Side" << QStringList{"Side"} << 0 << "door";
        QTest::newRow("one source renamed in both, the later stays")
            << "rename Door Hall" << "rename Door Side" << QStringList{"Cam", "Side"} << 0 << "door";
        QTest::newRow("a peer's sync adds a source, a window selected")
            << "peer adds Stage" << "select" << QStringList{"Cam", "Door", "Stage"} << 1 << "door";
        QTest::newRow("a source stored without an id removed, a window selected")
            << "remove Door" << "select" << QStringList{"Cam"} << 1 << "";
        QTest::newRow("a source stored without an id renamed, another added")
            << "rename Door Side" << "add Podium" << QStringList{"Cam", "Side", "Podium"} << 0 << "";
    }
    void twoWritersOfOneDecodersState()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, sources);
        QFETCH(int, selectedWindow);
        QFETCH(QString, doorId);
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        const QString stored = storedState({{"cam", "Cam"}, {doorId, "Door"}});
        DeviceItem record;
        record.id = -1;
        record.tag = QStringLiteral("Decoder");
        record.ipaddr = QStringLiteral("127.0.0.61");
        record.modelid = 10019;
        record.kvId = QStringLiteral("-19");
        record.kvIdAlt = QString();
        record.displayName = QString();
        record.modenamelist = QString();
        record.portnamelist = QString();
        record.savemodelist = QString();
        record.data = stored;
        record.layoutData = QString();
        record.listorder = 0;
        QVERIFY(waitTask(devices.insertDevice(record)));
        StoredPage one(sandbox.context(), devices.allDevices.first());
        StoredPage two(sandbox.context(), devices.allDevices.first());

        const auto run = [&](StoredPage &window, const QString &step) {
            const QString name = step.section(u' ', 1, 1);
            if (step.startsWith(QLatin1String("add ")))
                window.page->addSource(name, QStringLiteral("rtsp://cam/") + name.toLower());
            else if (step.startsWith(QLatin1String("remove ")))
                window.page->removeSource(QString(window.source(name)->id));
            else if (step.startsWith(QLatin1String("rename "))) {
                const VlmSourceDraft source = *window.source(name);
                window.page->editSource(source, step.section(u' ', 2, 2), source.uri);
            }
            else if (step == QLatin1String("select")) {
                window.page->selectWindow(1);
                window.page->close();
            } else {
                // Written as the sync writes, its reload still to come.
                DeviceItem peer = devices.allDevices.first();
                Json data = jsonDecode(peer.data.get());
                data["vlmCurrentState"]["sources"].push_back(
                    Json{{"id", "stage"}, {"uri", "rtsp://cam/stage"}, {"alias", step.section(u' ', 2, 2)}, {"visible", true}});
                peer.data = toJsonText(data);
                QList<DeviceItem> records{peer};
                devices.storeRecords(records);
            }
        };
        run(one, first);
        run(two, second);

        QTRY_COMPARE(storedAliases(devices), sources);
        QCOMPARE(VlmLayoutPresetStore::loadCurrentState(devices.allDevices.first())->selectedWindow,
                 std::optional<int>(selectedWindow));
        if (two.page->isOpen())
            QTRY_COMPARE(aliasesOf(two.page->sources()), sources);
    }

    // A page saves a change and then puts the first value back, while the
    // other window adds a source between: the other window's source stays.
    void aRoundTripKeepsTheOtherWindowsSource()
    {
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        DeviceItem record;
        record.id = -1;
        record.tag = QStringLiteral("Decoder");
        record.ipaddr = QStringLiteral("127.0.0.61");
        record.modelid = 10019;
        record.kvId = QStringLiteral("-19");
        record.kvIdAlt = QString();
        record.displayName = QString();
        record.modenamelist = QString();
        record.portnamelist = QString();
        record.savemodelist = QString();
        record.data = storedState({{"cam", "Cam"}});
        record.layoutData = QString();
        record.listorder = 0;
        QVERIFY(waitTask(devices.insertDevice(record)));
        StoredPage one(sandbox.context(), devices.allDevices.first());
        StoredPage two(sandbox.context(), devices.allDevices.first());

        one.page->selectWindow(1);
        one.page->addSource(QStringLiteral("Lectern"), QStringLiteral("rtsp://cam/lectern"));
        two.page->addSource(QStringLiteral("Podium"), QStringLiteral("rtsp://cam/podium"));
        one.page->selectWindow(0);
        one.page->removeSource(QString(one.source(QStringLiteral("Lectern"))->id));

        // The page's second save waits for its first one's reload.
        QTRY_COMPARE(storedAliases(devices), (QStringList{"Cam", "Podium"}));
        QCOMPARE(VlmLayoutPresetStore::loadCurrentState(devices.allDevices.first())->selectedWindow, std::optional<int>(0));
        QTRY_COMPARE(aliasesOf(one.page->sources()), (QStringList{"Cam", "Podium"}));
    }

    void sourcesAndSamples()
    {
        Harness h;
        waitTask(h.page->start());
        QVERIFY(!h.page->captureCurrentState());
        h.page->addSource(QStringLiteral("Alias only"), QStringLiteral("   "));
        QVERIFY(h.page->sources().isEmpty());
        h.page->addSampleUris();
        h.page->addSampleUris();
        QCOMPARE(h.page->sources().size(), 4);
        // Nothing read yet: the stored state says it was made locally.
        QCOMPARE(h.page->captureCurrentState()->status.module, QStringLiteral("local"));
        QCOMPARE(h.messages.count(QStringLiteral("Sample URIs added to sources")), 2);
        const VlmSourceDraft first = h.page->sources().first();
        h.page->editSource(first, QStringLiteral("Door"), QStringLiteral("rtsp://cam/door"));
        QCOMPARE(h.page->sources().first().alias, QStringLiteral("Door"));
        QCOMPARE(h.page->sources().first().id, first.id);
        h.page->setSourceVisibility({{first.id, false}});
        QVERIFY(!h.page->sources().first().visible);
        h.page->removeSource(first.id);
        QCOMPARE(h.page->sources().size(), 3);
    }
};

// The record keeps stream addresses without their passwords; the secret
// store has them and the next page puts them back.
void TestVlmPageState::streamPasswordsStayOutOfTheRecord()
{
    test::MemorySecretStore secrets;
    QString data;
    {
        Harness h(VlmPollMode::off, QStringLiteral("{}"), &secrets);
        waitTask(h.page->start());
        h.page->addSource(QStringLiteral("Door"), QStringLiteral("rtsp://admin:pa%3Ass@cam/door"));
        QTRY_COMPARE(h.saves, 1);
        data = h.device->item.data.get();
    }
    QVERIFY(!data.contains(QStringLiteral("pa%3Ass")) && !data.contains(QStringLiteral("pa:ss")));
    QVERIFY(data.contains(QStringLiteral("rtsp://admin@cam/door")));
    QCOMPARE(secrets.secrets.size(), 1);
    Harness again(VlmPollMode::off, data, &secrets);
    waitTask(again.page->start());
    QCOMPARE(again.page->sources().first().uri, QStringLiteral("rtsp://admin:pa%3Ass@cam/door"));
}

QTEST_GUILESS_MAIN(TestVlmPageState)
#include "tst_vlm_page_state.moc"
