// Renaming a KV-752 unit: the name is sanitised, and the unit list, the three
// route maps and the port lists follow at once, without waiting for the
// controller. Worked on the demo controller, which answers in the process.
#include "core/common/line_session.h"
#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv752;
using kelzo::test::waitTask;

namespace {

// Each map has decoder names as keys and encoder names as values. Renaming a decoder therefore
// moves a key, while renaming an encoder changes every value that names it.
const char *const kRouteMaps[] = {"matrix get", "matrix audio get", "matrix video get"};

// Decoders 003 (Lobby) and 001 (Bar), encoders 002 (Laptop) and 001 (Camera),
// each decoder on Laptop; a receiver without any id.
std::unique_ptr<Device> installation(AppContext &context)
{
    // Settings and ports are filled by hand and there is no login, so the rename tests see only
    // what the device changes by itself.
    auto device = std::make_unique<Device>(context);
    device->item.ipaddr = QStringLiteral("999.999.999.999");
    device->item.kvId = QStringLiteral("752");
    // The order matters to the tests: ids run 003 before 001, so sorting shows, and the receiver
    // without an id sits at index 4, where renameRefused picks it up.
    const Json units = Json::array({
        {{"deviceType", "Receiver"}, {"decId", "003"}, {"trueName", "DEC-003"}, {"aliasName", "Lobby"}},
        {{"deviceType", "Transmitter"}, {"encId", "002"}, {"trueName", "ENC-002"}, {"aliasName", "Laptop"}},
        {{"deviceType", "Receiver"}, {"decId", "001"}, {"trueName", "DEC-001"}, {"aliasName", "Bar"}},
        {{"deviceType", "Transmitter"}, {"encId", "001"}, {"trueName", "ENC-001"}, {"aliasName", "Camera"}},
        {{"deviceType", "Receiver"}, {"trueName", "Projector"}},
    });
    device->settings = {{"config get devicejsonstring", {{"response", units}}}, {"settings", Json::object()}};
    for (const char *map : kRouteMaps)
        device->settings[map] = {{"Lobby", "Laptop"}, {"Bar", "Laptop"}};
    // The outputs repeat the encoder's name in three fields of their own, so a rename must reach
    // them as well as the maps.
    const Json routed = {{"inputMatrix", "Laptop"}, {"inputVideo", "Laptop"}, {"inputAudio", "Laptop"}};
    Json lobby = units[0];
    lobby.update(routed);
    Json bar = units[2];
    bar.update(routed);
    // These are copies of the units, not references, so changing the unit list alone would leave
    // the ports with the old name. Lobby and Laptop come first in their lists, which the index
    // checks rely on.
    device->ports = {{"outputs", Json::array({lobby, bar})}, {"inputs", Json::array({units[1], units[3]})}};
    return device;
}

// Returns a copy, or a null Json if no unit has the id. Tests look a unit up again after a rename
// to see what the device itself now holds.
Json unitWithId(const Device &device, const char *idKey, const char *id)
{
    for (const Json &unit : device.settings["config get devicejsonstring"]["response"])
        if (json::memberLooseText(unit, idKey) == QLatin1String(id))
            return unit;
    return Json();
}

} // namespace

