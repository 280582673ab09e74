#pragma once

// The KV-719's presets on the shared presets row: the row follows the
// device's preset list, and a tap recalls the preset on the primary switch.
#include <QCoro/QCoroTask>

class QWidget;

namespace kelzo {
class PresetsRow;
}

namespace kelzo::kv719 {

class Device;

PresetsRow *makePresetsRow(Device *device, QWidget *parent = nullptr);
// `index` from 0.
QCoro::Task<void> recallPreset(Device *device, int index);

} // namespace kelzo::kv719
