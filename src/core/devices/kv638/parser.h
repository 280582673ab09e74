#pragma once

// The KV-638's HTTP dialect as text: its two state replies, each an object
// wrapped in a call ("cb({...,})"), in and out of the maps the record keeps,
// and the "#" command lines it takes.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::kv638 {

inline constexpr int kPorts = 8;
inline constexpr int kPresets = 8;
// Audio decoder sources 0 to 7, and the mute.
inline constexpr int kAudioMute = 8;

inline constexpr char kVideoPath[] = "video.get";
inline constexpr char kAudioPath[] = "audio.get";

// The state a new unit reports, and the demo's unit starts with.
Json defaultSettings(const QString &account);
// Port names "Input1"/"Output1" onwards, output n showing input n.
Json defaultPorts();
// Preset slots 1 to 8, each {"name": "Preset<n>", "data": {}}.
Json defaultModes();

// The object of a "video.get" or "audio.get" reply: blanks and tabs removed,
// the call around it cut ("video.get" also drops the comma the unit leaves
// after its last member), then read leniently. Nothing when the cut or the
// read fails or the result is no map; `why` then says what failed, never
// quoting the reply.
std::optional<Json> parseStateReply(const QString &path, const QString &body, QString *why = nullptr);
// The reply text the unit sends for a state map of `path`.
QByteArray stateReplyText(const QString &path, const Json &state);

// The routing of "video.get" written into the port map: every output's
// "position" and "in" ("" when the unit named none), and every input's
// "out" list rebuilt in output order. Names stay.
void writeRoutingIntoPorts(const Json &settings, Json &ports);
// The port map's routing written into "video.get".
void writePortsIntoSettings(const Json &ports, Json &settings);

// "#video_d out0 matrix=<in>" when all outputs are named, else one
// "#video_d out<o> matrix=<in>" per output in the order given, unseparated.
QString routeBody(const QList<int> &outputs, int input);
// "#audio_d iis=<v> spdif=<v>".
QString audioBody(int source);
// "#group<n> exe=1" saves the routing as preset n, "exe=2" recalls it.
QString presetBody(int number, bool save);

} // namespace kelzo::kv638
