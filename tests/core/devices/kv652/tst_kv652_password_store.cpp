// The switch passwords of a KV-652 leave its record only once the secret
// store holds them: a list saved while the store refuses keeps every
// switch's login for the next start, and the refusal is told. Settings
// another writer stored are read back beside the passwords the page holds.
#include "core/data/device_data.h"
#include "core/devices/framework/device_families.h"
#include "core/devices/kv652/device.h"
#include "support/peer_write.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv652;
using kelzo::test::waitTask;

namespace {

const QString kKv652RecordLogin = QStringLiteral("record-login");

DeviceItem kv652PasswordRecord()
{
    return DeviceItem::fromMap(Json{{"id", -1},
                                    {"tag", "Rack PoE"},
                                    {"ipaddr", "127.0.0.1"},
                                    {"username", "admin"},
                                    {"password", kKv652RecordLogin},
                                    {"modelid", 652},
                                    {"kvId", "652"},
                                    {"kvIdAlt", ""},
                                    {"displayName", "PoE Switch with Routing Wizard"},
                                    {"modenamelist", ""},
                                    {"portnamelist", ""},
                                    {"savemodelist", ""},
                                    {"data", ""},
                                    {"layoutData", ""},
                                    {"listorder", 0}});
}

std::shared_ptr<Device> kv652ReadyDevice(AppContext &context, const DeviceItem &record)
{
    auto device = std::dynamic_pointer_cast<Device>(familyOf(QStringLiteral("652"))->factory(context));
    if (!device)
        return nullptr;
    device->item = record;
    waitTask(device->ready());
    return device;
}

} // namespace

class TestKv652PasswordStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusedPasswordsStayWithTheRecord()
    {
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        DeviceItem record = kv652PasswordRecord();
        QVERIFY(waitTask(devices.insertDevice(record)));

        std::shared_ptr<Device> device = kv652ReadyDevice(sandbox.context(), record);
        QVERIFY(device);
        // A second switch, as the routing wizard adds it, each with its own login.
        device->settings["settings"]["switchCount"] = 2;
        device->settings["2"] = device->settings["1"];
        device->settings["2"]["settings"]["switchId"] = "2";
        device->settings["2"]["settings"]["switchIp"] = "127.0.0.2";
        device->settings["1"]["settings"]["password"] = "switch-one";
        device->settings["2"]["settings"]["password"] = "switch-two";

        sandbox.secrets().unavailable = true;
        QSignalSpy told(device.get(), &Device::passwordNotStored);
        QVERIFY(waitTask(device->storeState()));
        QTRY_COMPARE(told.count(), 2);
        QVERIFY(device->passwordStoreProblem.contains(QLatin1String("could not be stored")));
        // Saved again after the refusals: still nowhere else to keep them.
        QVERIFY(waitTask(device->storeState()));
        device.reset();

        // The next start, the secret store answering again but holding nothing.
        sandbox.secrets().unavailable = false;
        QVERIFY(waitTask(devices.getAllDevice()));
        QCOMPARE(devices.allDevices.size(), 1);
        std::shared_ptr<Device> next = kv652ReadyDevice(sandbox.context(), devices.allDevices.first());
        QVERIFY(next);
        QCOMPARE(next->switchAccess(QStringLiteral("1")).password, QStringLiteral("switch-one"));
        QCOMPARE(next->switchAccess(QStringLiteral("2")).password, QStringLiteral("switch-two"));
        // Once the store takes them, they leave the record.
        const qint64 id = devices.allDevices.first().id.get();
        QTRY_COMPARE(sandbox.secrets().secrets.value(Device::secretName(id, QStringLiteral("2"))),
                     QByteArray("switch-two"));
        QVERIFY(waitTask(next->storeState()));
        QVERIFY(!next->item.modenamelist.get().contains(QLatin1String("switch-two")));
        QVERIFY(!next->item.modenamelist.get().contains(QLatin1String("switch-one")));
    }

    // The page opened from the list: a password the secret store refused and
    // took later leaves the stored record, not only the page's copy.
    void aPasswordTakenLaterLeavesTheStoredRecord()
    {
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        DeviceItem record = kv652PasswordRecord();
        QVERIFY(waitTask(devices.insertDevice(record)));
        {
            std::shared_ptr<Device> first = kv652ReadyDevice(sandbox.context(), record);
            QVERIFY(first);
            QVERIFY(waitTask(first->storeState()));
        }
        QVERIFY(waitTask(devices.getAllDevice()));
        std::shared_ptr<Device> device = kv652ReadyDevice(sandbox.context(), devices.allDevices.first());
        QVERIFY(device);
        device->settings["1"]["settings"]["password"] = "switch-one";
        sandbox.secrets().unavailable = true;
        QSignalSpy told(device.get(), &Device::passwordNotStored);
        QVERIFY(waitTask(device->storeState()));
        QTRY_COMPARE(told.count(), 1);
        QVERIFY(waitTask(devices.getAllDevice()));
        QVERIFY(devices.allDevices.first().modenamelist.get().contains(QLatin1String("switch-one")));

        sandbox.secrets().unavailable = false;
        QVERIFY(waitTask(device->storeState()));
        const QString name = Device::secretName(record.id.get(), QStringLiteral("1"));
        QTRY_COMPARE(sandbox.secrets().secrets.value(name), QByteArray("switch-one"));
        QTRY_VERIFY(!device->item.modenamelist.get().contains(QLatin1String("switch-one")));
        // The write is made with the page's copy, so the stored record lost it too.
        QVERIFY(waitTask(devices.getAllDevice()));
        QVERIFY(!devices.allDevices.first().modenamelist.get().contains(QLatin1String("switch-one")));
    }

    // The page open while another writer sets switch 1's address: the page's
    // saves of another setting keep the address and show it, and the switch
    // password the secret store holds stays with the page.
    void anotherWritersAddressStaysThroughTwoSaves()
    {
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        DeviceItem record = kv652PasswordRecord();
        QVERIFY(waitTask(devices.insertDevice(record)));
        std::shared_ptr<Device> device = kv652ReadyDevice(sandbox.context(), record);
        QVERIFY(device);
        device->settings["1"]["settings"]["password"] = "switch-one";
        QVERIFY(waitTask(device->storeState()));
        const qint64 id = record.id.get();
        QTRY_VERIFY(test::storedMap(devices, id, "modenamelist").dump().find("switch-one") == std::string::npos);

        QVERIFY(test::peerChangesStoredMap(devices, id, "modenamelist",
                                           [](Json &settings) { settings["1"]["settings"]["switchIp"] = "127.0.0.7"; }));
        for (const char *tab : {"routing", "status"}) {
            device->settings["settings"]["lastViewed"] = tab;
            QVERIFY(waitTask(device->storeState()));
            QCOMPARE(device->switchAccess(QStringLiteral("1")).address, QStringLiteral("127.0.0.7"));
            QCOMPARE(device->switchAccess(QStringLiteral("1")).password, QStringLiteral("switch-one"));
            const Json stored = test::storedMap(devices, id, "modenamelist");
            QCOMPARE(stored["1"]["settings"]["switchIp"], Json("127.0.0.7"));
            QCOMPARE(stored["settings"]["lastViewed"], Json(tab));
        }
    }
};

QTEST_GUILESS_MAIN(TestKv652PasswordStore)
#include "tst_kv652_password_store.moc"
