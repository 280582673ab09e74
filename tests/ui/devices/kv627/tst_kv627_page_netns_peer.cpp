// A KV-627 installation opened as the home list opens it, against scripted
// units in a second network namespace behind a veth pair (the units' ports
// are fixed, so the test runs in a namespace of its own): discovery offers
// the units and the sheet adds them, picking a receiver and tapping a
// transmitter sends the group id (and the name after it on the console), a
// whole group switches at once, the settings page sets the poll, and what
// changed is in the record when the page is opened again. A menu of the
// groups page stays open while a poll round, a unit's reply or an edit
// elsewhere changes the installation, and its pick still goes where it was
// made for, or is dropped with a word when that is gone.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv627/device.h"
#include "peers/kv627/fake_kv627_units.h"
#include "platform/linux_services.h"
#include "platform/platform_services.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kv627/devices_page.h"
#include "ui/devices/kv627/discovered_units_sheet.h"
#include "ui/devices/kv627/groups_page.h"
#include "core/devices/kv627/installation_edits.h"
#include "ui/devices/kv627/main_page.h"
#include "ui/devices/kv627/settings_page.h"
#include "ui/devices/kv627/unit_card.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTcpSocket>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;
using kelzo::test::runTool;
using kelzo::test::waitTask;

namespace {

const QString kCard = QStringLiteral("eth627");
const QString kLocal = QStringLiteral("192.168.1.10");
const QString kLobby = QStringLiteral("192.168.1.21");
const QString kBar = QStringLiteral("192.168.1.22");
const QString kPatio = QStringLiteral("192.168.1.23");

template <typename T>
T *shown(const QString &name = QString())
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && (name.isEmpty() || t->objectName() == name))
            return t;
    return nullptr;
}

TxRxListViewCard *card(MainPage *page, const QString &type, const QString &name)
{
    DevicesPage *devices = page->devicesPage();
    if (!devices)
        return nullptr;
    for (TxRxListViewCard *c : devices->cards(type))
        if (c->title() == name)
            return c;
    return nullptr;
}

// The group ids the binary channel set on a unit, in order.
QList<int> binaryGroupIds(const test::FakeKv627Units &units, const QString &ip)
{
    QList<int> ids;
    for (const Json &r : units.requests(QStringLiteral("tcp"), ip))
        if (r.value("code", 0) == 5)
            ids << QString::fromStdString(r.value("payload", std::string())).toInt(nullptr, 16);
    return ids;
}

QStringList consoleLines(const test::FakeKv627Units &units, const QString &ip)
{
    QStringList lines;
    for (const Json &r : units.requests(QStringLiteral("telnet"), ip)) {
        const QString line = jsonText(r, "line");
        if (line.startsWith(QLatin1String("set_")))
            lines << line;
    }
    return lines;
}

int groupIdAt(Device *device, const char *list, const QString &name)
{
    for (const Json &u : device->settings[list])
        if (jsonText(u, "name") == name)
            return u.value("groupId", -1);
    return -2;
}

// Another controller changes a unit through its console.
bool tellConsole(const test::FakeKv627Units &units, const QString &ip, const QString &line)
{
    QTcpSocket console;
    QSignalSpy connected(&console, &QTcpSocket::connected);
    console.connectToHost(ip, kTelnetPort);
    if (!connected.wait(5000))
        return false;
    console.write((line + QStringLiteral("\r\n")).toLatin1());
    return QTest::qWaitFor(
        [&] {
            for (const Json &r : units.requests(QStringLiteral("telnet"), ip))
                if (jsonText(r, "line") == line)
                    return true;
            return false;
        },
        5000);
}

