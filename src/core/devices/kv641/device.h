#pragma once

// The KV-641: a 4x4 HDMI matrix that also lays its outputs out as video walls
// and multiview screens. It answers "video.get", "audio.get" and "edid.get"
// with quoted key/value pairs and takes "#" commands posted to "video.set".
// The settings keep the last pairs of each resource.
#include "core/devices/kinds/status_matrix/status_matrix_device.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::kv641 {

inline constexpr int kPorts = 4;
inline constexpr int kPresets = 8;

// The state a unit starts with, and the demo's unit keeps.
Json defaultSettings();

class Device : public sxmatrix::StatusMatrixDevice, public PresetSource
{
    Q_OBJECT
public:
    // The unit names output n through "#port out" n + 3.
    static constexpr int kOutputNameOffset = 3;

    explicit Device(const FamilyServices &context);

    Json parsePorts(const Json &settings) override;
    Json parsePresets(const Json &settings) override;

    // A catalogue layout; `input` (from 1) goes to every output the layout uses.
    QCoro::Task<Outcome> applyLayout(int number, std::optional<int> input);
    // A user preset from 0, as the presets area recalls it.
    QCoro::Task<Outcome> recallUserPreset(int index);

    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QList<Alias> presetAliases() const override;
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;

private:
    QCoro::Task<Outcome> presetCommand(int number, bool save) override;
    void restoreState() override;
    MatrixState derive() const override;
    // Each resource in turn, paced; one that fails keeps its last pairs.
    QCoro::Task<> pollPass(PollPass pass) override;
    QString videoValue(const std::string &key) const;
    void setRoute(int output, int input);
    void changedLocally(DeviceChanges what);
    // Posts one body to "video.set" with the session and the poll held, tried twice.
    QCoro::Task<Outcome> post(QString body);
};

} // namespace kelzo::kv641
