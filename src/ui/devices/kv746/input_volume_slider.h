#pragma once

// The volume of one input in the input volume dialog. Leaving the box puts
// the stored level back: only Enter sends a typed level.
#include "ui/devices/kv746/level_strip.h"

namespace kelzo::kv746 {

class InputVolumeSliderVertical : public LevelStrip
{
    Q_OBJECT
public:
    InputVolumeSliderVertical(std::shared_ptr<Device> device, int index, QWidget *parent = nullptr);

protected:
    void leftField() override;
};

} // namespace kelzo::kv746
