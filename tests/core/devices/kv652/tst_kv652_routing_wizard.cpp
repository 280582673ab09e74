// The KV-652/653 routing wizard's model: the field checks, the work done
// when steps are left forwards (switch objects rebuilt, unassigned entries,
// totals, joined lists) or undone backwards, refused moves, and port
// assignment into the right slots with the right VLANs.
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/routing_wizard.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/sandbox.h"

#include <QtTest>
#include <optional>

using namespace kelzo;
using namespace kelzo::kv652;
using kelzo::test::PoeSwitchSetup;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

DeviceItem kv652WizardRecord(const Json &settings)
{
    Json map = {{"id", 74}, {"tag", "PoE"}, {"ipaddr", "10.0.0.2"}, {"username", "admin"}, {"password", "own"},
                {"modelid", 652}, {"kvId", "652"}, {"kvIdAlt", ""}, {"displayName", "KV-652"},
                {"modenamelist", settings.is_null() ? std::string() : settings.dump()}, {"portnamelist", ""},
                {"savemodelist", ""}, {"data", "{}"}, {"layoutData", ""}, {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace

class TestKv652RoutingWizard : public QObject
{
    Q_OBJECT

private slots:
    void fieldChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("problem");
        const std::optional<QString> ok;
        QTest::newRow("ports 24") << "ports" << "24" << ok;
        QTest::newRow("ports 48") << "ports" << "48" << ok;
        QTest::newRow("ports 36") << "ports" << "36" << std::optional<QString>("24 / 48");
        QTest::newRow("ports empty") << "ports" << "" << std::optional<QString>("24 / 48");
        QTest::newRow("address") << "address" << "192.168.1.20" << ok;
        QTest::newRow("address demo") << "address" << "999.999.999.999" << ok;
        QTest::newRow("address empty") << "address" << "" << std::optional<QString>("IP");
        QTest::newRow("address name") << "address" << "abc" << std::optional<QString>("IPv4, e.g. 192.168.1.20");
        QTest::newRow("address with port") << "address" << "10.0.0.2:80" << std::optional<QString>("IPv4, e.g. 192.168.1.20");
        QTest::newRow("address octet") << "address" << "10.0.0.256" << std::optional<QString>("IPv4, e.g. 192.168.1.20");
        QTest::newRow("password empty") << "password" << "" << std::optional<QString>("Password");
        QTest::newRow("password") << "password" << "x" << ok;
        QTest::newRow("count 0") << "count" << "0" << ok;
        QTest::newRow("count blanks") << "count" << " 12 " << ok;
        QTest::newRow("count negative") << "count" << "-1" << std::optional<QString>("< 0");
        QTest::newRow("count letter") << "count" << "x" << std::optional<QString>("< 0");
        QTest::newRow("count empty") << "count" << "" << std::optional<QString>("< 0");
        QTest::newRow("count plus") << "count" << "+3" << std::optional<QString>("< 0");
    }
    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, problem);
        std::optional<QString> found;
        if (field == QLatin1String("ports"))
            found = wizardPortCountProblem(text);
        else if (field == QLatin1String("address"))
            found = wizardAddressProblem(text);
        else if (field == QLatin1String("password"))
            found = wizardRequiredProblem(text, QStringLiteral("Password"));
        else
            found = wizardCountProblem(text);
        QCOMPARE(found, problem);
        // The saving reads what the check passed.
        if (field == QLatin1String("count"))
            QCOMPARE(wizardWholeNumber(text).has_value(), !problem.has_value());
    }

    // Two switches through steps 1 to 3, as the page drives the model.
    void stepsBuildTheSwitchesAndTheirPorts()
    {
        test::Sandbox sandbox;
        Device device(sandbox.context());
        device.item = kv652WizardRecord(Json());
        device.init();
        RoutingWizard wizard(device);
        const Json untouched = device.settings;

        // Step 1: two switches; the new one starts from the record's address and login.
        wizard.setSwitchCount(2);
        wizard.changed[0] = wizard.completed[0] = true;
        QCOMPARE(wizard.goToStep(1, true), RoutingWizard::Move::moved);
        QCOMPARE(wizard.switchText(2, "switchIp"), QStringLiteral("10.0.0.2"));
        QCOMPARE(wizard.switchText(2, "password"), QStringLiteral("own"));
        QCOMPARE(wizard.switchNumber(2, "switchPortCount"), std::optional<qint64>(24));
        QVERIFY(!wizard.working["1"].contains("/en/poe_summary.htm"));

        // Step 2 left twice with changes: the totals are sums, not doubled.
        const int counts[2][3] = {{4, 2, 1}, {2, 3, 1}};
        for (int n = 1; n <= 2; ++n) {
            Json &s = wizard.editSwitch(n);
            s["inputCount"] = counts[n - 1][0];
            s["outputCount"] = counts[n - 1][1];
            s["linkPortCount"] = counts[n - 1][2];
        }
        wizard.changed[1] = wizard.completed[1] = true;
        wizard.leaveStep(1);
        QCOMPARE(wizard.goToStep(2, true), RoutingWizard::Move::moved);
        QCOMPARE(wizard.working["settings"]["inputCount"].get<int>(), 6);
        QCOMPARE(wizard.working["settings"]["outputCount"].get<int>(), 5);
        QCOMPARE(wizard.working["settings"]["linkPortCount"].get<int>(), 2);
        QCOMPARE(int(wizard.working["2"]["settings"]["inputs"].size()), 2);
        QVERIFY(wizard.working["2"]["settings"]["inputs"][0]["portNumber"].is_null());

        // Step 3: slots run over the switches, kind by kind.
        QCOMPARE(wizard.offsetOf(2, WizardPortKind::input), 4);
        QCOMPARE(wizard.offsetOf(2, WizardPortKind::output), 2);
        wizard.assignPort(2, WizardPortKind::input, 1, 7);
        const Json &entry = wizard.working["2"]["settings"]["inputs"][1];
        QCOMPARE(entry["vid"].get<int>(), 207);
        QCOMPARE(entry["position"].get<int>(), 5);
        QCOMPARE(entry["switchId"].get<QString>(), QStringLiteral("2"));
        QCOMPARE(entry["type"].get<QString>(), QStringLiteral("Tx"));
        QCOMPARE(entry["vlanExists"].get<bool>(), false);
        QCOMPARE(wizard.assignedPort(2, WizardPortKind::input, 1), std::optional<int>(7));
        QCOMPARE(wizard.assignedPort(2, WizardPortKind::input, 0), std::nullopt);

        // Leaving step 3 joins the switches' lists, switch 1's first.
        wizard.assignPort(1, WizardPortKind::input, 0, 3);
        wizard.completed[2] = true;
        QCOMPARE(wizard.goToStep(3, false), RoutingWizard::Move::moved);
        const Json &inputs = wizard.working["settings"]["inputs"];
        QCOMPARE(int(inputs.size()), 6);
        QCOMPARE(inputs[0]["portNumber"].get<int>(), 3);
        QCOMPARE(inputs[5]["vid"].get<int>(), 207);

        // A check that finds a VLAN missing reopens the step; one that finds all marks them.
        wizard.completed[3] = true;
        wizard.takeVlanCheck(1, {true, false});
        QVERIFY(!wizard.completed[3]);
        wizard.takeVlanCheck(2, {true, true});
        QCOMPARE(wizard.working["2"]["settings"]["inputs"][1]["vlanExists"].get<bool>(), true);

        // The device's own settings were never touched until the result is applied;
        // the rebuilt switch objects hold nothing but their settings then.
        QCOMPARE(device.settings, untouched);
        device.applyRoutingSetup(wizard.working);
        QCOMPARE(device.portCount, 48);
        QCOMPARE(device.ports["3"]["name"].get<QString>(), QStringLiteral("Input 1"));
        QCOMPARE(device.ports["31"]["type"].get<QString>(), QStringLiteral("Tx"));
        QCOMPARE(device.settings["2"]["/en/vlan.cgi?act=modify&VID=207"]["numPorts"].get<int>(), 24);
    }

    void movesBackAndRefusals()
    {
        test::Sandbox sandbox;
        Device device(sandbox.context());
        device.item = kv652WizardRecord(test::poeSettings({{"10.0.0.2", "admin", "pw", 24, {3}, {5}}}, true));
        device.init();
        RoutingWizard wizard(device);

        // Forwards from an incomplete step is refused, also by a far tab.
        QCOMPARE(wizard.goToStep(3, false), RoutingWizard::Move::stay);
        QCOMPARE(wizard.currentStep, 0);
        QCOMPARE(wizard.goToStep(0, false), RoutingWizard::Move::stay);

        // Unchanged steps keep the earlier setup's entries.
        for (int step = 0; step < 3; ++step) {
            wizard.completed[size_t(step)] = true;
            QCOMPARE(wizard.goToStep(step + 1, false), RoutingWizard::Move::moved);
        }
        QCOMPARE(wizard.assignedPort(1, WizardPortKind::input, 0), std::optional<int>(3));
        QCOMPARE(wizard.goToStep(4, false), RoutingWizard::Move::submit);
        QVERIFY(!wizard.anyChanged());

        // Back from step 4 without a change undoes nothing; a changed flag empties the lists.
        wizard.completed[3] = true;
        QCOMPARE(wizard.goToStep(2, false), RoutingWizard::Move::moved);
        QVERIFY(wizard.completed[2] && wizard.completed[3]);
        wizard.currentStep = 3;
        QCOMPARE(wizard.goToStep(1, true), RoutingWizard::Move::moved);
        QVERIFY(!wizard.completed[3]);
        QVERIFY(wizard.working["1"]["settings"]["inputs"].empty());
        QCOMPARE(wizard.countOf(1, WizardPortKind::input), 1);
        // Back from step 2 with a change clears its completion and the later ones.
        QCOMPARE(wizard.goToStep(0, true), RoutingWizard::Move::moved);
        QVERIFY(!wizard.completed[1] && !wizard.completed[2]);
        QVERIFY(wizard.completed[0]);
    }
};

QTEST_GUILESS_MAIN(TestKv652RoutingWizard)
#include "tst_kv652_routing_wizard.moc"
