// Starts the device store over a root whose device list is damaged and stops
// as a kill would, with nothing closed, right after one step of setting up
// the new list:
//
//   kelzo_device_rescue_child <root folder> <step>
//
// <step> is the number of the step in DeviceData::DamagedListStep (0 for the
// notice stored). Prints "stopped" just before it stops; ends with 3 when the
// step never came.
#include "core/app/app_context.h"
#include "core/data/device_data.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <csignal>
#include <cstdio>

using namespace kelzo;

namespace {

QCoro::Task<int> startOnce(AppContext &context)
{
    DeviceData &devices = context.devices();
    co_await devices.initDatabase();
    co_await devices.getAllDevice();
    co_return 3;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool number = false;
    const int step = args.size() == 2 ? args[1].toInt(&number) : -1;
    if (!number) {
        std::fprintf(stderr, "usage: kelzo_device_rescue_child <root folder> <step>\n");
        return 1;
    }
    AppContext context(AppContextOptions{args[0], QString()});
    context.devices().afterDamagedListStep = [step](DeviceData::DamagedListStep done) {
        if (int(done) != step)
            return;
        std::printf("stopped\n");
        std::fflush(stdout);
        std::raise(SIGKILL);
    };
    QCoro::connect(startOnce(context), &app, [](int code) { QCoreApplication::exit(code); });
    return app.exec();
}
