// The Dante device object against fake Dante devices on loopback: RX
// addresses come from discovery and from manual devices, an unknown RX device
// fails with the reason, and logging in sends nothing.
#include "core/app/app_context.h"
#include "core/dante/device.h"
#include "core/devices/framework/family_descriptor.h"
#include "peers/dante/fake_dante_device.h"
#include "peers/dnssd/fake_dns_sd_browser.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::dante;
using namespace std::chrono_literals;
using test::FakeDanteDevice;
using test::waitTask;

namespace {

constexpr DanteArcWindows kDeviceArcWindows{200ms, 200ms};

// Builds a route whose sender is always the device "Desk", so the tests vary only the receiver and
// the two channels.
DanteRouteEntry danteRoute(const QString &rx, int channel, const QString &txChannel)
{
    return {rx, channel, std::nullopt, QStringLiteral("Desk"), txChannel};
}

} // namespace

class TestDanteDevicePeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void applyResolvesRxAddresses()
    {
        // The two fakes are reached by different paths: this one is announced through the browser,
        // the other is entered as a manual device.
        FakeDanteDevice found;
        FakeDanteDevice manual;
        QVERIFY(found.isBound() && manual.isBound());
        test::Sandbox sandbox;
        test::FakeDnsSdBrowser browser;
        Device device(sandbox.context(), &browser, kDeviceArcWindows);

        DeviceItem record;
        record.id = 3;
        record.kvId = QString::fromLatin1(kDanteKind);
        QCOMPARE(waitTask(device.login(record)), ConnResult::success);
        // Neither fake has seen a frame and no browse is running: login leaves discovery to the
        // explicit start below.
        QCOMPARE(found.frames.size() + manual.frames.size(), 0);
        QCOMPARE(browser.started, 0);

        waitTask(device.discovery().start());
        DnsSdService arc;
        arc.type = DanteDiscovery::kArcType;
        arc.name = QStringLiteral("Stage-Box");
        arc.addresses = {found.address()};
        arc.port = 4440;
        // The announcement has to follow the start, because it is delivered only while a browse is
        // running.
        QVERIFY(browser.announce(arc));
        DanteDiscoveredDevice rack;
        rack.name = QStringLiteral("Rack");
        rack.ip = manual.ip();
        device.discovery().seedManualDevices({rack});

        // Names are matched with their case, so "stage-box" does not find the announced
        // "Stage-Box".
        QCOMPARE(device.resolveDeviceIp(QStringLiteral("stage-box")), std::nullopt);
        const DanteRouteApplyResult result = waitTask(device.applyRoutes(
            {danteRoute("Stage-Box", 1, "L"), danteRoute("Rack", 2, "R"), danteRoute("Ghost", 1, "L")}));
        QCOMPARE(result.items.size(), 3);
        QVERIFY(result.items[0].ok);
        QVERIFY(result.items[1].ok);
        // A receiver without an address gets its own failed entry in the result, and the routes to
        // the other two still go through.
        QVERIFY(!result.items[2].ok);
        QCOMPARE(result.items[2].error, std::optional<QString>(QStringLiteral("No IP for RX Ghost")));
        // The fake keeps its subscriptions by RX channel, each with the TX channel and the TX
        // device.
        QCOMPARE(found.subscriptions.value(1), (FakeDanteDevice::Route{"L", "Desk"}));
        QCOMPARE(manual.subscriptions.value(2), (FakeDanteDevice::Route{"R", "Desk"}));

        // A preset's routes run the same way; clearing removes them.
        DanteRoutePreset preset;
        preset.routes = {danteRoute("Rack", 3, "C")};
        QCOMPARE(waitTask(device.applyPresetRoutes(preset)).okCount(), 1);
        QCOMPARE(manual.subscriptions.value(3), (FakeDanteDevice::Route{"C", "Desk"}));
        // Channel 2 was set by the first apply, so there is a subscription to remove.
        QCOMPARE(waitTask(device.clearRoutes({danteRoute("Rack", 2, "R")})).okCount(), 1);
        QVERIFY(!manual.subscriptions.contains(2));

        // Disposing the device also stops its discovery and closes its client, so it must come
        // after the last route call.
        waitTask(device.dispose());
        QCOMPARE(device.discovery().phase(), DanteDiscoveryPhase::stopped);
        QVERIFY(device.client().isClosed());
    }

    void familyMakesTheDevice()
    {
        // Looks the family up by the same kind string that the first test stores in its device
        // record.
        const FamilyDescriptor *family = familyOf(QString::fromLatin1(kDanteKind));
        QVERIFY(family && family->factory);
        QCOMPARE(family->login, LoginRule::logIn);
        test::Sandbox sandbox;
        const DeviceObjectPtr made = family->factory(sandbox.context());
        // The cast gives null for any other device type, so this checks the concrete class behind
        // the factory's pointer.
        QVERIFY(dynamic_cast<Device *>(made.get()));
    }
};

QTEST_GUILESS_MAIN(TestDanteDevicePeer)
#include "tst_dante_device_peer.moc"
