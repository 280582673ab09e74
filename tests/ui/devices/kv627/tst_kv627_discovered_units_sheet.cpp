// The sheet of units discovery found stays open while the refresh goes on and
// a discovery merge changes the list under it: each add button adds the unit
// it stands beside, or nothing once a merge took that unit into a list.
#include "core/devices/kv627/device.h"
#include "peers/kv627/fake_kv627_units.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/devices/kv627/discovered_units_sheet.h"
#include "ui/widgets/device_text.h"

#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;

namespace {

// A record as discovery leaves it, connected and with group -1. The type names the list of the
// device's settings the unit belongs to.
Json discoveredUnit(const char *type, int id, const char *name, const char *ip)
{
    return Json{{"id", id}, {"name", name}, {"ip", ip}, {"type", type}, {"groupId", -1}, {"connected", true}};
}

// A record without a name gives an empty entry, so it still shows up in a comparison.
QStringList namesOf(const Json &list)
{
    QStringList names;
    for (const Json &record : list)
        names << QString::fromStdString(record.value("name", std::string()));
    return names;
}

} // namespace

// Each row opens the sheet on three units, swaps the list under it and presses a button made for
// the old list. The button must go by its unit and not by its place.
class TestKv627DiscoveredUnitsSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    // The sheet opens on Lobby, Stage and Bar; the list then changes to
    // `after`, and the button beside `pressed` is pressed.
    void aPressAddsTheUnitBesideTheButton_data()
    {
        // Columns: the list at the moment of the press, the button pressed, the names then in the
        // tx list, and the names still waiting.
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("unchanged") << QStringList{"Lobby", "Stage", "Bar"} << "Stage" << QStringList{"Stage"}
                                   << QStringList{"Lobby", "Bar"};
        QTest::newRow("an earlier unit merged away") << QStringList{"Stage", "Bar"} << "Bar" << QStringList{"Bar"}
                                                     << QStringList{"Stage"};
        QTest::newRow("reordered") << QStringList{"Bar", "Lobby", "Stage"} << "Lobby" << QStringList{"Lobby"}
                                   << QStringList{"Bar", "Stage"};
        // Stage is no longer in the list when its button is pressed, so nothing is added and the
        // others stay.
        QTest::newRow("the pressed unit merged away") << QStringList{"Lobby", "Bar"} << "Stage" << QStringList{}
                                                      << QStringList{"Lobby", "Bar"};
    }
    void aPressAddsTheUnitBesideTheButton()
    {
        QFETCH(QStringList, after);
        QFETCH(QString, pressed);
        QFETCH(QStringList, added);
        QFETCH(QStringList, left);
        test::Sandbox sandbox;
        Device device(sandbox.context());
        device.item = test::kv627Record();
        // Both lists start empty, so whatever tx holds at the end came from the press.
        device.settings["tx"] = Json::array();
        device.settings["rx"] = Json::array();
        const QMap<QString, Json> found{{"Lobby", discoveredUnit("tx", 7, "Lobby", "10.0.0.51")},
                                        {"Stage", discoveredUnit("tx", 8, "Stage", "10.0.0.52")},
                                        {"Bar", discoveredUnit("tx", 9, "Bar", "10.0.0.53")}};
        device.discoveredUnits = Json::array({found["Lobby"], found["Stage"], found["Bar"]});

        DiscoveredUnitsSheet sheet(&device);
        sheet.show();
        QPushButton *button = nullptr;
        // The button is found by its tooltip while the old list still stands, and the pointer is
        // kept across the change.
        for (QPushButton *each : sheet.chipButtons())
            if (each->toolTip() == plainToolTip(QStringLiteral("Add ") + pressed))
                button = each;
        QVERIFY(button);
        if (QByteArray(QTest::currentDataTag()) == "unchanged")
            test::saveScreenshot(&sheet, QStringLiteral("kv627_discovered_units_sheet"));

        // No event loop turns between the swap and the click, so the button is the one built for
        // the old list. With Lobby gone, Bar moves from place 2 to place 1, and a remembered place
        // would point past the end.
        Json now = Json::array();
        for (const QString &name : after)
            now.push_back(found[name]);
        device.discoveredUnits = now;
        button->click();

        QCOMPARE(namesOf(device.settings["tx"]), added);
        QCOMPARE(namesOf(device.discoveredUnits), left);
        // The sheet closes after the press, also when nothing was added.
        QVERIFY(!sheet.isVisible());
    }
};

// Provides the application object that initTestCase() themes.
QTEST_MAIN(TestKv627DiscoveredUnitsSheet)
#include "tst_kv627_discovered_units_sheet.moc"
