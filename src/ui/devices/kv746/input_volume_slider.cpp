/*
 * Names each strip after its input counted from 1, and drops uncommitted text on leaving by
 * showing the stored level again.
 */
#include "ui/devices/kv746/input_volume_slider.h"

#include <QLineEdit>

namespace kelzo::kv746 {

InputVolumeSliderVertical::InputVolumeSliderVertical(std::shared_ptr<Device> device, int index, QWidget *parent)
    : LevelStrip(std::move(device), AudioSide::inputs, index, parent)
{
    setObjectName(QStringLiteral("inputVolume%1").arg(index + 1));
}

void InputVolumeSliderVertical::leftField()
{
    showStored();
}

} // namespace kelzo::kv746
