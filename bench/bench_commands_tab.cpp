// Building the Commands tab, from creation until its list is drawn, for a
// layout of 2,000 commands in 50 folders against one of 20 commands in the
// same folders, in one run; the display order names every folder and
// command, shuffled. The larger may take at most 50 times as long: the
// gathering and ordering are linear, not quadratic.
#include "core/data/device_data.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/layout/commands/command_library_page.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Both layouts have all 50 folders, so the display order has 2,050 entries against 70, about 29
// times as many. Linear work stays under the limit of 50, while quadratic work on those entries
// would come to about 860 times.
constexpr int kFolders = 50;
constexpr int kLarge = 2000;
constexpr int kSmall = 20;
constexpr double kMaxRatio = 50.0;

// Builds the layout as a model and returns its JSON text, the form in which main stores it in the
// device record.
QString layoutText(int commands)
{
    LayoutModel layout = LayoutModel::empty();
    QStringList order;
    for (int f = 0; f < kFolders; ++f) {
        layout.commandFolders << CommandFolder{QStringLiteral("f%1").arg(f), QStringLiteral("Folder %1").arg(f)};
        // Entries of the display order carry a prefix, "f:" for a folder and "c:" for a command,
        // so one list can mix both kinds.
        order << QStringLiteral("f:f%1").arg(f);
    }
    for (int c = 0; c < commands; ++c) {
        // Splitting the number by 250 keeps each address part in range: command 1999 gets
        // 10.0.7.249.
        LayoutCommand command = LayoutCommand::custom(QStringLiteral("c%1").arg(c), QStringLiteral("Command %1").arg(c),
                                                      Protocol::tcp, QStringLiteral("PWR %1\\r").arg(c),
                                                      PayloadFormat::string, QStringLiteral("10.0.%1.%2").arg(c / 250).arg(c % 250), 23);
        // Commands go round the folders in turn: 2,000 give 40 in each folder, while 20 fill only
        // the first 20 folders and leave 30 empty.
        command.folderId = QStringLiteral("f%1").arg(c % kFolders);
        layout.commands << command;
        order << QStringLiteral("c:c%1").arg(c);
    }
    // The fixed seed gives the same shuffle in every run, so that results can be compared.
    QRandomGenerator random(7);
    std::shuffle(order.begin(), order.end(), random);
    layout.commandOrder = order;
    return toJsonText(layout.toJson());
}

// What main prepares and the benchmark function uses. The hashes are keyed by the number of
// commands, which is also the id of the device record. The context and host are borrowed from main
// and must outlive the runs. meanNs holds times in the benchmark's unit, milliseconds here; only
// their ratio is used.
struct Bench
{
    AppContext *context = nullptr;
    QWidget *host = nullptr;
    QHash<int, std::shared_ptr<Device>> devices;
    QHash<int, std::shared_ptr<LayoutDocument>> documents;
    QHash<int, double> meanNs;
};

void BM_BuildCommandsTab(benchmark::State &state, Bench *bench)
{
    const int commands = int(state.range(0));
    const std::shared_ptr<Device> device = bench->devices.value(commands);
    const std::shared_ptr<LayoutDocument> document = bench->documents.value(commands);
    for (auto _ : state) {
        auto *page = new CommandLibraryPage(*bench->context, device, document, bench->host);
        // The page loads through the event loop, so events are processed until it reports that it
        // is done. This wait is part of the measured time.
        while (page->isLoading())
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page->sections().size());
        state.PauseTiming();
        delete page;
        // Objects the page handed to deleteLater are destroyed here, while the timer is paused, so
        // they neither pile up nor slow the next iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // The reporter in main looks this counter up by name with at(), which throws when it is
    // missing. Change the name in both places.
    state.counters["commands"] = commands;
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    test::Sandbox sandbox;
    AppContext &context = sandbox.context();
    test::waitTask(context.devices().initDatabase());
    Bench bench;
    bench.context = &context;
    for (const int count : {kSmall, kLarge}) {
        // The count is passed as the record's id, and the loop over allDevices reads it back from
        // there to file each device and document under the right size.
        DeviceItem record = test::layoutRecord(count, "Bench", layoutText(count));
        if (!test::waitTask(context.devices().insertDevice(record))) {
            qCritical("The layout device could not be stored.");
            return 1;
        }
    }
    // Fills allDevices, which the next loop reads.
    test::waitTask(context.devices().getAllDevice());
    for (const DeviceItem &item : std::as_const(context.devices().allDevices)) {
        const int count = int(item.id.get());
        auto device = std::make_shared<Device>(context);
        device->item = item;
        bench.devices.insert(count, device);
        bench.documents.insert(count, context.layoutDocuments().open(item.id.get()));
    }
    QWidget host;
    host.resize(1280, 800);
    host.show();
    bench.host = &host;

    benchmark::Initialize(&argc, argv);
    // Notes each run's time under its number of commands before passing the runs on to the console
    // output. With repetitions, a later entry for the same count replaces the earlier one.
    struct Reporter : benchmark::ConsoleReporter
    {
        Bench *bench = nullptr;
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &run : runs)
                bench->meanNs.insert(int(run.counters.at("commands").value), run.GetAdjustedRealTime());
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    reporter.bench = &bench;
    benchmark::RegisterBenchmark("BM_BuildCommandsTab", BM_BuildCommandsTab, &bench)
        ->Arg(kSmall)
        ->Arg(kLarge)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // When a filter leaves out one size there is no ratio to judge, and the program ends with
    // success.
    if (!bench.meanNs.contains(kSmall) || !bench.meanNs.contains(kLarge))
        return 0;
    const double ratio = bench.meanNs.value(kLarge) / bench.meanNs.value(kSmall);
    std::printf("2,000 commands take %.1f times as long as 20 (at most %.0f)\n", ratio, kMaxRatio);
    // The limit decides the exit status: 60 ms against 2 ms is a ratio of 30 and gives 0, while
    // 120 ms against 2 ms is 60 and gives 1.
    return ratio <= kMaxRatio ? 0 : 1;
}