// Opens a pop-up menu with `open` and, once it shows, runs `meanwhile` (what
// changes the installation under it); once `changed` holds, with the menu
// still open, picks the entry whose text starts with `entry` by the keyboard.
// The steps run from the event loop, so they go on alike inside a menu that
// runs a loop of its own and after a tap that returned at once. Says what
// went wrong; empty when the entry was picked.
QString pickAfterChange(const std::function<void()> &open, const std::function<void()> &meanwhile,
                        const std::function<bool()> &changed, const QString &entry, const QString &shot)
{
    enum class Phase { menu, change, done };
    Phase phase = Phase::menu;
    QString failure;
    QPointer<QMenu> menu;
    QWidget *window = nullptr;
    const QDeadlineTimer deadline(30000);
    QTimer watch;
    watch.setInterval(20);
    const auto stop = [&](const QString &why) {
        failure = why;
        phase = Phase::done;
        watch.stop();
        for (int tries = 0; tries < 5 && QApplication::activePopupWidget(); ++tries)
            QApplication::activePopupWidget()->close();
    };
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (phase == Phase::done)
            return;
        if (deadline.hasExpired())
            return stop(phase == Phase::menu ? QStringLiteral("no menu opened")
                                             : QStringLiteral("the installation did not change while the menu was open"));
        if (phase == Phase::menu) {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            window = QApplication::activeWindow();
            phase = Phase::change;
            meanwhile();
            return;
        }
        if (!menu || !menu->isVisible())
            return stop(QStringLiteral("the menu closed under the user"));
        if (!changed())
            return;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions())
            if (action->text().startsWith(entry))
                chosen = action;
        if (!chosen)
            return stop(QStringLiteral("the menu has no entry ") + entry);
        if (window)
            test::saveScreenshotWithPopup(window, menu, shot);
        phase = Phase::done;
        watch.stop();
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    watch.start();
    open();
    if (!QTest::qWaitFor([&] { return phase == Phase::done && !QApplication::activePopupWidget(); }, 40000))
        return failure.isEmpty() ? QStringLiteral("the menu did not close") : failure;
    if (failure.isEmpty() && !QTest::qWaitFor([&] { return !menu; }))
        return QStringLiteral("the closed menu was left behind");
    return failure;
}

ReceiverTile *tileOf(GroupsPage *groups, const QString &receiver)
{
    for (int group = 0; group < groups->groupTitles().size(); ++group)
        for (ReceiverTile *tile : groups->tiles(group))
            if (tile->receiverName() == receiver)
                return tile;
    return nullptr;
}

QToolButton *groupMenuButton(GroupsPage *groups, const QString &title)
{
    const qsizetype index = groups->groupTitles().indexOf(title);
    return index < 0 ? nullptr : groups->headerButton(int(index), QStringLiteral("transmitters"));
}

Json unitJson(const char *type, int id, const QString &ip, const QString &name, int groupId, const QList<int> &memberOf = {})
{
    Json groups = Json::array();
    for (const int group : memberOf)
        groups.push_back(group);
    return Json{{"id", id},           {"name", name},      {"ip", ip},
                {"type", type},       {"groupId", groupId}, {"connected", true},
                {"commandGroup", groups}};
}

// An installation of the scripted units, polled (by the test's own calls
// here: the page's period is a minute) on the binary channel, opened on the
// Groups tab: Bar RX in Lounge, Patio RX in Den, Hall empty.
DeviceItem groupedInstallation()
{
    DeviceItem record = test::kv627Record(628);
    Json settings = Device::defaultSettings();
    settings["scanParams"] = Json{{"listenDuration", 1}, {"multicastHops", 2}, {"discovery", 0}, {"polling", 1},
                                  {"resumePolling", 0},  {"bindLocalIp", kLocal}, {"pollingInterval", 60}};
    settings["networkControlMode"] = "tcp";
    settings["lastScreen"] = "groups";
    settings["rx"] = Json::array({unitJson("rx", 1, kBar, "Bar RX", 5, {1}), unitJson("rx", 2, kPatio, "Patio RX", 8, {2})});
    settings["tx"] = Json::array({unitJson("tx", 1, kLobby, "Lobby TX", 12), unitJson("tx", 2, QStringLiteral("192.168.1.26"), "Cellar TX", 20)});
    settings["groups"] = Json::array({Json{{"id", 0}, {"name", "Hall"}, {"color", "Red"}, {"icon", "TV"}, {"receivers", Json::array()}},
                                      Json{{"id", 1}, {"name", "Lounge"}, {"color", "Green"}, {"icon", "TV"}, {"receivers", {1}}},
                                      Json{{"id", 2}, {"name", "Den"}, {"color", "Blue"}, {"icon", "TV"}, {"receivers", {2}}}});
    record.savemodelist = QString::fromStdString(settings.dump());
    return record;
}

