#pragma once

// What the screens of an AV-over-IP controller ask of its device: the typed
// state, and the actions that reach the units. The device builds every
// command itself; a route is shown at once and held against the poll while
// the controller catches up (OptimisticRoutes).
#include "core/devices/kinds/avip_controller/avip_state.h"

#include <QString>

namespace kelzo::avip {

// What of an encoder a decoder takes: all of it, its video or its audio.
enum class RouteMode { all, video, audio };

enum class AudioInput { hdmi, analog };

enum class Option { previews, audioRouting };

// What became of a command to a unit.
enum class Press {
    // It is on the wire.
    sent,
    // It waits for the command before it, or for the session to greet: it
    // goes once that one ends, or it is reported failed.
    queued,
    // Nothing was sent: the unit has no number, the device cannot do it, or
    // there is no connection.
    notSent
};

// How a wall took a new source.
enum class WallSend {
    sent,
    // The encoder has no number the controller knows it by: nothing was sent.
    noEncoder,
    // The wall, its preset or its window has no number: nothing was sent.
    noNumber
};

class AvipController
{
public:
    virtual ~AvipController() = default;

    // The state now; a copy, so a poll may replace the device's while a screen works on it.
    virtual ControllerState controllerState() const = 0;

    // Routes `encoder` to `decoder` (as their names are shown) and shows the
    // route at once; false, with nothing sent or shown, when either has no number.
    virtual bool route(RouteMode mode, const QString &decoder, const QString &encoder) = 0;
    // What the output dialog's pick of an encoder does: routes it and, once
    // sent, the decoder shows that encoder for all it takes from it.
    virtual bool pickSource(RouteMode mode, const QString &decoder, const Encoder &encoder) = 0;
    // The whole wall takes `encoder` in its current preset and window.
    virtual WallSend setWallSource(const QString &wall, const Encoder &encoder) = 0;
    // Recalls preset `preset` ("01".."09") of the wall; the wall shows it as its current one.
    virtual WallSend recallWallPreset(const QString &wall, const QString &preset) = 0;
    // Recalls a matrix preset of the controller.
    virtual void recallScene(const Scene &scene) = 0;

    // Sent only once the command is on the wire; notSent, with nothing sent,
    // when the unit has no number.
    virtual Press setAudioInput(const Encoder &encoder, AudioInput input) = 0;
    virtual Press setVolume(const Decoder &decoder, int volume) = 0;
    // Flashes the unit's LED, or leaves it on.
    virtual Press identify(const Unit &unit, bool isEncoder, bool flash) = 0;
    virtual Press rebootUnit(const Unit &unit, bool isEncoder) = 0;
    // Renames the unit on the controller and everywhere it is named; false when nothing changed.
    virtual bool renameUnit(const Unit &unit, bool isEncoder, const QString &name) = 0;

    virtual void setOption(Option option, bool on) = 0;
    // The address of a unit's live preview stream; empty for an empty address.
    virtual QString previewUrl(const QString &ip) const = 0;
};

} // namespace kelzo::avip
