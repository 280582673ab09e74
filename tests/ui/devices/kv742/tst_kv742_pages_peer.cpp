// The KV-742 page against the fake matrix and a command-line peer: its four
// tabs and the network-mode dialog at the smallest and a wide window, the
// lines its controls send over HTTP and over port 5000, the network mode kept
// in the record, the installer lock on every control and menu entry, and a
// page opened without a record.
#include "core/devices/framework/user_lock.h"
#include "core/devices/kv742/device.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "peers/sxmatrix/sx_records.h"
#include "peers/tcp_peer.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/drawn_text.h"
#include "ui/devices/framework/preset_choice_dialog.h"
#include "ui/devices/kv742/main_page.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace kelzo;
using namespace kelzo::kv742;
using kelzo::test::FakeSxMatrix;
using kelzo::test::TcpPeer;

namespace {

// Port kCliPort is fixed, so a peer that finds it taken moves to another loopback host instead of
// another port. On success the peer is already listening on the address returned; an empty string
// means that none of the hosts 2 to 249 could be used.
QString kv742FreeCliAddress(TcpPeer &peer)
{
    for (int host = 2; host < 250; ++host) {
        const QString address = QStringLiteral("127.0.75.%1").arg(host);
        if (peer.listenOn(QHostAddress(address), kCliPort))
            return address;
    }
    return QString();
}

// Searches below the tab now shown, so the tab must be selected first. Null when there is no tab
// or no such widget.
template <typename Widget>
Widget *kv742Find(MainPage *page, const QString &name)
{
    return page->currentTab() ? page->currentTab()->findChild<Widget *>(name) : nullptr;
}

// Waits up to three seconds for a visible dialog of that name and gives null if none comes. An
// empty name matches any dialog, which locks() uses to check that nothing opened.
QDialog *kv742Shown(MainPage *page, const QString &name)
{
    QDialog *shown = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QDialog *dialog : page->window()->findChildren<QDialog *>(name))
                if (dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        },
        3000);
    return shown;
}

// Builds the record data that locks one function: installer.lockedFunctions holds groups, a group
// holds function keys, and a key holds its name, its enabled flag and its group again as parent.
std::string kv742LockData(const std::string &group, const std::string &key)
{
    Json data = {{"installer", {{"userLock", true}, {"lockedFunctions", {{group, {{key, {{"name", key}, {"enabled", true}, {"parent", group}}}}}}}}}};
    return data.dump();
}

using Kv742Step = std::function<void(MainPage *)>;

} // namespace

// Lets a std::function be a column of test data. The macro has to stand at global scope, which is
// why it follows the unnamed namespace.
Q_DECLARE_METATYPE(Kv742Step)

class TestKv742PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeSxMatrix> m_fake;
    std::unique_ptr<TcpPeer> m_cli;
    // Both peers listen on this host, because the record names just one: the HTTP port is written
    // into the record, while the command port is the fixed kCliPort.
    QString m_host;

    // Needs startPeers() first, as the host and the HTTP port come from the running peers. The
    // data argument carries the installer's lock data; the default, an empty object, locks
    // nothing.
    DeviceItem record(const QString &data = QStringLiteral("{}"))
    {
        DeviceItem item = test::sxRecord(QStringLiteral("%1:%2").arg(m_host).arg(m_fake->peer().port()), QStringLiteral("742"));
        item.tag = QStringLiteral("Hall matrix");
        item.data = data;
        return item;
    }

    // The command-line peer comes first because it settles the host that the fake then shares,
    // with port 0 asking the system for a free HTTP port. False when no host was free or the fake
    // could not listen, so callers check it before going on.
    bool startPeers()
    {
        m_cli = std::make_unique<TcpPeer>(TcpPeer::Silent);
        m_host = kv742FreeCliAddress(*m_cli);
        m_fake = std::make_unique<FakeSxMatrix>(sxmatrix::SxFamily::kv742);
        m_fake->names[QStringLiteral("inputs")] = QStringList{"Camera", "Laptop", "Player", "Stage", "I5", "I6", "I7", "I8"};
        m_fake->names[QStringLiteral("outputs")] = QStringList{"Projector", "Lobby", "Bar", "O4", "O5", "O6", "O7", "O8"};
        // Each output starts on the input of the same number, so sending the third input to the
        // second output is a real change.
        m_fake->groups[QStringLiteral("source_mx")] = {0, 1, 2, 3, 4, 5, 6, 7};
        m_fake->groups[QStringLiteral("onoff_out")] = QList<int>(8, 1);
        m_fake->groups[QStringLiteral("onoff_in")] = QList<int>(8, 1);
        return !m_host.isEmpty() && m_fake->peer().listen(QHostAddress(m_host), 0);
    }

    // Gives the page only once a full read has brought the first input's name, so a caller need
    // not wait for the status itself; null when the page did not open or the read failed.
    MainPage *open(test::DevicePageFixture &env, const DeviceItem &item)
    {
        auto *page = env.open<MainPage>(item, QStringLiteral("/MainPageKV742"));
        if (!page)
            return nullptr;
        test::waitTask(page->device()->getAllSettings());
        return page->device()->status().inputs.value(0) == QLatin1String("Camera") ? page : nullptr;
    }

