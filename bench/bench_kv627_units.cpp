// A KV-627 installation of 256 units: the time of one discovery merge (every
// unit known and refreshed in place, or every unit new), and of one group-id
// pass: building the queue and applying the units' reply frames, and a whole
// pass over the console channel against 256 scripted units on loopback (no
// pause between a unit's commands, so the figure is the channel's own cost).
#include "core/common/udp_sender.h"
#include "core/devices/kv627/device.h"
#include "core/devices/kv627/iptv_cmd_codec.h"
#include "peers/kv627/fake_kv627_units.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv627;

namespace {

// Runs four benchmarks over units numbered 0 to 255. Stored entries, discovery frames and the
// scripted units all derive name, address and type from that number, so they describe the same
// installation. The two merge benchmarks and the frame benchmark call the device directly, with no
// sockets, while the console pass needs the scripted units that main starts before running
// anything. Each benchmark builds its own Fixture, so no device state passes from one to the next.
constexpr int kUnits = 256;

QString unitIp(int i)
{
    // The last two octets are 0 and 1 for unit 0, 0 and 200 for unit 199, then 1 and 1 for unit
    // 200, so the final octet stays within 1 to 200.
    return QStringLiteral("127.77.%1.%2").arg(i / 200).arg(1 + i % 200);
}

Json unitMap(int i)
{
    // Even numbers are "tx" and odd ones "rx", 128 of each; discoveryReplies() and main() split
    // the units the same way.
    const bool tx = i % 2 == 0;
    return Json{{"id", i + 1},        {"name", QStringLiteral("Unit %1").arg(i)}, {"ip", unitIp(i)},
                {"type", tx ? "tx" : "rx"}, {"port", 9001},                   {"groupId", i},
                {"connected", true},  {"device_state", 0},                        {"device_stream_type", 0},
                {"device_streaming_mode", 0}, {"commandGroup", Json::array()}};
}

QList<UdpReply> discoveryReplies()
{
    QList<UdpReply> replies;
    for (int i = 0; i < kUnits; ++i) {
        // Pads the name with zeros, or cuts it, to exactly 32 bytes, so the four address octets
        // start at offset 32 whatever the name's length.
        QByteArray payload = QStringLiteral("Unit %1").arg(i).toLatin1().leftJustified(32, '\0', true);
        for (const QString &octet : unitIp(i).split(QLatin1Char('.')))
            payload.append(char(octet.toInt()));
        for (const int b : {0x23, 0x29, 0, i & 0xFF, i % 2 == 0 ? 1 : 0, 1, 2, 3})
            payload.append(char(b));
        replies.append(UdpReply{encodeIptvCmd(code::kDiscoveryReply, payload, unitIp(i), 9002), unitIp(i), 9002});
    }
    return replies;
}

void fill(Device &device)
{
    // Both lists start as empty arrays, so filling again replaces the units instead of doubling
    // them. The unit's "type" is also the key of the list it goes into.
    device.settings["tx"] = Json::array();
    device.settings["rx"] = Json::array();
    for (int i = 0; i < kUnits; ++i) {
        const Json unit = unitMap(i);
        device.settings[jsonText(unit, "type").toStdString()].push_back(unit);
    }
}

// The sandbox must stay declared before the device: the device is built from its context and has
// to be destroyed first.
struct Fixture
{
    test::Sandbox sandbox;
    Device device{sandbox.context()};
    Fixture() { device.item = test::kv627Record(); }
};

void BM_DiscoveryMergeKnown(benchmark::State &state)
{
    Fixture f;
    fill(f.device);
    const QList<UdpReply> replies = discoveryReplies();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.device.mergeDiscoveryReplies(replies));
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_DiscoveryMergeKnown)->Unit(benchmark::kMillisecond);

