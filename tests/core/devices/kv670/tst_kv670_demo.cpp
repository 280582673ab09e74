// The KV-670 of the demo: no connection, the installation of the family's
// resource as its port model, and changes that last for the run.
#include "core/common/line_session.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/kv670/demo_maps.h"
#include "core/devices/kv670/device.h"
#include "core/devices/kv670/family.h"
#include "peers/kv670/fake_kv670_controller.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv670;
using kelzo::test::waitTask;

namespace {

std::unique_ptr<Device> demoController(AppContext &context)
{
    auto device = std::make_unique<Device>(context);
    device->item = test::kv670Record(kDemoAddress);
    device->initSettings();
    return device;
}

QStringList aliases(const Json &list)
{
    QStringList names;
    for (const Json &entry : list)
        names << QString::fromStdString(entry.value("aliasName", std::string()));
    return names;
}

const Json &output(const Device &device, const char *alias)
{
    for (const Json &entry : device.ports["outputs"])
        if (entry["aliasName"] == alias)
            return entry;
    static const Json none;
    return none;
}

} // namespace

class TestKv670Demo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;

private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void descriptor()
    {
        const FamilyDescriptor *family = familyOf(QStringLiteral("670"));
        QVERIFY(family);
        QCOMPARE(family->name, QStringLiteral("KV-670"));
        QVERIFY(family->factory);
        QVERIFY(family->offers.testFlag(FamilyOffer::LockEditor));
        Device device(m_sandbox->context());
        const Json lockable = device.userLockableMap()["general"];
        QCOMPARE(lockable.size(), 7u);
        for (const auto &[key, entry] : lockable.items()) {
            QCOMPARE(entry["parent"], Json("general"));
            QCOMPARE(entry["enabled"], Json(false));
        }
        QCOMPARE(lockable["groupTxRouting"]["name"], Json("Group TX Routing"));
    }

    void installation()
    {
        auto device = demoController(m_sandbox->context());
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        QVERIFY(!device->session().isConnected());
        QCOMPARE(device->refresh(), 1);

        const Json &ports = device->ports;
        QCOMPARE(aliases(ports["inputs"]), (QStringList{"KV-IP726E-HD", "KV-IP726E-PC", "KV-IP726E-CAM1", "KV-IP726E-CAM2",
                                                        "KV-IP726E-SERV1", "KV-IP726E-LAPTOP2"}));
        QCOMPARE(ports["outputs"].size(), 12u);
        QCOMPARE(ports["groups"].size(), 2u);
        QCOMPARE(ports["groups"][1]["name"], Json("Single Displays"));
        QCOMPARE(aliases(ports["groups"][1]["decoders"]),
                 (QStringList{"KV-IP726D-TR", "KV-IP726D-BR", "KV-IP726D-DISP1", "KV-IP726D-DISP2", "KV-IP726D-CONF1",
                              "KV-IP726D-CONF2"}));
        QVERIFY(!ports["groups"][1].contains("encoders"));
        QCOMPARE(ports["videoWalls"][0]["rx"], (Json{{"KV-IP726D-TL"}, {"KV-IP726D-BL"}}));
        QCOMPARE(ports["scenes"].size(), 3u);
        QVERIFY(ports["scenes"][0].contains("vwConfigList"));
        QVERIFY(!ports["scenes"][1].contains("vwConfigList"));
        // The port model wins over the matrix reply, which names another source for TL.
        QCOMPARE(output(*device, "KV-IP726D-TL")["inputMatrix"], Json("KV-IP726E-PC"));
        QCOMPARE(device->settings["matrix get"]["KV-IP726D-TL"], Json("KV-IP726E-HD"));
        QCOMPARE(device->settings["settings"]["selectedGroup"], Json(2));
        QCOMPARE(device->settings["config get devicejsonstring"]["response"].size(), 18u);
        QCOMPARE(device->settings["config get device status"]["devices status"].size(), 18u);
        // The demo's port model is served as it stands, whatever the replies say.
        const Json before = device->ports;
        QCOMPARE(device->parsePorts(Json{{"matrix get", {{"KV-IP726D-TL", "KV-IP726E-HD"}}}}), before);
    }

    // A route stays for the run: a device opened later shows it, also after a
    // forced refresh, which keeps the view settings and drops the replies.
    void changesLastForTheRun()
    {
        auto device = demoController(m_sandbox->context());
        device->routeImmediate(QStringLiteral("matrix"), QStringLiteral("KV-IP726D-BR"), QStringLiteral("KV-IP726E-CAM2"));
        QCOMPARE(output(*device, "KV-IP726D-BR")["inputVideo"], Json("KV-IP726E-CAM2"));
        device->settings["settings"]["showPreviews"] = true;
        device->bumpRefresh();
        device.reset();

        auto again = demoController(m_sandbox->context());
        QCOMPARE(output(*again, "KV-IP726D-BR")["inputVideo"], Json("KV-IP726E-CAM2"));
        const Json portsBefore = again->ports;
        waitTask(again->forceRefreshFromController());
        QVERIFY(!again->session().isConnected());
        QCOMPARE(again->ports, portsBefore);
        QCOMPARE(again->settings["settings"]["showPreviews"], Json(true));
        QCOMPARE(again->settings["settings"]["selectedGroup"], Json(2));
        QVERIFY(!again->settings.contains("matrix get"));
        QVERIFY(!demoMaps(m_sandbox->context()).settings().contains("matrix get"));

        demoMaps(m_sandbox->context()).reset();
        auto fresh = demoController(m_sandbox->context());
        QCOMPARE(output(*fresh, "KV-IP726D-BR")["inputVideo"], Json("KV-IP726E-HD"));
    }
};

QTEST_GUILESS_MAIN(TestKv670Demo)
#include "tst_kv670_demo.moc"
