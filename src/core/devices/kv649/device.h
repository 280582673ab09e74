#pragma once

// The KV-649: an 8x8 HDMI matrix with per-port audio settings and CEC power
// control of the displays on its first two outputs, reached over plain text
// HTTP resources. The record keeps the port map, the presets and the last
// status under settings "received" (and the device's names under "names").
#include "core/devices/kinds/status_matrix/status_matrix_device.h"
#include "core/devices/kv649/parser.h"

#include <QCoro/QCoroTask>
#include <array>

namespace kelzo::kv649 {

inline constexpr int kPresets = 8;

enum class InputAudio { off = 0, hdmi = 1, analog = 2 };

// The audio settings, per input or output from 0.
struct AudioState
{
    std::array<InputAudio, kPorts> inputs{};
    std::array<bool, kPorts> analogOut{};
    std::array<bool, kPorts> spdifOut{};
    bool operator==(const AudioState &) const = default;
};

class Device : public sxmatrix::StatusMatrixDevice, public PresetSource
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);

    Json parsePresets(const Json &settings) override;

    const AudioState &audio() const { return m_audio; }

    QCoro::Task<Outcome> setInputAudio(int input, InputAudio source);
    QCoro::Task<Outcome> setAnalogOut(int output, bool on);
    QCoro::Task<Outcome> setSpdifOut(int output, bool on);
    // `display` 0 or 1: the display on output 1 or 2.
    QCoro::Task<Outcome> setDisplayPower(int display, bool on);

    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QList<Alias> presetAliases() const override;
    // Sends only the names that differ from the device's, one at a time.
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;

private:
    QCoro::Task<Outcome> presetCommand(int number, bool save) override;
    void restoreState() override;
    // A reachability and access check of this program only: the device's
    // account list is read and compared here, and never kept.
    QCoro::Task<ConnResult> signIn(DeviceItem record) override;
    QCoro::Task<> pollPass(PollPass pass) override;
    void take(const Json &received);
    MatrixState derive() const override;
    int value(int n, const char *group, const char *name, int fallback) const;
    void setValue(int n, const char *group, const char *name, int v);
    void changedLocally();
    QCoro::Task<Outcome> post(QString path, QString body);
    // The line naming `preset` `name`; a name the matrix took is kept as its own.
    QCoro::Task<Outcome> postPresetName(sxmatrix::NameLine line, int preset, QString name);

    AudioState m_audio;
};

} // namespace kelzo::kv649
