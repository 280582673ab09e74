// What a device says changed between two looks at it: each kind of edit is
// reported as what it is, a rename is not taken for a new route, and an
// unchanged device reports nothing.
#include "core/devices/framework/device_changes.h"

#include <QtTest>

using namespace kelzo;

namespace {

using Edit = void (*)(DeviceSnapshot &);

// The helper pins switchId to 1 and lets feed fall back to -1, the value the fixture uses for "fed
// by nothing". The link is stored twice: feed holds the number of the feeding input, connected
// holds the names of the ports at the other end. A rename therefore touches connected but not
// feed.
MatrixPort port(PortRole role, int number, const QString &name, const QStringList &connected, int feed = -1)
{
    MatrixPort p;
    p.role = role;
    p.port = number;
    p.switchId = 1;
    p.name = name;
    p.connected = connected;
    p.feed = feed;
    return p;
}

// Input 0 feeds output 11; input 1 feeds nothing.
DeviceSnapshot twoByTwo()
{
    // Status and switches are plain JSON text here, and selection keeps its default, so the
    // "output picked" row has to set it itself. Both ends of the one route name each other: Camera
    // lists Projector, and Projector lists Camera with feed 0.
    DeviceSnapshot shot;
    shot.inputs = {port(PortRole::input, 0, "Camera", {"Projector"}), port(PortRole::input, 1, "Laptop", {})};
    shot.outputs = {port(PortRole::output, 11, "Projector", {"Camera"}, 0), port(PortRole::output, 12, "Screen", {})};
    shot.presets = {{{1, "Morning"}, {2, "Evening"}}, 1};
    shot.switches = "[1]";
    shot.status = "{}";
    return shot;
}

} // namespace

// Lets the test table carry the function pointer as a column. The macro has to stand outside the
// anonymous namespace.
Q_DECLARE_METATYPE(Edit)

class TestDeviceChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachEditIsReportedAsWhatItIs_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("expected");
        // Plain ints, because the "expected" column is an int and some rows combine two flags.
        const auto routes = int(DeviceChange::routes), names = int(DeviceChange::names);
        // The cast to Edit is needed: without it the row would hold the lambda's own type, which
        // does not match the column declared above.
        QTest::newRow("nothing") << Edit([](DeviceSnapshot &) {}) << 0;
        // Moves output 11 from input 0 to input 1 and keeps both ends consistent, so four fields
        // change. No port name does, hence routes alone.
        QTest::newRow("output fed by another input") << Edit([](DeviceSnapshot &s) {
            s.outputs[0].feed = 1;
            s.outputs[0].connected = {"Laptop"};
            s.inputs[0].connected = {};
            s.inputs[1].connected = {"Projector"};
        }) << routes;
        QTest::newRow("output unrouted") << Edit([](DeviceSnapshot &s) {
            s.outputs[0].feed = -1;
            s.outputs[0].connected = {};
        }) << routes;
        QTest::newRow("input renamed") << Edit([](DeviceSnapshot &s) {
            s.inputs[0].name = "Stage";
            // The output's list holds the input's name and so changes with it, while feed stays 0.
            // That must count as a rename only.
            s.outputs[0].connected = {"Stage"};
        }) << names;
        QTest::newRow("renamed and rerouted") << Edit([](DeviceSnapshot &s) {
            s.inputs[0].name = "Stage";
            // Output 12 goes from feed -1 to 0, a real route change beside the rename, so both
            // flags are expected together.
            s.outputs[1].feed = 0;
        }) << (routes | names);
        // The removed output 12 had no feed, yet its disappearance is expected to count as a
        // change of routes as well as of names.
        QTest::newRow("port hidden") << Edit([](DeviceSnapshot &s) { s.outputs.removeLast(); }) << (routes | names);
        QTest::newRow("preset recalled") << Edit([](DeviceSnapshot &s) { s.presets.active = 2; })
                                         << int(DeviceChange::presets);
        QTest::newRow("preset renamed") << Edit([](DeviceSnapshot &s) { s.presets.presets[1].name = "Night"; })
                                        << int(DeviceChange::presets);
        QTest::newRow("switch added") << Edit([](DeviceSnapshot &s) { s.switches = "[1,2]"; })
                                      << int(DeviceChange::switches);
        QTest::newRow("other answer") << Edit([](DeviceSnapshot &s) { s.status = "{\"link\":1}"; })
                                      << int(DeviceChange::status);
        QTest::newRow("output picked") << Edit([](DeviceSnapshot &s) { s.selection = {"1/12"}; })
                                       << int(DeviceChange::selection);
    }
    void eachEditIsReportedAsWhatItIs()
    {
        QFETCH(Edit, edit);
        QFETCH(int, expected);
        const DeviceSnapshot before = twoByTwo();
        DeviceSnapshot after = before;
        edit(after);
        // The whole mask is compared, so a flag reported in excess fails the row just as a missing
        // one does.
        QCOMPARE(int(changesBetween(before, after).toInt()), expected);
    }
};

QTEST_MAIN(TestDeviceChanges)
#include "tst_device_changes.moc"
