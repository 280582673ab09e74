// The KV-627 device object without a network: its defaults and command
// tables, the console answers it reads, the discovery merge, the choice of
// the local address, tile tones, fault counting and the stored settings.
#include "core/common/udp_sender.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/kv627/device.h"
#include "core/devices/kv627/iptv_cmd_codec.h"
#include "peers/kv627/fake_kv627_units.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;
using kelzo::test::waitTask;

namespace {

// Stands in for the platform's address service. Both answers are built anew from the two fields on
// every call, so a test can swap cards or drop them between two device calls and the next call
// sees the change.
class FakeNetwork : public NetworkInfo
{
public:
    // (name, address, broadcast)
    QList<std::tuple<QString, QString, QString>> cards;
    // An empty string means no Wi-Fi address, which wifiAddress() reports as nullopt rather than
    // as a null address.
    QString wifi;

    QList<InterfaceAddress> ipv4Addresses() const override
    {
        QList<InterfaceAddress> out;
        // The order of the cards is kept, so a test also decides which card the device meets
        // first.
        for (const auto &[name, ip, broadcast] : cards) {
            InterfaceAddress a;
            a.interfaceName = name;
            a.address = QHostAddress(ip);
            // An empty broadcast text, as docker0 has in interfaceChoice, gives a null
            // QHostAddress: a card without a broadcast address.
            a.broadcast = QHostAddress(broadcast);
            out << a;
        }
        return out;
    }
    std::optional<InterfaceAddress> wifiAddress() const override
    {
        if (wifi.isEmpty())
            return std::nullopt;
        InterfaceAddress a;
        a.address = QHostAddress(wifi);
        return a;
    }
    QHostAddress gateway() const override { return {}; }
};

// Builds a unit record as it stands in the rx and tx lists. It starts unconnected and, unless told
// otherwise, with group id -1, so a test can see when a merge or a tick changes either value.
Json unit(const char *type, int id, const char *name, const char *ip, int groupId = -1)
{
    return Json{{"id", id},           {"name", name},         {"ip", ip},
                {"type", type},       {"port", 9001},         {"groupId", groupId},
                {"connected", false}, {"device_state", 0},    {"device_stream_type", 0},
                {"device_streaming_mode", 0}, {"commandGroup", Json::array()}};
}

// A discovery reply of a unit, as it arrives from `from`.
UdpReply reply(const QString &name, const QString &ip, bool encoder, int groupId = 3, const QString &from = QString())
{
    // The name field is exactly 32 bytes: a short name is padded with zeros and a longer one is
    // cut, so the address bytes that follow keep their offset.
    QByteArray payload = name.toLatin1().leftJustified(32, '\0', true);
    for (const QString &octet : ip.split(QLatin1Char('.')))
        payload.append(char(octet.toInt()));
    // These eight bytes bring the payload to 32 + 4 + 8 = 44. The group id goes high byte first,
    // so the default 3 is sent as 00 03.
    for (const int b : {0x23, 0x29, groupId >> 8, groupId & 0xFF, encoder ? 1 : 0, 1, 2, 3})
        payload.append(char(b));
    // The address inside the payload and the sender of the datagram are set separately. They agree
    // unless `from` is given, which makes a reply that speaks for another address.
    return UdpReply{encodeIptvCmd(code::kDiscoveryReply, payload.leftJustified(44, '\0'), ip, 9002),
                    from.isEmpty() ? ip : from, 9002};
}

// Flattens a list to "id:name@ip" texts without sorting, so one comparison checks ids, names,
// addresses and order together.
QStringList names(const Json &units)
{
    QStringList out;
    for (const Json &u : units)
        out << QStringLiteral("%1:%2@%3").arg(u.value("id", 0)).arg(jsonText(u, "name"), jsonText(u, "ip"));
    return out;
}

} // namespace

