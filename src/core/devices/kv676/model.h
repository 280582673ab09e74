#pragma once

// What differs between the two 16x16 matrices of the family: the status
// groups they report and the words their audio command lines use.
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <QString>

namespace kelzo::kv676 {

struct Model
{
    const char *kvId;
    sxmatrix::SxFamily family;
    // The KV-684 switches the audio return channel of each output.
    bool arc;
    // The key of an output's HDMI audio switch in "#audio_d" lines.
    const char *hdmiWord;
    // The key of an output's analog audio source in "#audio_d" lines, and its status group.
    const char *sourceWord;
    const char *sourceGroup;
};

// The KV-684 for its kind id, the KV-676 for any other.
const Model &modelOf(const QString &kvId);

} // namespace kelzo::kv676
