// The agent's Dante tools over a controller record of a sandboxed device list
// and a fake Dante device on loopback, entered by hand: routes set without
// execute are stored only, applied routes reach the device, presets are saved
// and applied, and refused calls change and send nothing.
#include "core/dante/family.h"
#include "layout_tool_harness.h"
#include "peers/dante/fake_dante_device.h"

using namespace kelzo;
using kelzo::test::FakeDanteDevice;
using kelzo::test::waitTask;

namespace {

// Builds one row of the routes argument. The receiving side comes first, then the sending side, so
// route("Stage", 1, "Desk", "L") subscribes channel 1 of Stage to channel L of Desk. The channel
// is a number on the receiving side and a name on the sending side.
Json route(const char *rx, int channel, const char *txDevice, const char *txChannel)
{
    return Json{{"rxDevice", rx}, {"rxChannelId", channel}, {"txDevice", txDevice}, {"txChannel", txChannel}};
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row of
// refusals(), so every case gets a new harness, a new fake device with no frames, and a new
// controller record. QObject has to stay the first base class because moc requires it.
class TestMcpDanteToolsPeer : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    std::unique_ptr<FakeDanteDevice> m_stage;
    // Id of the "Hall" controller as decimal text, the form the tools take in device_id. It is set
    // anew by init().
    QString m_controller;

    // Inserts a Dante device record whose data field holds the given session text unchanged, so a
    // caller can also store text that is not a valid session. Returns the new id, or a null string
    // when the insert fails.
    QString addController(const QString &tag, const QString &data)
    {
        DeviceItem item = DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", "0.0.0.0"}, {"tag", tag}, {"modelid", -1},
                                                   {"kvId", dante::kDanteKind}, {"kvIdAlt", ""}, {"displayName", "Dante"},
                                                   {"listorder", 0}, {"data", data}});
        if (!waitTask(context().devices().insertDevice(item)))
            return QString();
        // The id was -1 when the item was built. It may only be read after the insert has
        // finished, since that is what fills in the real one.
        return QString::number(item.id.get());
    }
    // Reads the session text straight from the device records rather than through a tool, so a
    // test can compare it byte for byte. An id that matches no record gives a null string.
    QString storedData(const QString &deviceId)
    {
        for (const DeviceItem &record : context().devices().allDevices)
            if (QString::number(record.id.get()) == deviceId)
                return record.data.get();
        return QString();
    }
    Json routesOf(const QString &deviceId) { return structured("dante_get_routes", Json{{"device_id", deviceId}}); }

