#pragma once

// The level of one output in the routing page's row of strips. Leaving the
// box with a level typed in commits it as Enter does.
#include "ui/devices/kv746/level_strip.h"

namespace kelzo::kv746 {

class OutputVolumeSliderVertical : public LevelStrip
{
    Q_OBJECT
public:
    OutputVolumeSliderVertical(std::shared_ptr<Device> device, int index, QWidget *parent = nullptr);

protected:
    void leftField() override;
};

} // namespace kelzo::kv746
