// The KV-670 of the demo: a controller in the process that the device's own
// session talks to, serving the installation of the family's resource;
// routes sent to it are read back by the next poll and last for the run.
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

// The polls' command texts are the keys under which their replies are stored, so a missing key
// means that reply has not come in yet.
bool holdsDumps(const Device &device)
{
    for (const QString &dump : Commands::dumpPolls())
        if (!device.settings.contains(dump.toStdString()))
            return false;
    return true;
}

// Keeps the order of the list, so comparing the result checks the order too. An entry without an
// alias gives an empty string.
QStringList aliases(const Json &list)
{
    QStringList names;
    for (const Json &entry : list)
        names << QString::fromStdString(entry.value("aliasName", std::string()));
    return names;
}

// The reference points into the device's ports, so read it again after a route or a parse. An
// unknown alias gives a null value.
const Json &output(const Device &device, const char *alias)
{
    for (const Json &entry : device.ports["outputs"])
        if (entry["aliasName"] == alias)
            return entry;
    // Static, because the returned reference has to outlive the call.
    static const Json none;
    return none;
}

} // namespace

// The demo's state hangs on the sandbox's context: devices made from the same context within a
// test meet the same demo, which is what lets a second device read the first one's routes.
class TestKv670Demo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;

    // A demo device logged in and polled once, as its page's first tick does.
    std::unique_ptr<Device> polledDemo()
    {
        auto device = std::make_unique<Device>(m_sandbox->context());
        device->item = test::kv670Record(kDemoAddress);
        // A failed login or missing dumps give a null pointer, so callers check the result before
        // using it.
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        // The replies may still be on their way when getAllSettings() ends. qWaitFor runs the
        // event loop until the dumps are stored or its timeout passes.
        if (!QTest::qWaitFor([&] { return holdsDumps(*device); }))
            return nullptr;
        // Comes after the wait, because the port model is built from the stored dumps.
        device->parsePorts(device->settings);
        return device;
    }

