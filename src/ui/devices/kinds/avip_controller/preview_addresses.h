#pragma once

// The stream each picture of an AV-over-IP controller's screens plays, from
// the typed state: a card shows a stream while it plays, a wall picture
// shows a still of its source. Empty where no stream can be named.
#include "core/devices/kinds/avip_controller/avip_controller.h"

#include <QString>

namespace kelzo::avip {

// An encoder's card: its own stream.
QString encoderVideoUrl(const AvipController &controller, const Encoder &encoder);
// A decoder's card: the stream of the encoder its video (else its whole
// route) names, else its own.
QString decoderVideoUrl(const AvipController &controller, const ControllerState &state, const Decoder &decoder);
// A wall's live picture: the stream of the encoder the wall names as its source.
QString wallVideoUrl(const AvipController &controller, const ControllerState &state, const Wall &wall);
// A still of a unit or of a wall's source; never one of a demo address.
QString unitImageUrl(const AvipController &controller, const Unit &unit);
QString wallImageUrl(const AvipController &controller, const ControllerState &state, const Wall &wall);

} // namespace kelzo::avip
