#include "ui/devices/kv719/preset_recall.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/json_access.h"
#include "core/devices/kv719/switch_cgi.h"
#include "ui/widgets/matrix/presets_row.h"

#include <QPointer>

namespace kelzo::kv719 {

PresetsRow *makePresetsRow(Device *device, QWidget *parent)
{
    auto *row = new PresetsRow(parent);
    if (!device)
        return row;
    QPointer<Device> target(device);
    const auto follow = [row, target] {
        if (target)
            row->setPresets(target->presetChoices);
    };
    QObject::connect(device, &Device::changed, row, follow);
    // Recalls and renames on this program change the list without a poll pass.
    QObject::connect(device, &DeviceObject::refreshChanged, row, follow);
    QObject::connect(row, &PresetsRow::recallRequested, row, [target](int number) {
        if (target)
            recallPreset(target, number - 1);
    });
    follow();
    return row;
}

QCoro::Task<void> recallPreset(Device *target, int index)
{
    QPointer<Device> device = target;
    if (!device)
        co_return;
    auto hold = device->holdPolling();
    device->settings["1"][key(kVlanPath)]["data"]["activemode"] = index + 1;
    device->updateLists();
    device->bumpRefresh();
    // A named local: GCC 12 destroys a ?: temporary twice inside a co_await.
    const QString address = device->item.ipaddr.isSet() ? device->item.ipaddr.get() : QString();
    co_await device->loadModeOnPressed(index, address);
}

} // namespace kelzo::kv719
