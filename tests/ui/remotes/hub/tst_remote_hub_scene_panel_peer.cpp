// The KV-751 card of the hub page against decoders on loopback UDP, one per
// member: layouts built from the hub library reach every selected decoder,
// the library is copied into the members, the installer's lock keeps a
// member out of a send and out of the copy, what the card enables for each
// selection, the template kept in the hub record, removal that asks first,
// stream passwords kept in the secret store, and pictures of the card.
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/framework/user_lock.h"
#include "core/devices/kv751/device.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/devices/kv751/zuze_packets.h"
#include "core/remotes/hub/hub_records.h"
#include "core/remote_hub/remote_hub.h"
#include "peers/kv751/fake_ip694_decoder.h"
#include "support/ui/device_page_fixture.h"
#include "ui/remotes/hub/hub_ip694_scene_panel.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/remotes/hub/hub_message_bar.h"
#include "ui/remotes/hub/main_page.h"

#include "support/remote_kind_ids.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace kelzo;
using kelzo::test::kLgKind;
using kelzo::test::kDecoderKind;
using namespace kelzo::hub;
using namespace kelzo::test;
using kelzo::kv751::Ip694ScenePersistence;
using kelzo::kv751::Ip694Source;

namespace {

const QString kStreamUrl = QStringLiteral("rtsp://admin:s3cret@10.0.0.50:554/live");

Ip694Source tx(int n)
{
    Ip694Source s;
    s.id = QStringLiteral("enc%1").arg(n);
    s.label = QStringLiteral("Camera %1").arg(n);
    s.encoderChannel = QStringLiteral("11-22-33-44-55-%1-00-01").arg(n, 2, 10, QChar(u'0'));
    s.encoderIp = QStringLiteral("10.0.0.%1").arg(10 + n);
    return s;
}

Ip694Source stream()
{
    Ip694Source s;
    s.id = QStringLiteral("lobbycam");
    s.label = QStringLiteral("Lobby camera");
    s.kind = kv751::Ip694SourceKind::stream;
    s.rtspUrl = kStreamUrl;
    return s;
}

// The hub's data with its members, library and template, written the way
// the record stored them (passwords in the clear, as before they moved).
QString hubDataWith(const QList<qint64> &members, const QList<Ip694Source> &sources, const QString &templateId)
{
    Json data = parseJson(hubData(members, std::nullopt).toUtf8());
    Json list = Json::array();
    for (const Ip694Source &source : sources)
        list.push_back(source.toJson());
    data["ip694Sources"] = list;
    if (!templateId.isEmpty())
        data["ip694LayoutTemplate"] = templateId.toStdString();
    return toJsonText(data);
}

Json lockOf(const QString &group, const QString &key)
{
    Json lock = Json::object();
    lock["installer"]["userLock"] = true;
    lock["installer"]["lockedFunctions"][group.toStdString()][key.toStdString()]["enabled"] = true;
    return lock;
}

// The window handle of every bind the decoder was sent, and the encoder
// channel bound into it.
QMap<qint64, QString> binds(const FakeIp694Decoder &decoder)
{
    QMap<qint64, QString> bound;
    for (const auto &command : decoder.commands) {
        if (command.port != 13000 || command.cmdId() != 56001)
            continue;
        for (const Json &channel : command.body.at("video channels"))
            for (const Json &window : channel.value("wnds", Json::array()))
                bound.insert(window.at("handle").get<qint64>(),
                             QString::fromStdString(channel.at("channel id").get<std::string>()));
    }
    return bound;
}

// The pane positions of every window the decoder was told to open.
QStringList openedPanes(const FakeIp694Decoder &decoder)
{
    QStringList panes;
    for (const auto &command : decoder.commands) {
        if (command.cmdId() != 56000)
            continue;
        for (const Json &channel : command.body.at("video channels"))
            for (const Json &window : channel.value("wnds", Json::array()))
                panes << QString::fromStdString(window.at("pos").get<std::string>());
    }
    return panes;
}

QDialog *openDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    return nullptr;
}

} // namespace

class TestRemoteHubScenePanelPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicePageFixture> m_fixture;

    AppContext &context() { return m_fixture->context(); }

    qint64 storeDecoder(const QString &tag, const QString &ip, const Json &lock = Json::object(), bool channel = true)
    {
        DeviceItem record = hubRecord(kDecoderKind, tag, ip, toJsonText(lock));
        if (channel)
            Ip694ScenePersistence::setDecoderChannel(
                record, QStringLiteral("aa-bb-cc-dd-ee-%1-00-00").arg(ip.section(u'.', 3).toInt() % 256, 2, 16, QChar(u'0')));
        return storeRecord(context(), record);
    }
    qint64 storeHub(const QList<qint64> &members, const QList<Ip694Source> &sources,
                    const QString &templateId = QString())
    {
        return storeRecord(context(), hubRecord(QStringLiteral("-13"), QStringLiteral("Wall hub"), QString(),
                                                hubDataWith(members, sources, templateId)));
    }
    MainPage *open(qint64 hubId)
    {
        return m_fixture->open<MainPage>(storedRecord(context(), hubId), QStringLiteral("/MainPageRemoteHub"));
    }
    static QString lastMessage(MainPage *page)
    {
        const QStringList pending = page->messageBar()->pending();
        return pending.isEmpty() ? page->messageBar()->current() : pending.last();
    }
    // The record's data as the store keeps it; empty while the store reloads its list.
    QString storedData(qint64 id)
    {
        const auto found = RemoteHubStore::findById(id, context().devices().allDevices);
        return found && found->data.isSet() ? found->data.get() : QString();
    }
    DeviceItem storedOrEmpty(qint64 id)
    {
        const auto found = RemoteHubStore::findById(id, context().devices().allDevices);
        return found ? *found : DeviceItem();
    }
    QByteArray secret(qint64 recordId, const QString &sourceId)
    {
        const SecretStore::ReadResult read =
            waitTask(context().secrets().readSecret(kv751::Ip694SourceSecrets::secretName(recordId, sourceId)));
        return read.secret;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<DevicePageFixture>();
        RemoteHub::of(context()).pool().setProbe([](DeviceItem, int) -> QCoro::Task<bool> { co_return true; });
    }
    void cleanup() { m_fixture.reset(); }

    // Each selected decoder gets panes 1–3 with sources 1–3 and pane 4
    // empty; a member whose lock forbids applying gets nothing and is counted.
    void applyLayoutReachesEveryDecoder_data()
    {
        QTest::addColumn<bool>("lockSecond");
        QTest::addColumn<QString>("message");
        QTest::newRow("two decoders") << false << "Apply scene: ok on 2";
        QTest::newRow("second locked") << true << "Apply scene: ok on 1, 1 skipped (locked)";
    }
    void applyLayoutReachesEveryDecoder()
    {
        QFETCH(bool, lockSecond);
        QFETCH(QString, message);
        FakeIp694Decoder first;
        FakeIp694Decoder second;
        if (!first.listen() || !second.listen())
            QSKIP("no loopback address of 127.0.0.0/8 could be bound");
        const qint64 a = storeDecoder(QStringLiteral("Wall A"), first.address());
        const qint64 b = storeDecoder(QStringLiteral("Wall B"), second.address(),
                                      lockSecond ? lockOf(QStringLiteral("operations"), QStringLiteral("applyLayout"))
                                                 : Json::object());
        const qint64 tv = storeRecord(context(), hubRecord(kLgKind, QStringLiteral("Lounge"), QStringLiteral("127.0.96.9")));
        MainPage *page = open(storeHub({a, b, tv}, {tx(1), tx(2), tx(3)}));
        QVERIFY(page);
        HubIp694ScenePanel *panel = page->ip694Panel();
        QCOMPARE(panel->templateId(), QStringLiteral("grid_2x2"));
        QCOMPARE(panel->countLabel()->text(), QStringLiteral("2 selected · copy sources here before applying layouts"));
        QTRY_VERIFY(panel->applyButton()->isEnabled());

        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(lastMessage(page) == message, 20000);
        QTRY_VERIFY(!page->busy() && !panel->busy());

        QMap<qint64, QString> panes123;
        for (int pane = 1; pane <= 3; ++pane)
            panes123.insert(kv751::Ip694ZuzePackets::handleOf(pane), tx(pane).encoderChannel);
        QCOMPARE(binds(first), panes123);
        const QMap<qint64, QString> none;
        QCOMPARE(binds(second), lockSecond ? none : panes123);
        QCOMPARE(second.commands.isEmpty(), lockSecond);
        const kv751::DesiredScene scene = Ip694ScenePersistence::desiredOf(storedRecord(context(), a));
        QCOMPARE(scene.templateId, QStringLiteral("grid_2x2"));
        for (int pane = 1; pane <= 3; ++pane)
            QCOMPARE(scene.slotMap.value(pane), std::optional<QString>(tx(pane).id));
        QCOMPARE(scene.slotMap.value(4), std::nullopt);
    }

    // The hub's fullscreen apply waits its turn behind another operation
    // on the member while the member's own page picks a freeform 3×3 scene:
    // the apply takes the member's record as stored when its turn comes and
    // sends the one full pane it chose, never a blend of the two scenes.
    void applyTakesTheMembersRecordAsStored()
    {
        FakeIp694Decoder decoder;
        if (!decoder.listen())
            QSKIP("no loopback address of 127.0.0.0/8 could be bound");
        const qint64 a = storeDecoder(QStringLiteral("Wall A"), decoder.address());
        const FamilyDescriptor *family = familyOf(kDecoderKind);
        QVERIFY(family && family->factory);
        const DeviceObjectPtr object = family->factory(context());
        auto *member = qobject_cast<kv751::Device *>(object.get());
        QVERIFY(member);
        QCOMPARE(waitTask(member->login(storedRecord(context(), a))), ConnResult::success);
        waitTask(member->setDesiredFromPreset(kv751::Ip694ScenePreset::defaultPresets().at(1)));
        MainPage *page = open(storeHub({a}, {tx(1), tx(2)}));
        QVERIFY(page);
        HubIp694ScenePanel *panel = page->ip694Panel();
        QTRY_VERIFY(panel->fullscreenButton()->isEnabled());

        std::optional<KeyedTurns::Turn> busy;
        busy.emplace(waitTask(kv751::endpoints(context()).decoderTurns.acquire(quint64(a))));
        QTest::mouseClick(panel->fullscreenButton(), Qt::LeftButton);
        QTRY_VERIFY(page->busy());
        kv751::Ip694ScenePreset nine = kv751::Ip694ScenePreset::fromCatalog(
            QStringLiteral("mine"), QStringLiteral("Nine"), kv751::Ip694LayoutCatalog::grid3x3());
        nine.starterTemplateId.reset();
        waitTask(member->setDesiredFromPreset(nine));
        QVERIFY(Ip694ScenePersistence::desiredOf(storedRecord(context(), a)).cells.has_value());
        busy.reset();

        QTRY_VERIFY_WITH_TIMEOUT(lastMessage(page) == QStringLiteral("Apply scene: ok on 1"), 20000);
        QTRY_VERIFY(!page->busy() && !panel->busy());
        QCOMPARE(openedPanes(decoder), QStringList{QStringLiteral("0|0|1920|1080")});
        const kv751::DesiredScene scene = Ip694ScenePersistence::desiredOf(storedRecord(context(), a));
        QCOMPARE(scene.templateId, QStringLiteral("full"));
        QVERIFY(!scene.cells || scene.cells->isEmpty());
    }

    // Copying merges the library into each unlocked decoder; a stream's
    // password goes to the secret store, never into a record.
    void copySourcesToSelection_data()
    {
        QTest::addColumn<bool>("lockSecond");
        QTest::addColumn<QString>("message");
        QTest::newRow("two decoders") << false << "Copied 5 source(s) to 2 device(s)";
        QTest::newRow("second locked") << true << "Copied 5 source(s) to 1 device(s), 1 skipped (locked)";
    }
    void copySourcesToSelection()
    {
        QFETCH(bool, lockSecond);
        QFETCH(QString, message);
        const qint64 a = storeDecoder(QStringLiteral("Wall A"), QStringLiteral("127.0.96.1"));
        const qint64 b = storeDecoder(QStringLiteral("Wall B"), QStringLiteral("127.0.96.2"),
                                      lockSecond ? lockOf(QStringLiteral("setup"), QStringLiteral("editSources"))
                                                 : Json::object());
        const qint64 hubId = storeHub({a, b}, {tx(1), tx(2), tx(3), tx(4), stream()});
        MainPage *page = open(hubId);
        QVERIFY(page);
        HubIp694ScenePanel *panel = page->ip694Panel();

        // The password the older record held in the clear moves out on opening.
        QTRY_VERIFY(storedData(hubId).contains(QStringLiteral("ip694Sources"))
                    && !storedData(hubId).contains(QStringLiteral("s3cret")));
        QCOMPARE(secret(hubId, stream().id), QByteArray("s3cret"));
        QCOMPARE(panel->sources().size(), 5);
        QCOMPARE(panel->sources().last().rtspUrl, kStreamUrl);

        QTRY_VERIFY(panel->copyButton()->isEnabled());
        QTest::mouseClick(panel->copyButton(), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(page), message);
        QTRY_VERIFY(!panel->busy());

        const DeviceItem first = storedRecord(context(), a);
        DeviceItem copy = first;
        QCOMPARE(Ip694ScenePersistence::sourcesOf(copy).size(), 5);
        QVERIFY(!first.data.get().contains(QStringLiteral("s3cret")));
        QCOMPARE(secret(a, stream().id), QByteArray("s3cret"));
        DeviceItem second = storedRecord(context(), b);
        QCOMPARE(Ip694ScenePersistence::sourcesOf(second).size(), lockSecond ? 0 : 5);
        QCOMPARE(secret(b, stream().id), lockSecond ? QByteArray() : QByteArray("s3cret"));
    }

    // What the card enables: rows are selection (0 TVs only, 1 decoders) and
    // library size.
    void controlsFollowSelectionAndLibrary_data()
    {
        QTest::addColumn<bool>("decoders");
        QTest::addColumn<int>("sources");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QList<bool>>("enabled"); // edit, copy, apply, fullscreen, layout only, clear, set output
        QTest::newRow("only TVs") << false << 2 << "0 selected · copy sources here before applying layouts"
                                  << QList<bool>{true, false, false, false, false, false, false};
        QTest::newRow("decoders, empty library") << true << 0 << "2 selected · copy sources here before applying layouts"
                                                 << QList<bool>{true, false, false, false, true, true, true};
        QTest::newRow("decoders, two sources") << true << 2 << "2 selected · copy sources here before applying layouts"
                                               << QList<bool>{true, true, true, true, true, true, true};
    }
    void controlsFollowSelectionAndLibrary()
    {
        QFETCH(bool, decoders);
        QFETCH(int, sources);
        QFETCH(QString, count);
        QFETCH(QList<bool>, enabled);
        const qint64 a = storeDecoder(QStringLiteral("Wall A"), QStringLiteral("127.0.96.1"));
        const qint64 b = storeDecoder(QStringLiteral("Wall B"), QStringLiteral("127.0.96.2"), Json::object(), false);
        const qint64 tv = storeRecord(context(), hubRecord(kLgKind, QStringLiteral("Lounge"), QStringLiteral("127.0.96.9")));
        QList<Ip694Source> library;
        for (int n = 1; n <= sources; ++n)
            library << tx(n);
        MainPage *page = open(storeHub({a, b, tv}, library));
        QVERIFY(page);
        if (!decoders) {
            QTest::mouseClick(page->rail()->row(a), Qt::LeftButton);
            QTest::mouseClick(page->rail()->row(b), Qt::LeftButton);
        }
        HubIp694ScenePanel *panel = page->ip694Panel();
        QTRY_COMPARE(panel->countLabel()->text(), count);
        // The decoder without a channel or MAC is named in the red line.
        QCOMPARE(panel->missingLabel() ? panel->missingLabel()->text() : QString(),
                 decoders ? QStringLiteral("1 missing decoder channel — Find units or open the pad") : QString());
        QCOMPARE(panel->editButton()->text(), sources ? QStringLiteral("Edit sources") : QStringLiteral("Add sources"));
        const QList<QWidget *> controls{panel->editButton(),       panel->copyButton(),   panel->applyButton(),
                                        panel->fullscreenButton(), panel->layoutOnlyButton(), panel->clearButton(),
                                        panel->setOutputButton()};
        QList<bool> shown;
        for (QWidget *control : controls)
            shown << control->isEnabled();
        QCOMPARE(shown, enabled);
        QCOMPARE(panel->templateBox()->isEnabled(), decoders);
        QCOMPARE(panel->canvasChips().first()->isEnabled(), decoders);
    }

    // The template is stored at once and read again by a new page; the
    // chosen display output is not. An unknown stored template reads as 2×2.
    void templateSurvivesReopening()
    {
        const qint64 a = storeDecoder(QStringLiteral("Wall A"), QStringLiteral("127.0.96.1"));
        const qint64 hubId = storeHub({a}, {tx(1)}, QStringLiteral("no_such_template"));
        MainPage *page = open(hubId);
        QVERIFY(page);
        HubIp694ScenePanel *panel = page->ip694Panel();
        QCOMPARE(panel->templateId(), QStringLiteral("grid_2x2"));
        QTRY_VERIFY(panel->templateBox()->isEnabled());
        QComboBox *box = panel->templateBox();
        const int full = box->findData(QStringLiteral("full"));
        QVERIFY(full >= 0);
        box->setCurrentIndex(full);
        emit box->activated(full);
        QTRY_COMPARE(RemoteHubStore::ip694LayoutTemplateOf(storedOrEmpty(hubId)), QStringLiteral("full"));
        QTRY_COMPARE(panel->templateBox()->currentData().toString(), QStringLiteral("full"));
        panel->canvasChips().last()->click();
        QVERIFY(panel->chosenCanvas() != kv751::Ip694Canvas::p1080);

        QPointer<MainPage> guard(page);
        QVERIFY(m_fixture->navigator()->maybePop());
        QTRY_VERIFY(!guard);
        page = open(hubId);
        QVERIFY(page);
        QCOMPARE(page->ip694Panel()->templateId(), QStringLiteral("full"));
        QCOMPARE(page->ip694Panel()->templateBox()->currentData().toString(), QStringLiteral("full"));
        QCOMPARE(page->ip694Panel()->chosenCanvas(), kv751::Ip694Canvas::p1080);
    }

    void removingASourceAsksFirst()
    {
        const qint64 a = storeDecoder(QStringLiteral("Wall A"), QStringLiteral("127.0.96.1"));
        const qint64 hubId = storeHub({a}, {tx(1), tx(2)});
        MainPage *page = open(hubId);
        QVERIFY(page);
        HubIp694ScenePanel *panel = page->ip694Panel();
        QCOMPARE(panel->removeButtons().size(), 2);

        for (const bool confirm : {false, true}) {
            panel->removeButtons().first()->click();
            QDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = openDialog(QStringLiteral("removeSourceDialog"))));
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                     QStringLiteral("Remove \u201cCamera 1\u201d from the hub library?"));
            dialog->findChild<QPushButton *>(confirm ? QStringLiteral("okButton") : QStringLiteral("cancelButton"))
                ->click();
            QTRY_VERIFY(!openDialog(QStringLiteral("removeSourceDialog")));
        }
        QTRY_COMPARE(panel->sources().size(), 1);
        QCOMPARE(panel->sources().first().id, tx(2).id);
        DeviceItem stored;
        QTRY_COMPARE((stored = storedOrEmpty(hubId), RemoteHubStore::ip694SourcesOf(stored).size()), 1);
    }

    // The card changes the hub library one source at a time on the hub as
    // stored: a peer's sync that changed the library meanwhile (its reload
    // still to come) keeps its change, the card then shows the library as
    // stored, and no stream password goes into the record.
    void libraryEditKeepsAPeersSources_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("templateId");
        QTest::newRow("a peer adds a source, the card removes one")
            << "add" << "remove" << QStringList{"Camera 2", "Lobby camera", "Camera 3"} << "grid_2x2";
        QTest::newRow("a peer renames a source, the card removes another")
            << "rename" << "remove" << QStringList{"Peer cam", "Lobby camera"} << "grid_2x2";
        QTest::newRow("a peer removes a source, the card removes another")
            << "remove" << "remove" << QStringList{"Lobby camera"} << "grid_2x2";
        QTest::newRow("a peer adds a source, the card picks a template")
            << "add" << "template" << QStringList{"Camera 1", "Camera 2", "Lobby camera", "Camera 3"} << "full";
    }
    void libraryEditKeepsAPeersSources()
    {
        QFETCH(QString, peer);
        QFETCH(QString, edit);
        QFETCH(QStringList, labels);
        QFETCH(QString, templateId);
        const qint64 a = storeDecoder(QStringLiteral("Wall A"), QStringLiteral("127.0.96.1"));
        const qint64 hubId = storeHub({a}, {tx(1), tx(2), stream()});
        MainPage *page = open(hubId);
        QVERIFY(page);
        HubIp694ScenePanel *panel = page->ip694Panel();
        QTRY_VERIFY(storedData(hubId).contains(QStringLiteral("ip694Sources"))
                    && !storedData(hubId).contains(QStringLiteral("s3cret")));
        QTRY_COMPARE(panel->sources().last().rtspUrl, kStreamUrl);

        // The peer's sync, written as the sync writes.
        DeviceItem stored = storedOrEmpty(hubId);
        QList<Ip694Source> library = RemoteHubStore::ip694SourcesOf(stored);
        if (peer == QLatin1String("add"))
            library << tx(3);
        else if (peer == QLatin1String("rename"))
            library[1].label = QStringLiteral("Peer cam");
        else
            library.removeAt(1);
        RemoteHubStore::writeIp694Sources(stored, library);
        QList<DeviceItem> records{stored};
        context().devices().storeRecords(records);

        if (edit == QLatin1String("remove")) {
            panel->removeButtons().first()->click();
            QDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = openDialog(QStringLiteral("removeSourceDialog"))));
            dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        } else {
            QTRY_VERIFY(panel->templateBox()->isEnabled());
            QComboBox *box = panel->templateBox();
            const int full = box->findData(QStringLiteral("full"));
            box->setCurrentIndex(full);
            emit box->activated(full);
        }
        const auto labelsOf = [](const QList<Ip694Source> &sources) {
            QStringList out;
            for (const Ip694Source &source : sources)
                out << source.label;
            return out;
        };
        DeviceItem now;
        QTRY_COMPARE((now = storedOrEmpty(hubId), labelsOf(RemoteHubStore::ip694SourcesOf(now))), labels);
        QTRY_COMPARE(RemoteHubStore::ip694LayoutTemplateOf(storedOrEmpty(hubId)), templateId);
        QVERIFY(!storedData(hubId).contains(QStringLiteral("s3cret")));
        QTRY_VERIFY(!panel->busy());
        QTRY_COMPARE(labelsOf(panel->sources()), labels);
        for (const Ip694Source &source : panel->sources())
            if (source.id == stream().id)
                QCOMPARE(source.rtspUrl, kStreamUrl);
    }

    void pictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void pictures()
    {
        QFETCH(QSize, size);
        m_fixture->resize(size);
        const qint64 a = storeDecoder(QStringLiteral("Wall A"), QStringLiteral("127.0.96.1"));
        const qint64 b = storeDecoder(QStringLiteral("Wall B"), QStringLiteral("127.0.96.2"), Json::object(), false);
        const qint64 tv = storeRecord(context(), hubRecord(kLgKind, QStringLiteral("Lounge"), QStringLiteral("127.0.96.9")));
        MainPage *page = open(storeHub({a, b, tv}, {tx(1), tx(2), tx(3), stream()}));
        QVERIFY(page);
        HubIp694ScenePanel *panel = page->ip694Panel();
        QTRY_VERIFY(panel->applyButton()->isEnabled());
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("hubBoardScroll"));
        QVERIFY(scroll);
        scroll->ensureWidgetVisible(panel->applyButton());
        m_fixture->screenshot(QStringLiteral("remote_hub_scene_panel_%1x%2").arg(size.width()).arg(size.height()));
        saveScreenshot(panel, QStringLiteral("remote_hub_scene_panel_card_%1").arg(size.width()));
    }
};

QTEST_MAIN(TestRemoteHubScenePanelPeer)
#include "tst_remote_hub_scene_panel_peer.moc"
