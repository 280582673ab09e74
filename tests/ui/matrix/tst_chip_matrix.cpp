/*
 * Drives the input and output chip matrices with real mouse clicks against a fake matrix device
 * and checks what the chips then show. Both widgets share one device object, which holds the port
 * map, the chosen chips and the refresh counter. A tap changes the choice lists in the device; the
 * port map changes when cleanupChips turns the choice into a route, and bumping the counter makes
 * the chips read it again. The device and page are made anew for every test, so no choice carries
 * over.
 */
#include "core/matrix/chip_model.h"
#include "peers/fake_matrix.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/app/theme.h"
#include "ui/widgets/matrix/chip_matrix.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;

namespace {

// Input 1 feeds outputs 1 and 2, input 3 output 3; the rest is unrouted and
// some ports are hidden, which the chips ignore.
const char *const kPorts = R"({
  "inputs": {"1": {"name": "Camera", "out": ["1", "2"], "position": "1"},
             "2": {"name": "Laptop", "out": [], "position": "2", "show": false},
             "3": {"name": "Player", "out": ["3"], "position": "3"},
             "4": {"name": "Desk", "out": [], "position": "4"}},
  "outputs": {"1": {"name": "Projector", "in": "1", "position": "1"},
              "2": {"name": "Screen", "in": "1", "position": "2", "show": false},
              "3": {"name": "Monitor", "in": "3", "position": "3"},
              "4": {"name": "Stream", "in": null, "position": "4"},
              "5": {"name": "Record", "in": "", "position": "5"},
              "6": {"name": "Spare", "position": "6"}}})";

// Chip numbers start at 1 and list positions at 0. value() gives nullptr for a number past the
// end, so callers must ask for a chip that exists.
RoutingChip *chip(ChipMatrix &matrix, int number)
{
    return matrix.chips().value(number - 1);
}

void tap(ChipMatrix &matrix, int number)
{
    QTest::mouseClick(chip(matrix, number), Qt::LeftButton);
}

} // namespace

