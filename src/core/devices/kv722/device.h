#pragma once

// The KV-722: a 4x4 HDMI matrix that also lays its inputs out as video walls
// and multiview screens, spoken to in the shared binary status dialect. Its
// settings are the unit's status record (58 byte groups and the names); the
// record keeps them with the port map and the user presets.
#include "core/devices/kinds/status_matrix/layout_catalog.h"
#include "core/devices/kinds/status_matrix/status_matrix_device.h"
#include "core/devices/kv722/defaults.h"

#include <QCoro/QCoroTask>
#include <array>
#include <chrono>

namespace kelzo::kv722 {

// The video and audio settings of the IO Settings and Audio pages, per port from 0.
struct AvSettings {
    std::array<bool, kPorts> inputVideo{};
    std::array<int, kPorts> audioDelay{};  // 0 to 50, 51 automatic
    std::array<bool, kPorts> outputVideo{};
    std::array<int, kPorts> format{};      // 0 "4K60" ... 3 "720p60"
    std::array<bool, kPorts> hdmiAudio{};
    std::array<int, kPorts> hdmiSource{};  // 0-3 HDMI, 4-7 ENC, 8 auto HDMI, 9 auto ENC
    std::array<bool, kPorts> decAudio{};
    std::array<int, kPorts> decSource{};   // 0-3 HDMI, 8 auto HDMI
};

enum class AvSwitch { inputVideo, outputVideo, hdmiAudio, decAudio };
enum class AvChoice { audioDelay, format, hdmiSource, decSource };

class Device : public sxmatrix::StatusMatrixDevice, public PresetSource
{
    Q_OBJECT
public:
    // Between two name commands: the unit takes one at a time.
    static constexpr std::chrono::milliseconds kPortNamePause{750};
    static constexpr std::chrono::milliseconds kPresetNamePause{500};

    explicit Device(const FamilyServices &context);

    Json parsePorts(const Json &settings) override;
    Json parsePresets(const Json &settings) override;

    AvSettings avSettings() const;
    QCoro::Task<Outcome> setSwitch(AvSwitch which, int port, bool on);
    QCoro::Task<Outcome> setChoice(AvChoice which, int port, int value);

    // A user preset (from 0) recalled from the routing page, with the session.
    QCoro::Task<Outcome> recallUserPreset(int index);
    // One of the thirty factory layouts of the catalogue.
    QCoro::Task<Outcome> applyLayout(int number);

    // MatrixRouting: outputs from 1; all four at once go as one "out255" line.
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    // PresetAliases: the user preset names, which the unit keeps too.
    QList<Alias> presetAliases() const override;
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    // PortNaming: only the names that changed are sent, one at a time.
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;

private:
    enum class Session { cookie, none };
    QCoro::Task<Outcome> presetCommand(int number, bool save) override;
    void restoreState() override;
    MatrixState derive() const override;
    bool takeStatus(const sxmatrix::SxStatusRecord &status) override;
    int settingAt(const char *key, int index, int fallback = 0) const;
    void setSettingAt(const char *key, int index, int value);
    QStringList names(const char *key) const;
    void changedLocally(DeviceChanges what);
    // Posts one command line; with the session cookie and two tries, or without and once.
    QCoro::Task<Outcome> post(QString path, QString line, Session session);
    // Sends the names that differ from the unit's, `pause` apart.
    QCoro::Task<Outcome> sendNames(QList<sxmatrix::NameLine> lines, std::chrono::milliseconds pause);
};

} // namespace kelzo::kv722
