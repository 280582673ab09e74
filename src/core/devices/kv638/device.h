#pragma once

// The KV-638: an 8x8 HDMI matrix with a decoded-audio output, over plain
// HTTP with a login cookie. It answers "video.get" (the routing) and
// "audio.get" (the decoder's source), each an object wrapped in a call, and
// takes "#" commands: routes posted to "video_set", the decoder's source to
// "audio_set", its presets ("#group") to "video.set". Port and preset names
// live in the record only. The settings keep the last map of each path.
#include "core/devices/kinds/status_matrix/status_matrix_device.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::kv638 {

class Device : public sxmatrix::StatusMatrixDevice
{
    Q_OBJECT
public:
    // The pause after a per-output routing post, so the unit has switched
    // before it is read again.
    static constexpr int kRouteSettle_ms = 500;

    explicit Device(const FamilyServices &context);

    Json parsePorts(const Json &settings) override;

    // The audio decoder's source: 0 to 7 for sources 1 to 8, 8 for mute; -1 when unknown.
    int audioSource() const;
    // Shows the source at once and sends it; true when the unit took it.
    QCoro::Task<Outcome> setAudioSource(int source);

    // All eight outputs in one line, else one line per output in the order
    // given, in one post; the routing shows at once and goes back when the
    // unit did not take it.
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    // Preset and port names are kept in the record only.
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;

private:
    QCoro::Task<Outcome> presetCommand(int number, bool save) override;
    void restoreState() override;
    MatrixState derive() const override;
    // Both paths in turn; one that failed keeps its last map.
    QCoro::Task<> pollPass(PollPass pass) override;
    // One state request; nothing when it failed (logged), `unreachable` set when the unit did not answer.
    QCoro::Task<std::optional<Json>> readState(QString path, QString *unreachable);
    // One form post; `withCookie` sends the login cookie.
    QCoro::Task<Outcome> post(QString path, QString body, bool withCookie);
};

} // namespace kelzo::kv638
