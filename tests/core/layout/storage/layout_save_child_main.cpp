// Saves the layouts of a few layout devices over and over until it is killed,
// for the test that kills it in the middle of a write.
//
//   kelzo_layout_save_child <root folder>
//
// The stores live under <root folder>; four layout devices are made on the
// first start. Each round n stores a layout named "round <n>" in every device,
// odd rounds as edits (written at once), even rounds as runtime saves (the
// debounce, flushed). After each device's layout is stored it prints
// "<device id> <n>".
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/device_item.h"
#include "core/layout/model/button_component.h"
#include "core/layout/storage/layout_storage.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

constexpr int kDevices = 4;

// Large enough that a write takes a while.
std::shared_ptr<LayoutModel> roundLayout(qint64 round)
{
    auto layout = std::make_shared<LayoutModel>(LayoutModel::empty());
    layout->name = QStringLiteral("round %1").arg(round);
    for (int i = 0; i < 300; ++i)
        layout->pages.first()->components.append(std::make_shared<ButtonComponent>(
            QStringLiteral("b%1").arg(i), QStringLiteral("Button %1 of round %2").arg(i).arg(round), i, i, 80, 40));
    return layout;
}

QCoro::Task<int> saveForever(AppContext &context)
{
    DeviceData &devices = context.devices();
    co_await devices.initDatabase();
    co_await devices.getAllDevice();
    if (devices.allDevices.isEmpty()) {
        QList<DeviceItem> records;
        for (int i = 0; i < kDevices; ++i) {
            DeviceItem record;
            record.tag = QStringLiteral("layout-%1").arg(i);
            record.ipaddr = QStringLiteral("000.000.000.000");
            record.modelid = -2;
            record.kvId = QStringLiteral("-2");
            record.kvIdAlt = QString();
            record.displayName = QStringLiteral("Layout %1").arg(i);
            record.modenamelist = QString();
            record.portnamelist = QString();
            record.savemodelist = QString();
            record.data = QString();
            record.layoutData = toJsonText(roundLayout(0)->toJson());
            record.listorder = i;
            records.append(record);
        }
        if ((co_await devices.insertDevices(records)).size() != kDevices)
            co_return 2;
    }
    LayoutStorage &storage = context.layouts();
    for (qint64 round = 1;; ++round) {
        const QList<DeviceItem> records = devices.allDevices;
        if (round % 2 == 1) {
            for (const DeviceItem &record : records) {
                if (!co_await storage.saveLayoutImmediate(record, roundLayout(round)))
                    co_return 3;
                std::printf("%lld %lld\n", static_cast<long long>(record.id.get()), static_cast<long long>(round));
                std::fflush(stdout);
            }
        } else {
            for (const DeviceItem &record : records)
                storage.saveLayout(record, roundLayout(round));
            co_await storage.flushAll();
            if (storage.hasPendingSaves())
                co_return 4;
            for (const DeviceItem &record : records)
                std::printf("%lld %lld\n", static_cast<long long>(record.id.get()), static_cast<long long>(round));
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kelzo_layout_save_child <root folder>\n");
        return 1;
    }
    AppContext context(AppContextOptions{args[0], QString()});
    QCoro::connect(saveForever(context), &app, [](int code) { QCoreApplication::exit(code); });
    return app.exec();
}