// QtTest calls init() and cleanup() around every test function and every data row, so each run has
// its own sandbox and its own fake network. The tests then get a device from make() or
// storedDevice() and look at its public state.
class TestKv627Device : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    // Shared with the service registry. The test keeps this handle so that it can change the cards
    // after a device has been made.
    std::shared_ptr<FakeNetwork> m_network;

    // Each call gives a new, independent device with the default test record. The test object owns
    // it, so callers must not delete it.
    Device *make()
    {
        auto *device = new Device(m_sandbox->context());
        device->setParent(this);
        device->item = test::kv627Record();
        return device;
    }
    // A device over a record the store holds; nullptr when it was refused.
    Device *storedDevice()
    {
        DeviceData &store = m_sandbox->context().devices();
        waitTask(store.initDatabase());
        // Built with -1, unlike the record make() uses; the same variable is passed to
        // insertDevice and then handed to the device.
        DeviceItem record = test::kv627Record(-1);
        if (!waitTask(store.insertDevice(record)))
            return nullptr;
        Device *device = make();
        // Replaces the record from make(), so that the device and the store speak of the same one.
        // settingsSurviveReopening later finds it by its id.
        device->item = record;
        return device;
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        m_network = std::make_shared<FakeNetwork>();
        // Registered before a device exists, so no device of these tests starts out with the real
        // cards of the machine.
        m_sandbox->context().platform().registerService<NetworkInfo>(QStringLiteral("network_info"), m_network);
    }
    void cleanup()
    {
        // The devices were built on the sandbox's context, so they go before the sandbox does.
        // Only direct children are taken: a device nested in another would be deleted by its
        // parent and then a second time here.
        qDeleteAll(findChildren<Device *>(Qt::FindDirectChildrenOnly));
        m_sandbox.reset();
    }

    void defaults()
    {
        Device *device = make();
        QVERIFY(device->settings["rx"].empty() && device->settings["tx"].empty());
        QCOMPARE(device->settings["groups"],
                 Json::array({Json{{"id", 0}, {"name", "Group 1"}, {"color", "Blue"}, {"icon", "TV"}, {"receivers", Json::array()}}}));
        QCOMPARE(jsonText(device->settings, "networkControlMode"), QStringLiteral("telnet"));
        QCOMPARE(device->presetCount(), 8);
        // The login succeeds although nothing answers on a network here.
        QCOMPARE(waitTask(device->login(test::kv627Record())), ConnResult::success);
        // The command table is grouped in sections, so the templates are summed over them. A
        // command added to or dropped from a section changes the total and must be matched here.
        size_t templates = 0;
        for (const auto &[section, table] : Device::telnetCommands().items())
            templates += table.size();
        QCOMPARE(templates, size_t(38));
        QCOMPARE(Device::groupColors().size(), 11);
        QCOMPARE(Device::groupIcons().size(), 19);
        QCOMPARE(device->userLockableMap()["ports"].size(), size_t(3));
    }

    // Each row gives an operation, its parameters and the exact line expected. The operation is
    // named without its section, so the rows also show that the lookup reaches the rx and tx
    // sections.
    void telnetCommands_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("expected");
        QTest::newRow("getName") << "getName" << QStringList() << "get_device_name";
        QTest::newRow("getDeviceName") << "getDeviceName" << QStringList() << "get_device_name";
        QTest::newRow("setGroupId") << "setGroupId" << QStringList{"12"} << "set_group_id 12";
        QTest::newRow("rx section") << "setScreen" << QStringList{"on"} << "set_screen on";
        QTest::newRow("tx section") << "setDownscaleMode" << QStringList{"a", "b"} << "set_downscale_mode a to b";
        // Parameters fill the placeholders from left to right. One value for three places fills
        // the first and leaves the other two as literal text, without an error.
        QTest::newRow("missing parameters stay") << "setIp" << QStringList{"10.0.0.2"}
                                                 << "set_static_ip ip 10.0.0.2 netmask %(s) gateway %(s)";
        // An operation that no section knows gives an empty line, not an exception.
        QTest::newRow("unknown operation") << "launchRocket" << QStringList() << "";
    }
    void telnetCommands()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, params);
        QFETCH(QString, expected);
        QCOMPARE(make()->generateTelnetCommand(operation, params), expected);
    }

    // Beside a plain line break, two characters outside ASCII are tried. U+010A matters because
    // its low byte is 0A, a line feed: cut down to one byte, it would end the line after all.
    void telnetParametersRefused()
    {
        Device *device = make();
        // A parameter could otherwise end the line and start a command of its own.
        for (const QString &bad : {QStringLiteral("Lobby\r\nreboot"), QStringLiteral("Caf\u00e9"), QStringLiteral("\u010a")})
            QVERIFY_THROWS_EXCEPTION(KelzoException, device->generateTelnetCommand(QStringLiteral("setDeviceName"), {bad}));
        // A command given no parameter at all throws, whereas setIp with one of its three is let
        // through with the placeholders left in.
        QVERIFY_THROWS_EXCEPTION(KelzoException, device->generateTelnetCommand(QStringLiteral("setDeviceName"), {}));
        // Spaces are allowed inside a parameter and go out unquoted.
        QCOMPARE(device->generateTelnetCommand(QStringLiteral("setDeviceName"), {QStringLiteral("Lobby TV")}),
                 QStringLiteral("set_device_name Lobby TV"));
    }

    // The buffer starts with the echo of the command, and that echo decides how the rest is read.
    // Prompts and blank lines between the echo and the value are skipped, and the value is
    // trimmed.
    void consoleAnswers_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("expected"); // "" when not (yet) an answer
        QTest::newRow("group id after a prompt") << "get_group_id\r\n> \r\n12\r\n" << "12";
        QTest::newRow("name after an empty line") << "get_device_name\r\n\r\n  Lobby TV  \r\n" << "Lobby TV";
        // With only the echo there, the parser must report no answer yet, otherwise a reader would
        // stop before the value arrives.
        QTest::newRow("echo only, value still coming") << "get_device_name\r\n" << "";
        QTest::newRow("group id write") << "set_group_id 4\r\nOk\r\n> " << "Group ID set successfully";
        // The confirmation is matched by case: "ok" does not count as "Ok".
        QTest::newRow("write answered in lower case") << "set_group_id 4\r\nok\r\n> " << "";
        // The echo itself contains the letters "Ok" here. Only a confirmation after the echo
        // counts, as the next row shows.
        QTest::newRow("name holding Ok, echo only") << "set_device_name Okinawa\r\n" << "";
        QTest::newRow("name write") << "set_device_name Okinawa\r\nOk\r\n" << "Device name set successfully";
        QTest::newRow("other command") << "reboot\r\n> " << "";
    }
    void consoleAnswers()
    {
        QFETCH(QString, received);
        QFETCH(QString, expected);
        const std::optional<TelnetAnswer> answer = parseTelnetBuffer(received);
        QCOMPARE(answer ? answer->text : QString(), expected);
        // Only the row that reads a group id also checks the parsed number; the other rows compare
        // the text alone.
        if (expected == QLatin1String("12"))
            QCOMPARE(answer->groupId, 12);
    }

    void discoveryMerge()
    {
        // Both lists start empty, so the ids run from 1. The repeated Lobby TX reply uses up no
        // id, and IPRX therefore gets 3 and not 4.
        Device *device = make();
        // New units are offered with ids counted over both lists, in arrival order, once each.
        QVERIFY(device->mergeDiscoveryReplies({reply("Lobby TX", "192.168.1.21", true), reply("Bar RX", "192.168.1.22", false),
                                               reply("Lobby TX", "192.168.1.21", true), reply("IPRX", "192.168.1.23", false)}));
        QCOMPARE(names(device->discoveredUnits),
                 (QStringList{"1:Lobby TX@192.168.1.21", "2:Bar RX@192.168.1.22", "3:IPRX@192.168.1.23"}));
        QCOMPARE(jsonText(device->discoveredUnits[0], "type"), QStringLiteral("tx"));
        // A unit offered for the first time does take the group id from its reply, here the
        // default 3 of reply().
        QCOMPARE(device->discoveredUnits[1]["groupId"], 3);

        // Added to the lists (as the page does), they are then refreshed in place.
        device->settings["tx"].push_back(unit("tx", 1, "Lobby TX", "192.168.1.21", 7));
        device->settings["rx"].push_back(unit("rx", 2, "Bar RX", "192.168.1.22"));
        device->settings["rx"].push_back(unit("rx", 3, "IPRX", "192.168.1.23"));
        // Emptied as the page does after adding, so that whatever appears here next comes from the
        // second merge alone.
        device->discoveredUnits = Json::array();
        QVERIFY(device->mergeDiscoveryReplies({reply("Lobby TX", "192.168.1.21", true, 3),
                                               // a known address under a new name renames that unit
                                               reply("Bar Left", "192.168.1.22", false),
                                               // "IPRX" is never matched by name alone
                                               reply("IPRX", "192.168.1.24", false)}));
        QCOMPARE(names(device->settings["tx"]), QStringList{"1:Lobby TX@192.168.1.21"});
        QCOMPARE(device->settings["tx"][0]["groupId"], 7); // the command channels own the group id
        QCOMPARE(device->settings["tx"][0]["connected"], true);
        // Bar RX keeps id 2 and its address and takes the new name. The stored IPRX at .23 is not
        // moved to .24 by the reply that shares its name.
        QCOMPARE(names(device->settings["rx"]), (QStringList{"2:Bar Left@192.168.1.22", "3:IPRX@192.168.1.23"}));
        QCOMPARE(device->settings["rx"][0]["connected"], true);
        // The reply carried 3, but the unit in the list keeps -1: discovery does not fill in a
        // missing group id either.
        QCOMPARE(device->settings["rx"][0]["groupId"], -1);
        // The IPRX at .24 is a separate unit and gets 4, because 1 to 3 are taken across the rx
        // and tx lists.
        QCOMPARE(names(device->discoveredUnits), QStringList{"4:IPRX@192.168.1.24"});
    }

    void discoveryRepliesNotBelieved()
    {
        Device *device = make();
        device->settings["rx"].push_back(unit("rx", 1, "Bar RX", "192.168.1.22"));
        // The merge returns false when it took nothing from the replies. The last datagram does
        // come from a known unit's address, but its 40 bytes of filler are still ignored.
        QVERIFY(!device->mergeDiscoveryReplies({
            // a reply that speaks for another address
            reply("Bar Evil", "192.168.1.22", false, 3, QStringLiteral("192.168.1.66")),
            // a name with control characters, and a datagram too short to be a reply
            reply(QStringLiteral("Bar\x07"), "192.168.1.29", false, 3, QStringLiteral("192.168.1.66")),
            UdpReply{QByteArray(40, 'x'), QStringLiteral("192.168.1.22"), 9002},
        }));
        QCOMPARE(names(device->settings["rx"]), QStringList{"1:Bar RX@192.168.1.22"});
        QVERIFY(device->discoveredUnits.empty());

        // A name that is not printable ASCII is never taken; the unit's address still is.
        QVERIFY(device->mergeDiscoveryReplies({reply(QStringLiteral("Bar\x07"), "192.168.1.22", false)}));
        QCOMPARE(names(device->settings["rx"]), QStringList{"1:Bar RX@192.168.1.22"});

        // While the timer is paused, even a well-formed reply from a new unit is dropped.
        device->pauseTimer = true;
        QVERIFY(!device->mergeDiscoveryReplies({reply("New", "192.168.1.30", true)}));
        QVERIFY(device->discoveredUnits.empty());
    }

    // The rows show the order of choice: the user's card if it is present, the record's subnet,
    // the units' subnet, Wi-Fi, then a preferred card. The cards themselves are the same for all
    // rows and are set in interfaceChoice().
    void interfaceChoice_data()
    {
        QTest::addColumn<QString>("bind");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("unitIps");
        QTest::addColumn<QString>("wifi");
        QTest::addColumn<QString>("expected");
        const QStringList tenNet{"10.0.0.5", "10.0.0.6"};
        QTest::newRow("user's card") << "192.168.10.9" << "" << tenNet << "" << "192.168.10.9";
        QTest::newRow("user's card gone: unit subnet") << "192.168.77.1" << "" << tenNet << "" << "10.0.0.2";
        QTest::newRow("AUTO is automatic") << "AUTO" << "" << tenNet << "" << "10.0.0.2";
        // Both hints match a card here: the record points to eth1, the units to eth0. The record
        // wins.
        QTest::newRow("record's subnet first") << "" << "192.168.10.5" << tenNet << "" << "192.168.10.9";
        QTest::newRow("loopback and demo units give no prefix")
            << "" << "" << QStringList{"127.0.0.5", "0.0.0.0", "999.999.999.999"} << "172.16.0.3" << "172.16.0.3";
        QTest::newRow("preferred card") << "" << "" << QStringList() << "" << "10.0.0.2";
    }
    void interfaceChoice()
    {
        QFETCH(QString, bind);
        QFETCH(QString, record);
        QFETCH(QStringList, unitIps);
        QFETCH(QString, wifi);
        QFETCH(QString, expected);
        m_network->cards = {{"eth0", "10.0.0.2", "10.0.0.255"}, {"eth1", "192.168.10.9", "192.168.10.255"}, {"docker0", "172.17.0.1", ""}};
        m_network->wifi = wifi;
        Device *device = make();
        // Overwritten in every row, even with an empty text, so the address in the default test
        // record cannot steer the choice.
        device->item.ipaddr = record;
        device->settings["scanParams"]["bindLocalIp"] = bind;
        int id = 0;
        for (const QString &ip : unitIps)
            device->settings["rx"].push_back(unit("rx", ++id, "Unit", ip.toLatin1().constData()));
        waitTask(device->initializeIp());
        QCOMPARE(device->localIp, expected);
        // The choice goes into localIp only. The user's setting stays as entered, even when its
        // card is gone.
        QCOMPARE(jsonText(device->settings["scanParams"], "bindLocalIp"), bind);
    }

    void realignToUnits()
    {
        m_network->cards = {{"eth0", "172.16.0.4", "172.16.0.255"}, {"eth1", "192.168.1.9", "192.168.1.255"}};
        Device *device = make();
        device->settings["tx"].push_back(unit("tx", 1, "Lobby", "192.168.1.21"));
        device->localIp = QStringLiteral("172.16.0.4");
        QCOMPARE(waitTask(device->ensureLocalIp(false)), QStringLiteral("172.16.0.4"));
        QCOMPARE(waitTask(device->ensureLocalIp(true)), QStringLiteral("192.168.1.9"));
        QCOMPARE(device->directedBroadcastOf(QStringLiteral("192.168.1.9")), std::optional<QString>(QStringLiteral("192.168.1.255")));

        m_network->cards.clear();
        device->localIp = QStringLiteral("127.0.0.1");
        // With no card left there is nothing to move to, so the old address stays and no directed
        // broadcast is known.
        QCOMPARE(waitTask(device->ensureLocalIp(true)), QStringLiteral("127.0.0.1"));
        QCOMPARE(device->directedBroadcastOf(QStringLiteral("192.168.1.9")), std::nullopt);

        // Back to automatic choice from the settings page.
        m_network->cards = {{"eth1", "192.168.1.9", "192.168.1.255"}};
        // Set as if a discovery window had already run out. Changing the bind address must clear
        // both values, so that discovery starts afresh on the new card.
        device->udpPollCount = 1;
        device->discoveryWindowExhausted = true;
        waitTask(device->applyDiscoveryBind(QStringLiteral("auto")));
        // The word "auto" is not stored; the setting is emptied instead.
        QCOMPARE(jsonText(device->settings["scanParams"], "bindLocalIp"), QString());
        QCOMPARE(device->localIp, QStringLiteral("192.168.1.9"));
        QVERIFY(!device->discoveryWindowExhausted);
        QCOMPARE(device->udpPollCount, 0);
    }

    void tileTones()
    {
        Device *device = make();
        device->settings["tx"] = Json::array({unit("tx", 1, "A", "10.0.0.1", 4), unit("tx", 2, "B", "10.0.0.2", 4),
                                              unit("tx", 3, "C", "10.0.0.3", -1), unit("tx", 4, "D", "10.0.0.4", -1),
                                              unit("tx", 5, "E", "10.0.0.5", 5)});
        device->settings["rx"] = Json::array({unit("rx", 1, "R1", "10.0.1.1", 5), unit("rx", 2, "R2", "10.0.1.2", 5)});
        // References into the settings, so the tones are asked for the stored units themselves.
        // They hold as long as the lists are not replaced or resized below.
        const Json &tx = device->settings["tx"];
        const Json &rx = device->settings["rx"];
        QCOMPARE(device->getListTileTone(tx[0], QStringLiteral("tx")), TileTone::groupIdConflict);
        // getListTileTone() also refills this list as it runs. Group id 4 is held by transmitters
        // A and B, hence the single entry.
        QCOMPARE(device->groupIdConflicts, QList<int>{4});
        QCOMPARE(device->getListTileTone(tx[2], QStringLiteral("tx")), TileTone::normal);
        // C and D share -1, which means no group and is no conflict. The entry for 4 is gone as
        // well, so the list speaks only of the tile asked about last.
        QVERIFY(device->groupIdConflicts.isEmpty());
        QCOMPARE(device->getListTileTone(tx[4], QStringLiteral("tx")), TileTone::normal); // receivers do not count
        // Selecting one receiver changes the tone of transmitter E from normal, while the receiver
        // that was not selected keeps its tone.
        device->selectedReceivers = {Device::refOf(rx[0])};
        QCOMPARE(device->getListTileTone(tx[4], QStringLiteral("tx")), TileTone::transmitterWhilePicking);
        QCOMPARE(device->getListTileTone(rx[0], QStringLiteral("rx")), TileTone::selectedReceiver);
        QCOMPARE(device->getListTileTone(rx[1], QStringLiteral("rx")), TileTone::normal);
    }

    void pollingFaults()
    {
        Device *device = make();
        device->settings["scanParams"]["polling"] = 1;
        QSignalSpy disabled(device, &Device::pollingDisabled);
        for (int i = 0; i < 99; ++i)
            device->handlePollingFault();
        // 99 faults leave polling on; the hundredth, just below, turns it off, signals once and
        // sets the count back to zero.
        QCOMPARE(device->settings["scanParams"]["polling"], 1);
        device->handlePollingFault();
        QCOMPARE(disabled.count(), 1);
        QCOMPARE(device->settings["scanParams"]["polling"], 0);
        // The former polling value is kept here, so that polling can be resumed later.
        QCOMPARE(device->settings["scanParams"]["resumePolling"], 1);
        QCOMPARE(device->pollingFaultCount(), 0);

        // 99 faults and then quiet for the window: the count starts again.
        device->pollingFaultWindow = std::chrono::milliseconds(50);
        for (int i = 0; i < 99; ++i)
            device->handlePollingFault();
        // The count falls back only once time has passed, so this check repeats while the event
        // loop runs. A plain QCOMPARE would read 99.
        QTRY_COMPARE(device->pollingFaultCount(), 0);
    }

    // An answer a unit gives between polls reaches the pages with what it
    // moved; one that repeats what the record holds says nothing.
    void unitAnswersSayWhatMoved_data()
    {
        // In these columns -1 and an empty name stand for "not in the answer"; the test turns them
        // into nullopt.
        QTest::addColumn<int>("groupId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lock");
        QTest::addColumn<int>("expected");
        QTest::newRow("group id") << 4 << QString() << -1 << int(DeviceChange::routes);
        QTest::newRow("name") << -1 << QStringLiteral("Bar") << -1 << int(DeviceChange::names);
        QTest::newRow("video lock") << -1 << QString() << 1 << int(DeviceChange::status);
        // Two values moved by one answer must arrive as one signal with both flags, not as two
        // signals.
        QTest::newRow("name and lock") << -1 << QStringLiteral("Bar") << 1 << int(DeviceChange::names | DeviceChange::status);
        // 2 and R1 are what the record already holds when the answer comes, so 0 stands for no
        // signal at all.
        QTest::newRow("as the record holds") << 2 << QStringLiteral("R1") << -1 << 0;
    }
    void unitAnswersSayWhatMoved()
    {
        QFETCH(int, groupId);
        QFETCH(QString, name);
        QFETCH(int, lock);
        QFETCH(int, expected);
        Device *device = make();
        device->settings["rx"].push_back(unit("rx", 1, "R1", "10.0.1.1", 2));
        QSignalSpy changes(device, &DeviceObject::changed);
        const auto answer = [&] {
            device->updateDeviceByIp(QStringLiteral("10.0.1.1"), groupId < 0 ? std::nullopt : std::optional<int>(groupId),
                                     name.isEmpty() ? std::nullopt : std::optional<QString>(name),
                                     lock < 0 ? std::nullopt : std::optional<int>(lock));
        };
        answer();
        if (!expected) {
            QCOMPARE(changes.size(), 0);
            return;
        }
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().value<DeviceChanges>(), DeviceChanges::fromInt(unsigned(expected)));
        // The same answer again: the record took the values the first time, so nothing moves and
        // the count stays at 1.
        answer();
        QCOMPARE(changes.size(), 1);
    }

    // A tick with the default scan parameters queues no console command, yet marks the first unit
    // as connected.
    void quietTick()
    {
        Device *device = make();
        device->settings["rx"].push_back(unit("rx", 1, "R1", "10.0.1.1"));
        Json withoutKey = unit("rx", 2, "R2", "10.0.1.2");
        // A record that lacks the key must not gain it from the tick, which the contains() check
        // below confirms.
        withoutKey.erase("connected");
        device->settings["rx"].push_back(withoutKey);
        waitTask(device->getAllSettings());
        QCOMPARE(device->settings["rx"][0]["connected"], true);
        QVERIFY(!device->settings["rx"][1].contains("connected"));
        QVERIFY(device->tcpQueue.isEmpty());
    }

    // A setting switched on and saved, then back and saved: the store holds
    // what the page shows.
    void aSettingPutBackIsStored()
    {
        DeviceData &store = m_sandbox->context().devices();
        Device *device = storedDevice();
        QVERIFY(device);
        const QString first = jsonText(device->settings, "networkControlMode");
        const QString other = first == QLatin1String("tcp") ? QStringLiteral("udp") : QStringLiteral("tcp");
        // The second pass is the one that matters. With the default mode the store gets "tcp" and
        // then "telnet" again. A save that compared with the text from before the first pass would
        // see no change and leave "tcp" in the store.
        for (const QString &mode : {other, first}) {
            device->settings["networkControlMode"] = mode;
            waitTask(device->updateSaveModeList());
            // Reads the records back from the store, so the check does not rest on the device's
            // own copy.
            QVERIFY(waitTask(store.getAllDevice()));
            const DeviceItem stored = store.allDevices.first();
            QCOMPARE(jsonText(jsonDecode(stored.savemodelist.get()), "networkControlMode"), mode);
        }
    }

    void settingsSurviveReopening()
    {
        DeviceData &store = m_sandbox->context().devices();
        Device *device = storedDevice();
        QVERIFY(device);
        const DeviceItem record = device->item;
        device->settings["tx"].push_back(unit("tx", 1, "Lobby", "192.168.1.21", 7));
        device->settings["networkControlMode"] = "tcp";
        // Left out of the saved text on purpose, so that the reopened device has to supply it from
        // its defaults.
        device->settings.erase("lastScreen");
        waitTask(device->updateSaveModeList());
        const QString saved = device->item.savemodelist.get();
        waitTask(device->updateSaveModeList()); // unchanged: nothing to write
        QCOMPARE(device->item.savemodelist.get(), saved);

        QVERIFY(waitTask(store.getAllDevice()));
        std::optional<DeviceItem> stored;
        for (const DeviceItem &item : store.allDevices)
            if (item.id.get() == record.id.get())
                stored = item;
        QVERIFY(stored);
        // A second device that shares only the stored record, so what it shows must have come
        // through the saved text.
        Device *reopened = make();
        reopened->item = *stored;
        reopened->loadSaveModeList(stored->savemodelist.get());
        QCOMPARE(reopened->settings["tx"], device->settings["tx"]);
        QCOMPARE(jsonText(reopened->settings, "networkControlMode"), QStringLiteral("tcp"));
        QCOMPARE(jsonText(reopened->settings, "lastScreen"), QStringLiteral("devices")); // a default the text lacks

        // Text that is no settings object leaves the settings alone.
        const Json before = reopened->settings;
        // The first text is broken JSON, the second is valid but an array. Neither may throw or
        // change a setting.
        reopened->loadSaveModeList(QStringLiteral("[1,2"));
        reopened->loadSaveModeList(QStringLiteral("[1,2]"));
        QCOMPARE(reopened->settings, before);

        // A demo installation stores nothing.
        reopened->item.ipaddr = kDemoAddress;
        // A real change, so that the save would have something to write. The unchanged text below
        // shows that the demo address alone stops it.
        reopened->settings["lastScreen"] = "groups";
        waitTask(reopened->updateSaveModeList());
        QCOMPARE(reopened->item.savemodelist.get(), saved);
    }
};

// Runs the tests under a QCoreApplication, without a display. The class with Q_OBJECT is declared
// in this .cpp, so its generated .moc must be included after it, or the meta-object code is
// missing at link time.
QTEST_GUILESS_MAIN(TestKv627Device)
#include "tst_kv627_device.moc"