// Opens the page as the home list does for an installation, which has no
// address to log in to: the record is stored and its route pushed with it.
class Rig
{
public:
    Rig()
    {
        applyTheme(*qApp);
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(context().devices().initDatabase());
    }
    ~Rig()
    {
        m_window.reset();
        m_sandbox.reset();
    }
    MainPage *open(DeviceItem record)
    {
        waitTask(context().devices().getAllDevice());
        bool known = false;
        for (const DeviceItem &item : std::as_const(context().devices().allDevices))
            known = known || item.id.get() == record.id.get();
        if (!known && !waitTask(context().devices().insertDevice(record)))
            return nullptr;
        if (!m_window) {
            m_window = std::make_unique<MainWindow>(context());
            m_window->resize(1024, 700);
            m_window->show();
            if (!QTest::qWaitForWindowExposed(m_window.get()))
                return nullptr;
        }
        QWidget *top = navigator()->pushNamed(QStringLiteral("/MainPageKV627"), {{QStringLiteral("deviceItem"), QVariant::fromValue(record)}});
        return top ? (qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>()) : nullptr;
    }
    DeviceItem stored(qint64 id)
    {
        waitTask(context().devices().getAllDevice());
        for (const DeviceItem &item : std::as_const(context().devices().allDevices))
            if (item.id.get() == id)
                return item;
        return DeviceItem();
    }
    void screenshot(const QString &name) const { test::saveScreenshot(m_window.get(), name); }
    AppContext &context() { return m_sandbox->context(); }
    Navigator *navigator() const { return m_window ? m_window->navigator() : nullptr; }

private:
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace

class TestKv627PageNetnsPeer : public QObject
{
    Q_OBJECT

    QString m_unitNs;
    bool m_made = false;
    test::FakeKv627Units m_units;

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : {"ip", "python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("needs %1 (packages iproute2, python3)").arg(QLatin1String(tool))));
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        m_unitNs = QStringLiteral("kzp627_") + QString::number(QCoreApplication::applicationPid());
        QCOMPARE(runTool(QStringLiteral("ip"), {"netns", "add", m_unitNs}).code, 0);
        m_made = true;
        QList<QStringList> steps{
            {"link", "add", kCard, "type", "veth", "peer", "name", "u627"},
            {"link", "set", "u627", "netns", m_unitNs},
            {"addr", "add", kLocal + "/24", "dev", kCard},
            {"link", "set", kCard, "up"},
            {"link", "set", "lo", "up"},
        };
        for (const char *host : {"21", "22", "23", "25", "26"})
            steps << QStringList{"-n", m_unitNs, "addr", "add", QStringLiteral("192.168.1.%1/24").arg(QLatin1String(host)), "dev", "u627"};
        steps << QStringList{"-n", m_unitNs, "link", "set", "u627", "up"} << QStringList{"-n", m_unitNs, "link", "set", "lo", "up"};
        for (const QStringList &step : std::as_const(steps)) {
            const test::ToolRun r = runTool(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.err));
        }
        QVERIFY(m_units.start({{kLobby, "Lobby TX", "tx", 12, {}},
                               {kBar, "Bar RX", "rx", 5, {}},
                               {kPatio, "Patio RX", "rx", 8, {}},
                               {"192.168.1.25", "Stage TX", "tx", 12, {}},
                               {"192.168.1.26", "Cellar TX", "tx", 20, {}}},
                              m_unitNs));
    }

    void cleanupTestCase()
    {
        m_units.stop();
        if (m_made)
            runTool(QStringLiteral("ip"), {"netns", "del", m_unitNs});
    }