void BM_DiscoveryMergeNew(benchmark::State &state)
{
    Fixture f;
    const QList<UdpReply> replies = discoveryReplies();
    for (auto _ : state) {
        // Without this, the units found in the first iteration would be known in the second, and
        // the loop would measure refreshes.
        f.device.discoveredUnits = Json::array();
        benchmark::DoNotOptimize(f.device.mergeDiscoveryReplies(replies));
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_DiscoveryMergeNew)->Unit(benchmark::kMillisecond);

// What a binary pass costs here: 256 queue entries, then 256 reply frames cut
// from their connections' buffers and applied.
void BM_GroupIdPassFrames(benchmark::State &state)
{
    Fixture f;
    f.device.settings["networkControlMode"] = "tcp";
    fill(f.device);
    QList<QByteArray> replies;
    // The payload is a zero byte, then the group id with its high byte first: unit 255 sends 0, 0,
    // 255.
    for (int i = 0; i < kUnits; ++i)
        replies.append(encodeIptvCmd(code::kGroupIdReply, QByteArray(1, '\0') + char(i >> 8) + char(i & 0xFF), unitIp(i), 9001));
    for (auto _ : state) {
        // Drops what the previous iteration left, so each one starts from exactly 256 entries.
        f.device.tcpQueue.clear();
        for (const char *list : {"rx", "tx"})
            for (const Json &unit : f.device.settings[list])
                f.device.tcpQueue.append(f.device.commandFor(unit, QStringLiteral("getGroupId"), QStringLiteral("getGroupId"), {},
                                                             QStringLiteral("getGroupId")));
        for (int i = 0; i < kUnits; ++i) {
            // A copy, because takeIptvFrame() cuts the frame out of the buffer it is given;
            // replies must stay whole for the next iteration. The inner loop ends once no complete
            // frame is left.
            QByteArray buffer = replies[i];
            while (const std::optional<QByteArray> frame = takeIptvFrame(buffer))
                f.device.parseDeviceTcpMessage(*frame, unitIp(i));
        }
    }
    f.device.tcpQueue.clear();
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_GroupIdPassFrames)->Unit(benchmark::kMillisecond);

// Global because the registered benchmark function receives only its State. Null means the units
// did not start.
std::unique_ptr<test::FakeKv627Units> g_units;

// A whole pass on the console channel: one lane per unit, all side by side.
void BM_GroupIdPassConsole(benchmark::State &state)
{
    if (!g_units) {
        state.SkipWithError("the scripted units did not start");
        return;
    }
    Fixture f;
    fill(f.device);
    f.device.entryGap = std::chrono::milliseconds(0);
    for (auto _ : state) {
        f.device.tcpQueue.clear();
        for (const char *list : {"rx", "tx"})
            for (Json &unit : f.device.settings[list]) {
                // The scripted units' ids run from 0 to 255, so -1 can only mean "not answered",
                // and unit 0 with id 0 still counts as answered.
                unit["groupId"] = -1;
                f.device.tcpQueue.append(f.device.commandFor(unit, QStringLiteral("getGroupId"), QStringLiteral("getGroupId"), {},
                                                             QStringLiteral("getGroupId")));
            }
        test::waitTask(f.device.processTcpQueue());
    }
    // Each pass resets the ids, so this counts the answers of the last pass alone; 256 means that
    // every unit replied.
    int answered = 0;
    for (const char *list : {"rx", "tx"})
        for (const Json &unit : f.device.settings[list])
            answered += unit["groupId"] != -1 ? 1 : 0;
    state.counters["answered"] = answered;
}
BENCHMARK(BM_GroupIdPassConsole)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object exists, since Qt reads the logging rules as it starts.
    qputenv("QT_LOGGING_RULES", "*.info=false");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QList<test::FakeKv627Unit> units;
    for (int i = 0; i < kUnits; ++i)
        units.append({unitIp(i), QStringLiteral("Unit %1").arg(i), i % 2 == 0 ? QStringLiteral("tx") : QStringLiteral("rx"), i, {}});
    g_units = std::make_unique<test::FakeKv627Units>();
    // On failure only the console pass is skipped with an error; the other three benchmarks still
    // run.
    if (!g_units->start(units))
        g_units.reset();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the scripted units while the application object is alive; left to static
    // destruction, they would outlast it.
    g_units.reset();
    return 0;
}
