/*
 * Holds the two models as function-local statics, so the reference modelOf returns stays valid and
 * no caller has to own it.
 */
#include "core/devices/kv676/model.h"

#include "core/devices/kv676/family.h"

namespace kelzo::kv676 {

const Model &modelOf(const QString &kvId)
{
    static const Model kv676{k676, sxmatrix::SxFamily::kv676, false, "hdmi_onoff", "dec_source", "audio_dec_src"};
    static const Model kv684{k684, sxmatrix::SxFamily::kv684, true, "onoff_hdmi", "source_analog", "audio_analog_src"};
    return kvId == QLatin1String(k684) ? kv684 : kv676;
}

} // namespace kelzo::kv676