    void discoverAssignSwitchAndKeep()
    {
        Rig f;
        f.context().platform().registerService<NetworkInfo>(QStringLiteral("network_info"), std::make_shared<LinuxNetworkInfo>());
        DeviceItem record = test::kv627Record();
        Json stored = Device::defaultSettings();
        stored["scanParams"] = Json{{"listenDuration", 1}, {"multicastHops", 2}, {"discovery", 1}, {"polling", 1},
                                    {"resumePolling", 0},  {"bindLocalIp", kLocal}, {"pollingInterval", 5}};
        stored["networkControlMode"] = "tcp";
        record.savemodelist = QString::fromStdString(stored.dump());
        QPointer<MainPage> page = f.open(record);
        QVERIFY(page);
        Device *device = page->device();
        device->entryGap = std::chrono::milliseconds(100);
        QCOMPARE(page->tabLabels(), (QStringList{"Devices", "Groups"}));
        QCOMPARE(page->pollPeriod(), 5);
        QVERIFY(page->editButton()->isHidden());

        // Discovery offers the five units; the sheet adds them all.
        QTRY_VERIFY_WITH_TIMEOUT(page->discoveredButton() && page->discoveredButton()->isVisible(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(device->discoveredUnits.size(), size_t(5), 10000);
        f.screenshot(QStringLiteral("kv627_devices_discovered"));
        page->discoveredButton()->click();
        QTRY_VERIFY(shown<DiscoveredUnitsSheet>());
        test::saveScreenshot(shown<DiscoveredUnitsSheet>(), QStringLiteral("kv627_discovered_sheet"));
        shown<DiscoveredUnitsSheet>()->addAllButton()->click();
        QCOMPARE(device->settings["rx"].size(), size_t(2));
        QCOMPARE(device->settings["tx"].size(), size_t(3));
        QTRY_VERIFY(!page->discoveredButton()->isVisible());

        // Two transmitters share group id 12.
        QTRY_VERIFY(card(page, "tx", "Stage TX"));
        QVERIFY(card(page, "tx", "Lobby TX")->subtitles().contains(QStringLiteral("Group ID conflict")));
        QVERIFY(card(page, "tx", "Stage TX")->subtitles().contains(QStringLiteral("Group ID conflict")));
        QVERIFY(!card(page, "tx", "Cellar TX")->subtitles().contains(QStringLiteral("Group ID conflict")));

        // Binary channel: the receiver is sent the transmitter's group id.
        card(page, "rx", "Bar RX")->tap();
        QTRY_VERIFY(card(page, "rx", "Bar RX") && card(page, "rx", "Bar RX")->tone() == TileTone::selectedReceiver);
        f.screenshot(QStringLiteral("kv627_devices_picking"));
        card(page, "tx", "Lobby TX")->tap();
        QCOMPARE(groupIdAt(device, "rx", "Bar RX"), 12);
        QTRY_COMPARE_WITH_TIMEOUT(binaryGroupIds(m_units, kBar), (QList<int>{12}), 10000);
        QVERIFY(device->selectedReceivers.isEmpty());

        // Console: the group id, then the name again.
        device->settings["networkControlMode"] = "telnet";
        card(page, "rx", "Patio RX")->tap();
        card(page, "tx", "Lobby TX")->tap();
        QTRY_COMPARE_WITH_TIMEOUT(consoleLines(m_units, kPatio), (QStringList{"set_group_id 12", "set_device_name Patio RX"}), 10000);
        QTRY_VERIFY(!device->tcpQueueRunning());
        f.screenshot(QStringLiteral("kv627_devices"));

        // The whole group switches at once, receiver by receiver.
        page->selectTab(1);
        QVERIFY(page->editButton()->isVisible());
        page->toggleDeviceEditing();
        QVERIFY(device->deviceEditing);
        QList<int> ids;
        for (const Json &rx : device->settings["rx"])
            ids << rx["id"].get<int>();
        saveReceiverChoice(*device, 0, ids);
        GroupsPage *groups = page->groupsPage();
        QVERIFY(groups);
        QCOMPARE(groups->groupTitles(), (QStringList{"Group 1 (2)"}));
        QVERIFY(groups->headerButton(0, QStringLiteral("receivers")));
        UnitRef cellar;
        for (const Unit &tx : device->units(QStringLiteral("tx")))
            if (tx.name == QLatin1String("Cellar TX"))
                cellar = tx.ref();
        groups->switchGroupTo(0, cellar);
        QCOMPARE(groupIdAt(device, "rx", "Bar RX"), 20);
        QCOMPARE(groupIdAt(device, "rx", "Patio RX"), 20);
        QTRY_COMPARE_WITH_TIMEOUT(consoleLines(m_units, kBar), (QStringList{"set_group_id 20", "set_device_name Bar RX"}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(consoleLines(m_units, kPatio).mid(2), (QStringList{"set_group_id 20", "set_device_name Patio RX"}), 10000);
        QTRY_COMPARE(page->groupsPage()->tiles(0).value(0)->transmitterName(), QStringLiteral("Cellar TX"));
        f.screenshot(QStringLiteral("kv627_groups"));
        // The group's commands are done before the settings are looked at.
        QTRY_VERIFY_WITH_TIMEOUT(!device->tcpQueueRunning(), 10000);

        // Settings: the slider's last place is 60 s; closing restarts the poll at it.
        detach(page->runMenuEntry(QStringLiteral("Settings")), QStringLiteral("settings"));
        QTRY_VERIFY(qobject_cast<SettingsPage *>(f.navigator()->top()));
        auto *settings = qobject_cast<SettingsPage *>(f.navigator()->top());
        QVERIFY(device->pollingHeld());
        QVERIFY(settings->pollingRows()->isVisible());
        settings->intervalSlider()->setValue(10);
        settings->modeButton(QStringLiteral("tcp"))->click();
        f.screenshot(QStringLiteral("kv627_settings"));
        QCOMPARE(device->settings["scanParams"]["pollingInterval"], 60);

        // Reboot asks first: cancelled nothing is sent; confirmed, the chosen receiver is told on both channels.
        const auto reboots = [this](const QString &ip) {
            qsizetype count = 0;
            for (const Json &r : m_units.requests(QStringLiteral("telnet"), ip))
                count += jsonText(r, "line") == QLatin1String("reboot") ? 1 : 0;
            return count;
        };
        QComboBox *target = settings->rebootChoice();
        const int bar = target->findText(QStringLiteral("rx: Bar RX | ") + kBar);
        QVERIFY2(bar >= 0, qPrintable(target->itemText(3)));
        target->setCurrentIndex(bar);
        Q_EMIT target->activated(bar);
        for (const bool confirm : {false, true}) {
            QTest::mouseClick(settings->rebootButton(), Qt::LeftButton);
            QWidget *ask = nullptr;
            QTRY_VERIFY((ask = shown<QDialog>(QStringLiteral("confirmationDialog"))));
            QCOMPARE(ask->findChild<QLabel *>(QStringLiteral("confirmationMessage"))->text(),
                     QStringLiteral("Are you sure you want to reboot selected?"));
            if (!confirm)
                test::saveScreenshot(ask, QStringLiteral("kv627_reboot_confirmation"));
            QTest::mouseClick(ask->findChild<QPushButton *>(confirm ? QStringLiteral("continueButton")
                                                                      : QStringLiteral("cancelButton")),
                              Qt::LeftButton);
            QTRY_VERIFY(!shown<QDialog>(QStringLiteral("confirmationDialog")));
            if (confirm) {
                QTRY_COMPARE_WITH_TIMEOUT(reboots(kBar), 1, 10000);
                QTRY_VERIFY_WITH_TIMEOUT(!device->tcpQueueRunning(), 20000);
            } else {
                test::settle(settings);
                QVERIFY(!device->tcpQueueRunning());
                QCOMPARE(reboots(kBar), 0);
            }
        }
        QCOMPARE(reboots(kPatio), 0);
        f.navigator()->pop();
        QTRY_COMPARE_WITH_TIMEOUT(page->pollPeriod(), 60, 15000);
        QVERIFY(!device->pollingHeld());

        // Leaving the page stops the poll and stores the installation.
        QPointer<Device> left = device;
        f.navigator()->pop();
        QTRY_VERIFY(!page);
        QTRY_VERIFY(!left || !left->time);
        waitTask(awaitPendingStandardDisposeWrite(f.context()));
        const DeviceItem kept = f.stored(record.id.get());
        const Json keptSettings = Json::parse(kept.savemodelist.get().toStdString());
        QCOMPARE(keptSettings["scanParams"]["pollingInterval"], 60);
        QCOMPARE(keptSettings["networkControlMode"], "tcp");
        QCOMPARE(keptSettings["lastScreen"], "groups");
        QCOMPARE(keptSettings["rx"].size(), size_t(2));
        QCOMPARE(keptSettings["tx"].size(), size_t(3));

        // Opened again: the units, their group ids and the tab are back.
        QPointer<MainPage> again = f.open(kept);
        QVERIFY(again);
        QCOMPARE(again->selectedTab(), 1);
        QCOMPARE(again->pollPeriod(), 60);
        QCOMPARE(groupIdAt(again->device(), "rx", "Patio RX"), 20);
        QCOMPARE(again->groupsPage()->groupTitles(), (QStringList{"Group 1 (2)"}));
    }
    // A receiver's menu stays open while a poll round brings the group id
    // another controller gave that receiver, which redraws every tile: the
    // pick still switches the receiver it was made for, and only that one.
    // A pick for a receiver deleted meanwhile is dropped with a word.
    void receiverMenuOutlivesItsTile()
    {
        Rig f;
        f.context().platform().registerService<NetworkInfo>(QStringLiteral("network_info"), std::make_shared<LinuxNetworkInfo>());
        QPointer<MainPage> page = f.open(groupedInstallation());
        QVERIFY(page);
        Device *device = page->device();
        device->entryGap = std::chrono::milliseconds(100);
        GroupsPage *groups = page->groupsPage();
        QVERIFY(groups);
        QCOMPARE(groups->groupTitles(), (QStringList{"Hall (0)", "Lounge (1)", "Den (1)"}));
        QTRY_VERIFY_WITH_TIMEOUT(device->tcpReplyServerListening() && !device->tcpQueueRunning(), 10000);
        QVERIFY(tellConsole(m_units, kBar, QStringLiteral("set_group_id 31")));
        const qsizetype barSent = binaryGroupIds(m_units, kBar).size();
        const qsizetype patioSent = binaryGroupIds(m_units, kPatio).size();

        QPointer<ReceiverTile> bar = tileOf(groups, QStringLiteral("Bar RX"));
        QVERIFY(bar);
        QCOMPARE(bar->groupId(), 5);
        QString failure = pickAfterChange([&] { QTest::mouseClick(bar, Qt::LeftButton); },
                                          [&] { detach(device->getAllSettings(), QStringLiteral("a poll round")); },
                                          [&] { return !bar && groupIdAt(device, "rx", "Bar RX") == 31 && !device->tcpQueueRunning(); },
                                          QStringLiteral("Cellar TX"), QStringLiteral("kv627_groups_receiver_menu"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(groupIdAt(device, "rx", "Bar RX"), 20);
        QTRY_COMPARE_WITH_TIMEOUT(binaryGroupIds(m_units, kBar).mid(barSent), (QList<int>{20}), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!device->tcpQueueRunning(), 10000);
        QCOMPARE(binaryGroupIds(m_units, kPatio).size(), patioSent);
        QTRY_COMPARE(tileOf(groups, QStringLiteral("Bar RX"))->transmitterName(), QStringLiteral("Cellar TX"));

        // The receiver is deleted (from another screen) while its menu is open.
        QPointer<ReceiverTile> patio = tileOf(groups, QStringLiteral("Patio RX"));
        QVERIFY(patio);
        const UnitRef patioUnit = device->units(QStringLiteral("rx")).value(1).ref();
        QCOMPARE(patioUnit.ip, kPatio);
        failure = pickAfterChange([&] { QTest::mouseClick(patio, Qt::LeftButton); }, [&] { deleteUnit(*device, patioUnit); },
                                  [&] { return !patio; }, QStringLiteral("Lobby TX"), QStringLiteral("kv627_groups_receiver_gone_menu"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTRY_VERIFY(test::shownMessages(groups).join(QLatin1Char('\n')).contains(QStringLiteral("Patio RX is no longer")));
        f.screenshot(QStringLiteral("kv627_groups_receiver_gone"));
        QVERIFY(!device->tcpQueueRunning());
        QCOMPARE(binaryGroupIds(m_units, kPatio).size(), patioSent);
        QCOMPARE(groupIdAt(device, "rx", "Bar RX"), 20);
        QCOMPARE(groups->groupTitles(), (QStringList{"Hall (0)", "Lounge (1)", "Den (0)"}));
    }

    // A group's menu stays open while another group is taken out and a poll
    // round redraws the page: the pick switches the group it was opened for,
    // not the one that moved into its place. A pick for a group taken out
    // meanwhile is dropped with a word.
    void groupMenuFollowsItsGroup()
    {
        Rig f;
        f.context().platform().registerService<NetworkInfo>(QStringLiteral("network_info"), std::make_shared<LinuxNetworkInfo>());
        QPointer<MainPage> page = f.open(groupedInstallation());
        QVERIFY(page);
        Device *device = page->device();
        device->entryGap = std::chrono::milliseconds(100);
        GroupsPage *groups = page->groupsPage();
        QVERIFY(groups);
        QTRY_VERIFY_WITH_TIMEOUT(device->tcpReplyServerListening() && !device->tcpQueueRunning(), 10000);
        const qsizetype barSent = binaryGroupIds(m_units, kBar).size();
        const qsizetype patioSent = binaryGroupIds(m_units, kPatio).size();

        QPointer<QToolButton> lounge = groupMenuButton(groups, QStringLiteral("Lounge (1)"));
        QVERIFY(lounge);
        const QStringList afterHall{"Lounge (1)", "Den (1)"};
        QString failure = pickAfterChange(
            [&] { QTest::mouseClick(lounge, Qt::LeftButton); },
            [&] {
                deleteGroup(*device, 0);
                detach(device->getAllSettings(), QStringLiteral("a poll round"));
            },
            [&] { return !lounge && groups->groupTitles() == afterHall && !device->tcpQueueRunning(); },
            QStringLiteral("Lobby TX"), QStringLiteral("kv627_groups_group_menu"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTRY_COMPARE_WITH_TIMEOUT(binaryGroupIds(m_units, kBar).mid(barSent), (QList<int>{12}), 10000);
        QCOMPARE(groupIdAt(device, "rx", "Bar RX"), 12);
        QTRY_VERIFY_WITH_TIMEOUT(!device->tcpQueueRunning(), 10000);
        QCOMPARE(binaryGroupIds(m_units, kPatio).size(), patioSent);
        QTRY_COMPARE(tileOf(groups, QStringLiteral("Bar RX"))->transmitterName(), QStringLiteral("Lobby TX"));

        // The group is taken out while its own menu is open.
        QPointer<QToolButton> den = groupMenuButton(groups, QStringLiteral("Den (1)"));
        QVERIFY(den);
        failure = pickAfterChange([&] { QTest::mouseClick(den, Qt::LeftButton); }, [&] { deleteGroup(*device, 2); },
                                  [&] { return !den && groups->groupTitles() == QStringList{"Lounge (1)"}; },
                                  QStringLiteral("Cellar TX"), QStringLiteral("kv627_groups_group_gone_menu"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTRY_VERIFY(test::shownMessages(groups).join(QLatin1Char('\n')).contains(QStringLiteral("Den was removed")));
        f.screenshot(QStringLiteral("kv627_groups_group_gone"));
        QVERIFY(!device->tcpQueueRunning());
        QCOMPARE(binaryGroupIds(m_units, kPatio).size(), patioSent);
        QCOMPARE(binaryGroupIds(m_units, kBar).mid(barSent), (QList<int>{12}));
    }
};

QTEST_MAIN(TestKv627PageNetnsPeer)
#include "tst_kv627_page_netns_peer.moc"