private Q_SLOTS:
    void init()
    {
        startHarness();
        m_stage = std::make_unique<FakeDanteDevice>();
        QVERIFY(m_stage->isBound());
        // The session names the fake device by address, so the device must be bound before this
        // text is built. "Stage" is the name the routes must use as rxDevice to reach it.
        const Json session{{"manualDevices", Json::array({Json{{"name", "Stage"}, {"ip", m_stage->ip()}}})}};
        m_controller = addController(QStringLiteral("Hall"), toJsonText(session));
        QVERIFY(!m_controller.isEmpty());
    }
    void cleanup()
    {
        // The harness stops before the fake device goes away, so the device outlives everything
        // the harness runs.
        stopHarness();
        m_stage.reset();
    }

    void routesWithoutExecuteAreStoredOnly()
    {
        // Five entries, of which three count: the one with an empty rxDevice and the bare 7 are
        // dropped without failing the call.
        const Json routes = Json::array({route("Stage", 1, "Desk", "L"), route("Stage", 1, "Desk", "R"),
                                         route("Stage", 2, "Desk", "C"), route("", 3, "Desk", "C"), 7});
        const Json result = structured("dante_set_routes", Json{{"device_id", m_controller}, {"routes", routes}});
        // Comparing the whole text also pins the key order and rules out extra keys. route_count
        // is 3 here because both routes to channel 1 are counted; the sheet read back below has
        // merged them and holds 2.
        QCOMPARE(toJsonText(result),
                 QStringLiteral(R"({"domain":"dante","dry_run":true,"loaded":true,"applied":false,"route_count":3})"));
        QCOMPARE(m_stage->frames.size(), 0);
        const Json sheet = routesOf(m_controller);
        QCOMPARE(sheet["sheet"]["name"], "Hall");
        // The size_t casts are needed because QCOMPARE wants both sides to have the same type.
        QCOMPARE(sheet["sheet"]["routes"].size(), size_t(2));
        // The later of two routes to one RX channel is the working one.
        QCOMPARE(sheet["sheet"]["routes"][0]["txChannel"], "R");
        // last_known follows what was applied to devices, so a stored sheet alone leaves it empty.
        QCOMPARE(sheet["last_known"]["routes"].size(), size_t(0));

        const Json listed = structured("dante_list_controllers", Json::object());
        QCOMPARE(listed["controllers"].size(), size_t(1));
        QCOMPARE(listed["controllers"][0]["route_count"], 2);

        // A sheet that is not blank wins over the routes.
        const QString csvSheet = QStringLiteral("rxDevice,rxChannelId,txDevice,txChannel\nStage,4,Desk,L\n");
        QCOMPARE(structured("dante_set_routes", Json{{"device_id", m_controller}, {"routes", routes}, {"sheet_json", csvSheet}})["route_count"], 1);
    }

    void appliedRoutesReachTheDevice()
    {
        // No device named Ghost is in the session, so its route is the one expected to fail. The
        // other two must still go through.
        const Json routes = Json::array({route("Stage", 1, "Desk", "L"), route("Stage", 2, "Desk", "R"),
                                         route("Ghost", 1, "Desk", "L")});
        const Json result =
            structured("dante_set_routes", Json{{"device_id", m_controller}, {"routes", routes}, {"execute", true}});
        QCOMPARE(result["executed"], true);
        QCOMPARE(result["ok"], 2);
        QCOMPARE(result["failed"], 1);
        // Route in the fake device lists the channel first and then the device, the reverse of the
        // order in route().
        QCOMPARE(m_stage->subscriptions.value(1), (FakeDanteDevice::Route{"L", "Desk"}));
        QCOMPARE(m_stage->subscriptions.value(2), (FakeDanteDevice::Route{"R", "Desk"}));
        const Json sheet = routesOf(m_controller);
        // The failed Ghost route stays in the sheet, giving 3, but does not enter last_known,
        // giving 2.
        QCOMPARE(sheet["last_known"]["routes"].size(), size_t(2));
        QCOMPARE(sheet["sheet"]["routes"].size(), size_t(3));
    }

    void presetSavedAndApplied()
    {
        const Json routes = Json::array({route("Stage", 3, "Desk", "C")});
        structured("dante_set_routes", Json{{"device_id", m_controller}, {"routes", routes}});
        // The spaces around the name are trimmed on saving, so the preset is later found as
        // "Show".
        const Json saved = structured("dante_save_preset", Json{{"device_id", m_controller}, {"preset_name", " Show "}, {"notes", "evening"}});
        QCOMPARE(saved["executed"], true);
        QCOMPARE(saved["preset"]["name"], "Show");
        QCOMPARE(saved["preset"]["notes"], "evening");
        QCOMPARE(saved["preset"]["routes"].size(), size_t(1));

        // An empty array is a valid source and clears the sheet, unlike leaving routes out. The
        // one route seen after the preset is loaded can therefore only come from the preset.
        structured("dante_set_routes", Json{{"device_id", m_controller}, {"routes", Json::array()}});
        const Json loaded = structured("dante_apply_preset", Json{{"device_id", m_controller}, {"preset_name", "Show"}});
        QCOMPARE(loaded["dry_run"], true);
        QCOMPARE(loaded["route_count"], 1);
        QCOMPARE(m_stage->frames.size(), 0);
        QCOMPARE(routesOf(m_controller)["sheet"]["routes"].size(), size_t(1));

        const Json applied =
            structured("dante_apply_preset", Json{{"device_id", m_controller}, {"preset_name", "Show"}, {"execute", true}});
        QCOMPARE(applied["executed"], true);
        QCOMPARE(applied["ok"], 1);
        QCOMPARE(m_stage->subscriptions.value(3), (FakeDanteDevice::Route{"C", "Desk"}));
    }

    // Two agent sessions save a preset each on one controller at once: both
    // answer saved, and both presets are stored beside the one before them.
    void presetsSavedAtOnceKeepBoth()
    {
        structured("dante_set_routes", Json{{"device_id", m_controller}, {"routes", Json::array({route("Stage", 1, "Desk", "L")})}});
        structured("dante_save_preset", Json{{"device_id", m_controller}, {"preset_name", "Noon"}});
        // QCoro tasks start running when they are created, so all three saves are under way before
        // the first is waited for. Waiting inside the first loop would run them one after another
        // and test nothing about overlap.
        std::vector<QCoro::Task<std::optional<Json>>> calls;
        for (const char *name : {"Morning", "Evening", "Night"})
            calls.push_back(m_server->dispatch(toolCallRequest(QStringLiteral("dante_save_preset"),
                                                            Json{{"device_id", m_controller}, {"preset_name", name}})));
        for (QCoro::Task<std::optional<Json>> &call : calls) {
            const std::optional<Json> response = waitTask(std::move(call), std::chrono::milliseconds(20000));
            QVERIFY(response && response->contains("result"));
            // A refused tool call also arrives as a result, marked with isError, so the presence
            // of "result" does not prove that the save worked.
            QVERIFY2(!(*response)["result"].value("isError", false), (*response).dump().c_str());
        }
        const Json presets = routesOf(m_controller)["presets"];
        QStringList names;
        for (const Json &preset : presets) {
            names << jsonText(preset, "name");
            // Each holds the working routes as stored.
            QCOMPARE(preset["routes"].size(), size_t(1));
        }
        // Presets come back sorted by name, not in the order saved, so the outcome does not depend
        // on which call finished first.
        QCOMPARE(names, (QStringList{"Evening", "Morning", "Night", "Noon"}));
    }

    // Qt Test calls this before init(), when no record exists yet. The rows therefore carry the
    // marks @hall, @array and @other, which refusals() replaces with real ids.
    void refusals_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("id not a number") << "dante_get_routes" << R"({"device_id":"abc"})" << "bad_args" << "device_id required";
        QTest::newRow("unknown id") << "dante_get_routes" << R"({"device_id":"999"})" << "not_found" << "Unknown device_id: 999";
        QTest::newRow("not a controller") << "dante_get_routes" << R"({"device_id":"@other"})" << "not_dante"
                                          << "Device @other is not a Dante controller (kvId -15)";
        // A sheet of spaces counts as no sheet, so with routes missing too there is nothing to
        // set.
        QTest::newRow("no source") << "dante_set_routes" << R"({"device_id":"@hall","sheet_json":"  "})" << "bad_args"
                                   << "Provide routes[] or sheet_json";
        QTest::newRow("preset differs in case") << "dante_apply_preset" << R"({"device_id":"@hall","preset_name":"show","execute":true})"
                                                << "not_found" << "Unknown preset: show";
        QTest::newRow("blank preset name") << "dante_save_preset" << R"({"device_id":"@hall","preset_name":"  "})" << "bad_args"
                                           << "preset_name required";
        // Text arguments of another kind are the agent's mistake, answered with a code.
        QTest::newRow("sheet not text") << "dante_set_routes" << R"({"device_id":"@hall","sheet_json":{"routes":[]}})"
                                        << "bad_args" << "sheet_json must be a string";
        QTest::newRow("notes not text") << "dante_save_preset" << R"({"device_id":"@hall","preset_name":"A","notes":7})"
                                        << "bad_args" << "notes must be a string";
        const QString arrayStored = QStringLiteral(" is not a JSON object or could not be stored; nothing was changed");
        // The route itself is valid and execute is set, so this row shows that a failed store also
        // stops the sending.
        QTest::newRow("array set") << "dante_set_routes"
                                   << R"({"device_id":"@array","execute":true,"routes":[{"rxDevice":"Stage","rxChannelId":1,"txDevice":"Desk","txChannel":"L"}]})"
                                   << "store_failed" << "The Dante session of device @array" + arrayStored;
        QTest::newRow("array preset save") << "dante_save_preset" << R"({"device_id":"@array","preset_name":"A"})"
                                           << "store_failed" << "The Dante session of device @array" + arrayStored;
    }
    void refusals()
    {
        QFETCH(QString, tool);
        QFETCH(QString, arguments);
        QFETCH(QString, code);
        QFETCH(QString, error);
        // The session text is valid JSON but an array at the top level, which the tools cannot
        // update as a session.
        const QString arrayController = addController(QStringLiteral("Rack"), QStringLiteral(R"([{"manualDevices":[]}])"));
        const QString other = addDevice("719");
        arguments.replace(QStringLiteral("@hall"), m_controller).replace(QStringLiteral("@array"), arrayController).replace(QStringLiteral("@other"), other);
        error.replace(QStringLiteral("@array"), arrayController).replace(QStringLiteral("@other"), other);
        const QString before = storedData(arrayController);

        const Json result = call(tool, parseJson(arguments.toUtf8()));
        QCOMPARE(result.value("isError", false), true);
        const Json body = refusalBody(result);
        QCOMPARE(jsonText(body, "code"), code);
        QCOMPARE(jsonText(body, "error"), error);
        // Checked for every row, though only the @array rows aim at this record. Its text must
        // survive unchanged, not be replaced by a fresh session.
        QCOMPARE(storedData(arrayController), before);
        QCOMPARE(m_stage->frames.size(), 0);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMcpDanteToolsPeer)
#include "tst_mcp_dante_tools_peer.moc"