private Q_SLOTS:
    // QtTest runs this after each function and data row, and locks() calls it between its rounds.
    // Resetting an empty pointer does nothing, so it may run twice.
    void cleanup()
    {
        m_fake.reset();
        m_cli.reset();
    }

    // Names the matrix holds are drawn as they stand, never as rich text,
    // on every tab.
    void namesAreDrawnAsTheyStand()
    {
        QVERIFY(startPeers());
        test::DevicePageFixture env;
        MainPage *page = open(env, record());
        QVERIFY(page);
        m_fake->names[QStringLiteral("inputs")][0] = test::kNameWithScript;
        m_fake->names[QStringLiteral("outputs")][0] = test::kNameInBold;
        test::waitTask(page->device()->getAllSettings());
        QTRY_COMPARE(test::drawnOnEveryTab(page, {test::kNameWithScript, test::kNameInBold}, QStringLiteral("kv742_names_tab")),
                     QString());
    }

    void tabsAndDialog_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void tabsAndDialog()
    {
        QFETCH(QSize, size);
        QVERIFY(startPeers());
        test::DevicePageFixture env(size);
        MainPage *page = open(env, record());
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Video", "Audio", "Input", "CEC"}));
        QCOMPARE(page->menuLabels(), (QStringList{"Product Manual", "Input/Output Setup", "Preset Names", "Save Preset", "Load Preset",
                                                  "Clear Preset", "Network: HTTP", "Reboot"}));
        QVERIFY(page->menuButton()->isVisible());
        QCOMPARE(page->transportLabel()->text(), QStringLiteral("HTTP"));
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        const QStringList tabs{"video", "audio", "input", "cec"};
        for (int i = 0; i < tabs.size(); ++i) {
            page->selectTab(i);
            QTRY_VERIFY(page->currentTab() && page->currentTab()->isVisible());
            qInfo().noquote() << env.screenshot(QStringLiteral("kv742_") + tabs[i] + suffix);
        }
        // The entry is detached and not waited for, because the lines below work with its dialog
        // while it is still open.
        detachShown(page, page->runMenuEntry(QStringLiteral("Network: HTTP")), QStringLiteral("network"));
        QDialog *dialog = kv742Shown(page, QStringLiteral("networkModeDialog"));
        QVERIFY(dialog);
        qInfo().noquote() << env.screenshot(QStringLiteral("kv742_network_mode_page") + suffix)
                          << test::saveScreenshot(dialog, QStringLiteral("kv742_network_mode") + suffix);
        dialog->reject();
    }

    // Input 3 for output 2 goes to "video.set" over HTTP; after choosing the
    // command port the title says so at once, the same line goes there on its
    // own connection, and the choice is there again after reopening.
    void networkMode()
    {
        QVERIFY(startPeers());
        test::DevicePageFixture env;
        MainPage *page = open(env, record());
        QVERIFY(page);
        const qint64 id = page->device()->item.id.get();
        // Control names count outputs from 1 and the commands from 0, so videoInput2 is out1.
        auto *input = kv742Find<QComboBox>(page, QStringLiteral("videoInput2"));
        QVERIFY(input);
        // The signal is emitted without moving the drop-down, so the text "Player" checked below
        // comes from the page's own update.
        Q_EMIT input->activated(2);
        QTRY_COMPARE(m_fake->lines(), QStringList{"#video_d out1 source=2"});
        QCOMPARE(m_fake->commands.value(0).path, QStringLiteral("video.set"));
        // The device's port map counts from 1 and holds text: entry 2 of the list is source=2 in
        // the command and "3" here.
        QCOMPARE(page->device()->ports["outputs"]["2"]["in"], Json("3"));
        QCOMPARE(input->currentText(), QStringLiteral("Player"));

        detachShown(page, page->runMenuEntry(QStringLiteral("Network: HTTP")), QStringLiteral("network"));
        QDialog *dialog = kv742Shown(page, QStringLiteral("networkModeDialog"));
        QVERIFY(dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("tcpMode"))->click();
        QTRY_COMPARE(page->transportLabel()->text(), QStringLiteral("TCP:5000"));
        QTRY_COMPARE(env.message(), QStringLiteral("Commands via TCP:5000. Status poll stays HTTP."));
        QVERIFY(page->menuLabels().contains(QStringLiteral("Network: TCP:5000")));
        Q_EMIT input->activated(2);
        // On the command port a line ends with a carriage return.
        QTRY_COMPARE(m_cli->received(), QByteArray("#video_d out1 source=2\r"));
        QCOMPARE(m_cli->connections(), 1);
        // Still the one command from before the switch, so the second route did not go over HTTP
        // as well.
        QCOMPARE(m_fake->commands.size(), 1);

        // Leaving stops the poll and stores the record with the choice.
        std::shared_ptr<Device> device = std::dynamic_pointer_cast<Device>(page->deviceObject());
        // device is a shared pointer of the test's own, so the poll timer can still be looked at
        // once the page is gone.
        QVERIFY(device->time);
        env.navigator()->pop();
        QTRY_VERIFY(!device->time);
        QTRY_VERIFY(env.stored(id).savemodelist.get().contains(QStringLiteral("\"cliTransport\":\"tcp\"")));

        // Opened from the stored record, not from record(), which would have no saved choice in
        // it.
        MainPage *again = open(env, env.stored(id));
        QVERIFY(again);
        QCOMPARE(again->transportLabel()->text(), QStringLiteral("TCP:5000"));
        auto *hdmi = kv742Find<ToggleSwitch>(again, QStringLiteral("videoHdmi1"));
        QVERIFY(hdmi && hdmi->isChecked());
        hdmi->click();
        // received() keeps the bytes of earlier connections, so the first line is still in front.
        QTRY_COMPARE(m_cli->received(), QByteArray("#video_d out1 source=2\r#video_d out0 onoff=0\r"));
        QTRY_VERIFY(!hdmi->isChecked());
    }

    // The step is a function because the controls differ in type and in how they are worked:
    // switches and buttons are clicked, drop-downs emit activated(). The tab numbers follow the
    // page's order, from Video at 0 to CEC at 3.
    void controls_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Kv742Step>("step");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("path");
        QTest::newRow("output 1 HDMI off") << 0 << Kv742Step([](MainPage *p) { kv742Find<ToggleSwitch>(p, "videoHdmi1")->click(); })
                                           << "#video_d out0 onoff=0" << "output.set";
        // 255 stands for all ports in place of a port number; entry 3 is the fourth input,
        // source=3.
        QTest::newRow("all outputs input 4") << 0 << Kv742Step([](MainPage *p) { Q_EMIT kv742Find<QComboBox>(p, "videoAllInput")->activated(3); })
                                             << "#video_d out255 source=3" << "video.set";
        // Here the position in the list is not the value: entry 9 is sent as 17.
        QTest::newRow("all dec source routed analog")
            << 1 << Kv742Step([](MainPage *p) { Q_EMIT kv742Find<QComboBox>(p, "audioDecSrcAll")->activated(9); })
            << "#audio_d out255 dec_source=17" << "output.set";
        QTest::newRow("output 2 ARC on") << 1 << Kv742Step([](MainPage *p) { kv742Find<ToggleSwitch>(p, "audioArc2")->click(); })
                                         << "#audio_d out1 arc=1" << "output.set";
        QTest::newRow("input 1 off") << 2 << Kv742Step([](MainPage *p) { kv742Find<ToggleSwitch>(p, "inputVideo1")->click(); })
                                     << "#video_d in0 onoff=0" << "video.set";
        QTest::newRow("all inputs EDID slot 9")
            << 2 << Kv742Step([](MainPage *p) { Q_EMIT kv742Find<QComboBox>(p, "inputAllEdid")->activated(9); })
            << "#edid_d in255 source=9" << "input.set";
        QTest::newRow("CEC all off") << 3 << Kv742Step([](MainPage *p) { kv742Find<QToolButton>(p, "cecOffAll")->click(); })
                                     << "#cec out255 onoff=0" << "cec.set";
        QTest::newRow("CEC output 1 on") << 3 << Kv742Step([](MainPage *p) { kv742Find<QToolButton>(p, "cecOn1")->click(); })
                                         << "#cec out0 onoff=1" << "cec.set";
    }

    // Each control sends its line with the poll held until a second after the send.
    void controls()
    {
        QFETCH(int, tab);
        QFETCH(Kv742Step, step);
        QFETCH(QString, line);
        QFETCH(QString, path);
        QVERIFY(startPeers());
        test::DevicePageFixture env;
        MainPage *page = open(env, record());
        QVERIFY(page);
        page->selectTab(tab);
        QTRY_VERIFY(page->currentTab());
        // Filled at the moment a command arrives at the fake, since afterwards the hold may
        // already be over. The signal is connected before the step so that the command is not
        // missed, and limited to POST, the method the commands come with.
        QList<bool> heldWhileSending;
        Device *device = page->device();
        connect(&m_fake->peer(), &test::HttpPeer::requestReceived, this,
                [&heldWhileSending, device](const test::HttpPeerRequest &request) {
                    if (request.method == "POST")
                        heldWhileSending << device->pollingHeld();
                });
        step(page);
        QTRY_COMPARE(m_fake->lines(), QStringList{line});
        QCOMPARE(m_fake->commands.value(0).path, path);
        QCOMPARE(heldWhileSending, QList<bool>{true});
        QTRY_VERIFY(!page->device()->pollingHeld());
    }

    // The "all" rows keep no choice of their own: what is picked there is carried over to the rows
    // of the single ports, which this checks for DEC sources and EDIDs.
    void audioAllRow()
    {
        QVERIFY(startPeers());
        test::DevicePageFixture env;
        MainPage *page = open(env, record());
        QVERIFY(page);
        page->selectTab(1);
        QTRY_VERIFY(page->currentTab());
        auto *all = kv742Find<QComboBox>(page, QStringLiteral("audioDecSrcAll"));
        Q_EMIT all->activated(9);
        QTRY_COMPARE(kv742Find<QComboBox>(page, QStringLiteral("audioDecSrc5"))->currentText(), QStringLiteral("Routed Analog"));
        QCOMPARE(all->currentIndex(), -1);
        QCOMPARE(all->placeholderText(), QStringLiteral("-"));

        // The matrix's next answer would bring back its own EDIDs: no poll here.
        page->device()->time->stop();
        page->selectTab(2);
        QTRY_VERIFY(kv742Find<QComboBox>(page, QStringLiteral("inputEdid1")));
        // Slot 9 must have a name for the last comparison to mean anything, as an unset
        // placeholder is empty too.
        const QString slot9 = page->device()->status().edids.value(9);
        QVERIFY(!slot9.isEmpty());
        Q_EMIT kv742Find<QComboBox>(page, QStringLiteral("inputAllEdid"))->activated(9);
        QTRY_COMPARE(env.message(), QStringLiteral("Command sent"));
        // The EDID in use is shown as the drop-down's placeholder and not as a chosen entry.
        QCOMPARE(kv742Find<QComboBox>(page, QStringLiteral("inputEdid3"))->placeholderText(), slot9);
    }

    void presets()
    {
        QVERIFY(startPeers());
        test::DevicePageFixture env;
        MainPage *page = open(env, record());
        QVERIFY(page);
        detachShown(page, page->runMenuEntry(QStringLiteral("Load Preset")), QStringLiteral("load"));
        QDialog *dialog = kv742Shown(page, QStringLiteral("loadPresetDialog"));
        QVERIFY(dialog);
        auto *choice = static_cast<PresetChoiceDialog *>(dialog);
        choice->choices().value(0)->click();
        choice->actionButton()->click();
        QTRY_COMPARE(m_fake->lines(), QStringList{"#preset scene0 exe=2"});
        QCOMPARE(m_fake->commands.value(0).path, QStringLiteral("preset.set"));

        detachShown(page, page->runMenuEntry(QStringLiteral("Clear Preset")), QStringLiteral("clear"));
        dialog = kv742Shown(page, QStringLiteral("clearPresetDialog"));
        QVERIFY(dialog);
        choice = static_cast<PresetChoiceDialog *>(dialog);
        choice->choices().value(2)->click();
        choice->actionButton()->click();
        // exe=0 clears a preset, where exe=2 above loads one; the third choice is scene2.
        QTRY_COMPARE(m_fake->lines().value(1), QStringLiteral("#preset scene2 exe=0"));
    }

    // A row pairs the lock, given by group and key, with a step that tries the locked function.
    // Two rows share videoRoute, since that lock covers the route and the output's HDMI switch
    // alike.
    void locks_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("tab");
        QTest::addColumn<Kv742Step>("step");
        // A locked entry is missing from the menu, yet running it by its label must still be
        // refused. QVERIFY leaves just the lambda here, but the failure is recorded for the test
        // all the same.
        const auto menu = [](const QString &label) {
            return Kv742Step([label](MainPage *p) {
                QVERIFY(!p->menuLabels().contains(label));
                detachShown(p, p->runMenuEntry(label), label);
            });
        };
        QTest::newRow("videoRoute") << "ports" << "videoRoute" << 0
                                    << Kv742Step([](MainPage *p) { Q_EMIT kv742Find<QComboBox>(p, "videoInput2")->activated(2); });
        QTest::newRow("videoRoute HDMI") << "ports" << "videoRoute" << 0
                                         << Kv742Step([](MainPage *p) { kv742Find<ToggleSwitch>(p, "videoHdmi1")->click(); });
        QTest::newRow("audioRoute") << "ports" << "audioRoute" << 1
                                    << Kv742Step([](MainPage *p) { kv742Find<ToggleSwitch>(p, "audioHdmi1")->click(); });
        QTest::newRow("inputControl") << "ports" << "inputControl" << 2
                                      << Kv742Step([](MainPage *p) { Q_EMIT kv742Find<QComboBox>(p, "inputEdid1")->activated(3); });
        QTest::newRow("cecControl") << "ports" << "cecControl" << 3
                                    << Kv742Step([](MainPage *p) { kv742Find<QToolButton>(p, "cecOnAll")->click(); });
        QTest::newRow("portInfo") << "ports" << "portInfo" << 0 << menu(QStringLiteral("Input/Output Setup"));
        QTest::newRow("modeNameSetup") << "presets" << "modeNameSetup" << 0 << menu(QStringLiteral("Preset Names"));
        QTest::newRow("saveMode") << "presets" << "saveMode" << 0 << menu(QStringLiteral("Save Preset"));
        QTest::newRow("loadMode") << "presets" << "loadMode" << 0 << menu(QStringLiteral("Load Preset"));
        QTest::newRow("clearMode") << "presets" << "clearMode" << 0 << menu(QStringLiteral("Clear Preset"));
        QTest::newRow("networkMode") << "deviceProperties" << "networkMode" << 0 << menu(QStringLiteral("Network: HTTP"));
        QTest::newRow("reboot") << "deviceProperties" << "reboot" << 0 << menu(QStringLiteral("Reboot"));
        QTest::newRow("manual") << "deviceProperties" << "manual" << 0 << menu(QStringLiteral("Product Manual"));
    }

    // A locked function says so and changes and sends nothing; so does every
    // function while the lock data cannot be read.
    void locks()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(int, tab);
        QFETCH(Kv742Step, step);
        // Two rounds with a page and peers of their own. The first locks just the function under
        // test; in the second lockedFunctions is a list instead of an object of groups, which must
        // lock the function as well.
        for (const QString &data : {QString::fromStdString(kv742LockData(group.toStdString(), key.toStdString())),
                                    QStringLiteral(R"({"installer":{"userLock":true,"lockedFunctions":[1]}})")}) {
            QVERIFY(startPeers());
            test::DevicePageFixture env;
            MainPage *page = open(env, record(data));
            QVERIFY(page);
            page->selectTab(tab);
            QTRY_VERIFY(page->currentTab());
            const Status before = page->device()->status();
            step(page);
            QTRY_COMPARE(env.message(), kLockedByInstaller);
            QCOMPARE(page->device()->status(), before);
            QVERIFY(!page->device()->pollingHeld());
            QCOMPARE(m_fake->commands.size(), 0);
            QCOMPARE(m_cli->connections(), 0);
            // The wait of kv742Shown() is spent only if some dialog object exists, because finding
            // none at all already settles the point.
            QVERIFY(page->window()->findChildren<QDialog *>().isEmpty() || !kv742Shown(page, QString()));
            // QtTest calls cleanup() once per data row, so the peers of this round are dropped by
            // hand before the next startPeers().
            cleanup();
        }
    }

    void everyEntryLocked()
    {
        QVERIFY(startPeers());
        Json locked = Json::object();
        // These eight keys cover the eight entries of the menu; the locks of the port controls are
        // not among them, as they have no entry there.
        for (const auto &[group, keys] : std::initializer_list<std::pair<const char *, std::vector<const char *>>>{
                 {"deviceProperties", {"manual", "reboot", "networkMode"}},
                 {"ports", {"portInfo"}},
                 {"presets", {"modeNameSetup", "saveMode", "loadMode", "clearMode"}}})
            for (const char *key : keys)
                locked[group][key] = Json{{"name", key}, {"enabled", true}, {"parent", group}};
        const Json data = {{"installer", {{"userLock", true}, {"lockedFunctions", locked}}}};
        test::DevicePageFixture env;
        MainPage *page = open(env, record(QString::fromStdString(data.dump())));
        QVERIFY(page);
        QVERIFY(page->menuLabels().isEmpty());
        QVERIFY(!page->menuButton()->isVisible());
    }

    void missingRecord()
    {
        test::DevicePageFixture env;
        QVERIFY(startPeers());
        // A working page comes first, so that there is a page to fall back to when the bad one
        // leaves.
        QVERIFY(open(env, record()));
        const int depth = env.navigator()->depth();
        // The push itself succeeds; the page then finds no record, says so and leaves, which
        // brings the depth back to what it was.
        QVERIFY(env.navigator()->pushNamed(QStringLiteral("/MainPageKV742"), {}));
        QTRY_VERIFY(env.overlayMessages().contains(QStringLiteral("Missing device data")));
        QTRY_COMPARE(env.navigator()->depth(), depth);
    }
};

QTEST_MAIN(TestKv742PagesPeer)
#include "tst_kv742_pages_peer.moc"