class TestChipMatrix : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::shared_ptr<test::fakematrix::Device> m_device;
    std::unique_ptr<QWidget> m_page;
    // The page owns both matrices as their parent, so these pointers are valid from init() until
    // cleanup() resets the page.
    InputChipMatrix *m_inputs = nullptr;
    OutputChipMatrix *m_outputs = nullptr;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_device = std::make_shared<test::fakematrix::Device>(m_sandbox.context());
        // The ports must be in place before the matrices are built below, as nothing bumps the
        // counter afterwards to make them read the map.
        m_device->ports = Json::parse(kPorts);
        m_page = std::make_unique<QWidget>();
        m_page->resize(800, 480);
        auto *layout = new QVBoxLayout(m_page.get());
        m_outputs = new OutputChipMatrix(m_device, m_page.get());
        m_inputs = new InputChipMatrix(m_device, m_page.get());
        layout->addWidget(m_outputs);
        layout->addWidget(m_inputs);
        layout->addStretch(1);
        m_page->show();
        // Layout sizes are settled once the window is exposed; the width check and the clicks at
        // chip centres depend on that.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }
    void cleanup() { m_page.reset(); }

    void everyPortIsAChipInKeyOrder()
    {
        QStringList inputs, outputs;
        for (RoutingChip *c : m_inputs->chips())
            inputs << QString::number(c->number()) + c->name();
        for (RoutingChip *c : m_outputs->chips())
            outputs << QString::number(c->number()) + c->name();
        QCOMPARE(inputs, (QStringList{"1Camera", "2Laptop", "3Player", "4Desk"}));
        QCOMPARE(outputs, (QStringList{"1Projector", "2Screen", "3Monitor", "4Stream", "5Record", "6Spare"}));
        // A chip's name label takes a quarter of the 800 pixels that init() gives the page, which
        // is 200.
        QCOMPARE(chip(*m_inputs, 1)->findChild<QLabel *>("chipName")->width(), 800 / 4);
        test::saveScreenshot(m_page.get(), QStringLiteral("chip_grid"));
    }

    void inputTooltips_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<QString>("tooltip");
        // The ids "1" and "2" under "out" are resolved to output names, and Screen is listed
        // although its show flag is false.
        QTest::newRow("feeds two") << 1 << "Outputs:\nProjector, Screen";
        QTest::newRow("feeds nothing") << 2 << "Outputs:\nNo Outputs";
    }
    void inputTooltips()
    {
        QFETCH(int, input);
        QFETCH(QString, tooltip);
        QCOMPARE(chip(*m_inputs, input)->toolTip(), tooltip);
    }

    void outputSources_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("source");
        QTest::newRow("fed by input 3") << 3 << "Player";
        // Null, an empty string and an absent "in" key all mean unrouted and give the same text.
        QTest::newRow("null") << 4 << "No Outputs";
        QTest::newRow("empty") << 5 << "No Outputs";
        QTest::newRow("missing") << 6 << "No Outputs";
    }
    void outputSources()
    {
        QFETCH(int, output);
        QFETCH(QString, source);
        QCOMPARE(chip(*m_outputs, output)->source(), source);
        // An output shows its source on the chip itself and carries no tooltip, unlike an input.
        QVERIFY(chip(*m_outputs, output)->toolTip().isEmpty());
    }

    void inputTapsSelectOneInput()
    {
        const int before = m_device->refresh();
        tap(*m_inputs, 1);
        QCOMPARE(m_device->choiceChipListInput, QStringList{"1"});
        tap(*m_inputs, 2);
        // The second tap replaces the choice instead of adding to it, so the list never holds two
        // inputs here.
        QCOMPARE(m_device->choiceChipListInput, QStringList{"2"});
        QVERIFY(chip(*m_inputs, 2)->isSelected());
        QVERIFY(!chip(*m_inputs, 1)->isSelected());
        // Tapping the chosen input again clears the choice.
        tap(*m_inputs, 2);
        QVERIFY(m_device->choiceChipListInput.isEmpty());
        // Each of the three taps, the clearing one included, raises the counter by one.
        QCOMPARE(m_device->refresh(), before + 3);
    }

    void outputTapsToggleEachOutput()
    {
        tap(*m_outputs, 3);
        tap(*m_outputs, 1);
        // The list keeps the order of the taps, 3 before 1, and not the order of the ports.
        QCOMPARE(m_device->choiceChipListOutput, (QStringList{"3", "1"}));
        tap(*m_outputs, 3);
        QCOMPARE(m_device->choiceChipListOutput, QStringList{"1"});
        QVERIFY(chip(*m_outputs, 1)->isSelected());
        QVERIFY(!chip(*m_outputs, 3)->isSelected());
    }

    // A family sends the route, cleans up and bumps the counter: the chips show the new connections.
    void routeShowsAfterCleanup()
    {
        tap(*m_inputs, 4);
        tap(*m_outputs, 1);
        tap(*m_outputs, 4);
        // Carries the pending choice, input 4 to outputs 1 and 4, into the port map; a true result
        // means there was a route to apply.
        QVERIFY(cleanupChips(*m_device));
        m_device->bumpRefresh();
        QCOMPARE(chip(*m_outputs, 1)->source(), QStringLiteral("Desk"));
        QCOMPARE(chip(*m_outputs, 4)->source(), QStringLiteral("Desk"));
        QCOMPARE(chip(*m_inputs, 4)->toolTip(), QStringLiteral("Outputs:\nProjector, Stream"));
        // Output 1 moved from Camera to Desk, so Camera keeps Screen alone: an output has one
        // source, and the old input must lose it.
        QCOMPARE(chip(*m_inputs, 1)->toolTip(), QStringLiteral("Outputs:\nScreen"));
        test::saveScreenshot(m_page.get(), QStringLiteral("chip_grid_routed"));
    }

    // A poll replaces the whole map; the selection lives on in the device object.
    void replacedMapAndNewDevice()
    {
        tap(*m_inputs, 3);
        Json replaced = m_device->ports;
        replaced["inputs"]["3"]["name"] = "Player B";
        m_device->ports = replaced;
        // Setting the same device again is enough to read the new map, without a bump of the
        // counter.
        m_inputs->setDevice(m_device);
        QCOMPARE(chip(*m_inputs, 3)->name(), QStringLiteral("Player B"));
        QVERIFY(chip(*m_inputs, 3)->isSelected());

        auto other = std::make_shared<test::fakematrix::Device>(m_sandbox.context());
        m_inputs->setDevice(other);
        // This device got no port map from the test, so the matrix shows four inputs under default
        // names.
        QCOMPARE(m_inputs->chips().size(), 4);
        QCOMPARE(chip(*m_inputs, 1)->name(), QStringLiteral("Input1"));
        m_device->bumpRefresh(); // the old device no longer redraws this matrix
        // Were the old device still connected, its map would bring back the name Camera here.
        QCOMPARE(chip(*m_inputs, 1)->name(), QStringLiteral("Input1"));
    }
};

QTEST_MAIN(TestChipMatrix)
#include "tst_chip_matrix.moc"
