#pragma once

// The KV-645's status record in and out of the maps the record stores: the
// port map (outputs, then inputs), the presets and the settings with the
// status record under "binary".
#include "core/common/json.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

namespace kelzo::kv645 {

// The status of the demo and of a device that has not answered yet: output n
// on input n, every switch on, default names and EDID texts.
sxmatrix::SxStatusRecord demoStatus();

Json portsOf(const sxmatrix::SxStatusRecord &status);
// Each preset's "data" is kept from `previous`.
Json presetsOf(const sxmatrix::SxStatusRecord &status, const Json &previous);
Json settingsOf(const sxmatrix::SxStatusRecord &status);

} // namespace kelzo::kv645
