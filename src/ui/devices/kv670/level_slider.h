#pragma once

#include "ui/devices/kinds/avip_controller/level_slider.h"

namespace kelzo::kv670 {

using LevelSlider = avip::LevelSlider;

} // namespace kelzo::kv670