// Each slot builds its own device, so a rename in one test is not seen by the next; only the
// sandbox is shared.
class TestKv752UnitNames : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void nameableUnitsSortedById()
    {
        auto device = installation(m_sandbox.context());
        QStringList decoders;
        for (const Json &unit : device->nameableUnits(false))
            decoders << json::memberLooseText(unit, "aliasName");
        // The projector has no id: it cannot be named.
        QCOMPARE(decoders, (QStringList{"Bar", "Lobby"}));
        // True asks for encoders and false for decoders, the same flag that renameUnit takes
        // first.
        QCOMPARE(device->nameableUnits(true).size(), 2);
    }

    void renameDecoderMovesItsRoutes()
    {
        auto device = installation(m_sandbox.context());
        Json lobby = unitWithId(*device, "decId", "003");
        QVERIFY(device->renameUnit(false, QStringLiteral("Hall"), lobby));
        for (const char *map : kRouteMaps) {
            const Json &routes = device->settings[map];
            // The old key must be gone as well as the new one present, or the decoder would appear
            // twice. Its value stays Laptop, since only the decoder was renamed.
            QVERIFY2(!routes.contains("Lobby") && json::memberLooseText(routes, "Hall") == QLatin1String("Laptop"), map);
            QCOMPARE(json::memberLooseText(routes, "Bar"), QStringLiteral("Laptop"));
        }
        QCOMPARE(json::memberLooseText(unitWithId(*device, "decId", "003"), "aliasName"), QStringLiteral("Hall"));
        QCOMPARE(json::memberLooseText(device->ports["outputs"][0], "aliasName"), QStringLiteral("Hall"));
        // The renamed output keeps its place at index 0 and its neighbour is untouched.
        QCOMPARE(json::memberLooseText(device->ports["outputs"][1], "aliasName"), QStringLiteral("Bar"));
    }

    void renameEncoderFollowsIntoRoutesAndPorts()
    {
        auto device = installation(m_sandbox.context());
        Json laptop = unitWithId(*device, "encId", "002");
        QSignalSpy changes(device.get(), &DeviceObject::changed);
        // Outer spaces are dropped and the inner run of three becomes a single underscore, giving
        // Main_Hall.
        QVERIFY(device->renameUnit(true, QStringLiteral("  Main   Hall  "), laptop));
        // One rename touches the unit list, three maps and both port lists, yet listeners are told
        // once, and with the names flag alone.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::names));
        for (const char *map : kRouteMaps)
            QCOMPARE(json::memberLooseText(device->settings[map], "Lobby"), QStringLiteral("Main_Hall"));
        // Both decoders were on Laptop, so all six fields, three in each output, must carry the
        // new name.
        for (const Json &output : device->ports["outputs"])
            for (const char *field : {"inputMatrix", "inputVideo", "inputAudio"})
                QCOMPARE(json::memberLooseText(output, field), QStringLiteral("Main_Hall"));
        QCOMPARE(json::memberLooseText(device->ports["inputs"][0], "aliasName"), QStringLiteral("Main_Hall"));
        QCOMPARE(json::memberLooseText(device->ports["inputs"][1], "aliasName"), QStringLiteral("Camera"));
    }

    void renameRefused_data()
    {
        QTest::addColumn<QString>("idKey");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("blank") << "decId" << "003" << "   ";
        QTest::newRow("unchanged") << "decId" << "003" << "Lobby";
        // The comparison comes after sanitising: with its spaces dropped this is Laptop again, so
        // nothing is renamed.
        QTest::newRow("unchanged once sanitised") << "encId" << "002" << " Laptop ";
        QTest::newRow("no id") << "" << "" << "Stage";
    }
    void renameRefused()
    {
        QFETCH(QString, idKey);
        QFETCH(QString, id);
        QFETCH(QString, name);
        auto device = installation(m_sandbox.context());
        // Full copies taken beforehand, so a refused rename that changed any part of the settings
        // or ports is caught.
        const Json settingsBefore = device->settings;
        const Json portsBefore = device->ports;
        // An empty idKey stands for the receiver without an id, which no lookup by id can find, so
        // it is taken by its index.
        Json unit = idKey.isEmpty() ? device->settings["config get devicejsonstring"]["response"][4]
                                    : unitWithId(*device, idKey.toLatin1().constData(), id.toLatin1().constData());
        QVERIFY(!device->renameUnit(idKey == QLatin1String("encId"), name, unit));
        QCOMPARE(device->settings, settingsBefore);
        QCOMPARE(device->ports, portsBefore);
    }

    // Edits go one after the other; only the applied ones count.
    void applyEditsCountsApplied()
    {
        auto device = installation(m_sandbox.context());
        // The middle edit gives Lobby its present name and is refused, so 2 of the 3 count. The
        // edit after it must still be applied.
        QList<UnitNameEdit> edits{{unitWithId(*device, "decId", "001"), false, QStringLiteral("Foyer")},
                                  {unitWithId(*device, "decId", "003"), false, QStringLiteral("Lobby")},
                                  {unitWithId(*device, "encId", "001"), true, QStringLiteral("Stage_Cam")}};
        QCOMPARE(waitTask(device->applyUnitNameEdits(edits)), 2);
        QCOMPARE(json::memberLooseText(unitWithId(*device, "decId", "001"), "aliasName"), QStringLiteral("Foyer"));
        QCOMPARE(json::memberLooseText(unitWithId(*device, "encId", "001"), "aliasName"), QStringLiteral("Stage_Cam"));
    }

    // The demo controller's units answer the sync with their own names.
    void demoSyncCountsUnits()
    {
        // Built without installation(), as the units here must come from the demo controller
        // through login and pullAll before their names can be synced.
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item.ipaddr = QStringLiteral("999.999.999.999");
        device->item.kvId = QStringLiteral("752");
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->pullAll());
        const UnitNameSync result = waitTask(device->syncUnitNames());
        // The counts are kept by kind: 3 encoders and 4 decoders.
        QCOMPARE(result.enc, 3);
        QCOMPARE(result.dec, 4);
        QCOMPARE(json::memberLooseText(unitWithId(*device, "encId", "002"), "aliasName"), QStringLiteral("PC"));
        QCOMPARE(json::memberLooseText(unitWithId(*device, "decId", "002"), "aliasName"), QStringLiteral("Conference"));
    }
};

QTEST_MAIN(TestKv752UnitNames)
#include "tst_kv752_unit_names.moc"