private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        // Needs the sandbox's context, so it has to run before the sandbox goes.
        demoMaps(m_sandbox->context()).reset();
        m_sandbox.reset();
    }

    void descriptor()
    {
        const FamilyDescriptor *family = familyOf(QStringLiteral("670"));
        QVERIFY(family);
        QCOMPARE(family->name, QStringLiteral("KV-670"));
        QVERIFY(family->factory);
        QVERIFY(family->runDemo);
        QVERIFY(family->offers.testFlag(FamilyOffer::lockEditor));
        // Neither logged in nor polled: the lockable map does not depend on a connection.
        Device device(m_sandbox->context());
        const Json lockable = device.userLockableMap()["general"];
        QCOMPARE(lockable.size(), 7u);
        for (const auto &[key, entry] : lockable.items()) {
            QCOMPARE(entry["parent"], Json("general"));
            QCOMPARE(entry["enabled"], Json(false));
        }
        QCOMPARE(lockable["groupTxRouting"]["name"], Json("Group TX Routing"));
    }

    // The session reads the installation from the demo's frames.
    void installation()
    {
        auto device = polledDemo();
        QVERIFY(device);
        QVERIFY(device->session().isGreeted());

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
        // A list of rows, each with one receiver: the wall is two high and one wide.
        QCOMPARE(ports["videoWalls"][0]["rx"], (Json{{"KV-IP726D-TL"}, {"KV-IP726D-BL"}}));
        QCOMPARE(ports["videoWalls"][0]["tx"], Json("KV-IP726E-PC"));
        QCOMPARE(ports["scenes"].size(), 3u);
        QVERIFY(ports["scenes"][0].contains("vwConfigList"));
        QVERIFY(!ports["scenes"][1].contains("vwConfigList"));
        // The installation's port model is what the demo serves: TL shows PC, with its unit's own txName.
        QCOMPARE(output(*device, "KV-IP726D-TL")["inputMatrix"], Json("KV-IP726E-PC"));
        QCOMPARE(output(*device, "KV-IP726D-TL")["txName"], Json("NCE7200-02D4E6F00535"));
        QCOMPARE(output(*device, "KV-IP726D-TL")["videoWallName"], Json("2x1-2x1_2x1"));
        // The stored reply is keyed by receiver and holds the transmitter.
        QCOMPARE(device->settings["matrix get"]["KV-IP726D-TL"], Json("KV-IP726E-PC"));
        // 6 inputs and 12 outputs make the 18 units of the dump and of the status below.
        QCOMPARE(device->settings["config get devicejsonstring"]["response"].size(), 18u);
        QCOMPARE(device->settings["config get device status"]["devices status"].size(), 18u);
    }

    // The receiver starts on KV-IP726E-HD for both signals, so that name in a column means the
    // route left this signal alone.
    void routeReadsBack_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::newRow("matrix moves video and audio") << "matrix" << "KV-IP726E-CAM2" << "KV-IP726E-CAM2";
        QTest::newRow("video keeps the audio") << "video" << "KV-IP726E-CAM2" << "KV-IP726E-HD";
        QTest::newRow("audio keeps the video") << "audio" << "KV-IP726E-HD" << "KV-IP726E-CAM2";
    }

    // A route shows at once, goes to the demo as a command, and the next poll reads it back from the demo.
    void routeReadsBack()
    {
        QFETCH(QString, mode);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        auto device = polledDemo();
        QVERIFY(device);
        // Checks the starting point; without it the rows that keep a signal would prove nothing.
        QCOMPARE(output(*device, "KV-IP726D-BR")["inputVideo"], Json("KV-IP726E-HD"));

        device->routeImmediate(mode, QStringLiteral("KV-IP726D-BR"), QStringLiteral("KV-IP726E-CAM2"));
        waitTask(device->getAllSettings());
        // The first poll already stored a value under this key, so waiting for the key would not
        // do. QTRY_COMPARE runs the event loop until the new value has replaced it.
        QTRY_COMPARE(device->settings["matrix audio get"]["KV-IP726D-BR"], Json(audio.toStdString()));
        QTRY_COMPARE(device->settings["matrix video get"]["KV-IP726D-BR"], Json(video.toStdString()));
        // This reply follows the video: after an audio route it still names KV-IP726E-HD.
        QTRY_COMPARE(device->settings["matrix get"]["KV-IP726D-BR"], Json(video.toStdString()));
        // routeImmediate() has already changed the ports. Building them again from the settings
        // makes the checks below test what was read back.
        device->parsePorts(device->settings);
        QCOMPARE(output(*device, "KV-IP726D-BR")["inputVideo"], Json(video.toStdString()));
        QCOMPARE(output(*device, "KV-IP726D-BR")["inputAudio"], Json(audio.toStdString()));
    }

    // The wall command is sent directly, without routeImmediate(), so the new source can be seen
    // once the demo's next reply is stored.
    void wallSourceReadsBack()
    {
        auto device = polledDemo();
        QVERIFY(device);
        QVERIFY(device->send(Commands::wallSource(QStringLiteral("2x1-2x1_2x1"), QStringLiteral("KV-IP726E-CAM1"))));
        waitTask(device->getAllSettings());
        QTRY_COMPARE(device->settings["vw get"]["2x1-2x1_2x1"]["tx"], Json("KV-IP726E-CAM1"));
    }

    // A route stays for the run: a device opened later reads it, also after a
    // forced refresh, which keeps the view settings and reads the installation again.
    void changesLastForTheRun()
    {
        auto device = polledDemo();
        QVERIFY(device);
        device->routeImmediate(QStringLiteral("matrix"), QStringLiteral("KV-IP726D-BR"), QStringLiteral("KV-IP726E-CAM2"));
        QCOMPARE(output(*device, "KV-IP726D-BR")["inputVideo"], Json("KV-IP726E-CAM2"));
        // The first device is gone before the second one logs in, so the route below is read from
        // the demo, not from the device that set it.
        device.reset();

        auto again = polledDemo();
        QVERIFY(again);
        QCOMPARE(output(*again, "KV-IP726D-BR")["inputVideo"], Json("KV-IP726E-CAM2"));
        // Stands for a view setting that does not come from the controller; the refresh has to
        // leave it in place.
        again->settings["settings"]["showPreviews"] = true;
        // A copy, to compare with the ports after the refresh.
        const Json portsBefore = again->ports;
        waitTask(again->forceRefreshFromController());
        QVERIFY(holdsDumps(*again));
        QCOMPARE(again->ports, portsBefore);
        QCOMPARE(again->settings["settings"]["showPreviews"], Json(true));
        again.reset();

        // With its maps dropped the demo starts from the installation again, and the receiver is
        // back on KV-IP726E-HD. The device before it is closed first.
        demoMaps(m_sandbox->context()).reset();
        auto fresh = polledDemo();
        QVERIFY(fresh);
        QCOMPARE(output(*fresh, "KV-IP726D-BR")["inputVideo"], Json("KV-IP726E-HD"));
    }
};

QTEST_GUILESS_MAIN(TestKv670Demo)
#include "tst_kv670_demo.moc"
