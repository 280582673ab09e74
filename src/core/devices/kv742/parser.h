#pragma once

// The KV-742's status in and out of the maps the record stores: the settings
// keys with one value per port, the names under "name", the port map and the
// presets.
#include "core/common/json.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace kelzo::kv742 {

enum class CliTransport { http, tcp };

// One list per port, entry 0 being port 1.
struct Status {
    QList<int> inputOn;       // "onoff_in"
    QList<int> routes;        // "source_mx": the input of each output, from 0
    QList<int> outputOn;      // "onoff_out"
    QList<int> hdmiAudioOn;   // "audio_hdmi_onoff"
    QList<int> decAudioOn;    // "audio_dec_onoff"
    QList<int> arcAudioOn;    // "audio_arc_onoff"
    QList<int> hdmiSource;    // "audio_hdmi_src"
    QList<int> analogSource;  // "audio_analog_src"
    QStringList edids;
    QStringList currentEdid;
    QStringList inputs;
    QStringList outputs;
    QStringList presets;
    bool operator==(const Status &) const = default;
};

// What the matrix shows before it answered.
Status defaultStatus();
// The record a poll read; names the reply lacked stay those of `previous`.
Status statusOf(const sxmatrix::SxStatusRecord &record, const Status &previous);

// Any text but "tcp" is HTTP.
CliTransport transportOf(const Json &settings);
QString transportName(CliTransport transport);

Json settingsOf(const Status &status, CliTransport transport);
// Nothing when the stored map lacks the routing; missing lists and names are the defaults.
std::optional<Status> statusFromSettings(const Json &settings);
Json portsOf(const Status &status);
Json presetsOf(const Status &status, const Json &previous);

// A label from a list, or the stem and the number when it has none.
QString nameAt(const QStringList &names, int index, const QString &stem);

} // namespace kelzo::kv742
