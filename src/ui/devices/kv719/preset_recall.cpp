/*
 * Ties a presets row to a device: the device's signals refill the row, and a tap on the row runs
 * the recall coroutine on the device.
 */
#include "ui/devices/kv719/preset_recall.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/json_access.h"
#include "core/devices/kv719/switch_cgi.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/presets_row.h"
#include "platform/kelzo_exception.h"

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
            row->setPresets(target->presetList());
    };
    QObject::connect(device, &Device::changed, row, follow);
    // Recalls and renames on this program change the list without a poll pass.
    QObject::connect(device, &DeviceObject::refreshChanged, row, follow);
    QObject::connect(row, &PresetsRow::recallRequested, row, [row, target](int number) {
        // Buttons count from 1 and recallPreset() from 0: button 3 arrives as index 2 and goes to
        // the device as 3.
        if (target)
            detachShown(row, recallPreset(target, number - 1), QStringLiteral("Recalling the preset"));
    });
    follow();
    return row;
}

QCoro::Task<void> recallPreset(Device *target, int index)
{
    QPointer<Device> device = target;
    if (!device)
        co_return;
    const Outcome outcome = co_await device->recallPreset(index + 1);
    // A failed outcome is thrown only when it carries a problem text; without one the coroutine
    // ends quietly.
    if (!outcome && !outcome.problem.isEmpty())
        throw KelzoException(outcome.problem);
}

} // namespace kelzo::kv719
