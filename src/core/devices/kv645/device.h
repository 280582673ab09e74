#pragma once

// The KV-645: an HDMI matrix with 4 inputs and 8 outputs, where outputs 1 to
// 4 each take an input and switch power over cable, and output n+4 is the
// HDBT twin of output n. Eight presets and the names of every port and
// preset are kept in the matrix. Spoken to in the shared binary status
// dialect; the record keeps the port map, the presets and the settings with
// the last status record under "binary".
#include "core/devices/kinds/status_matrix/status_matrix_device.h"
#include "core/devices/kinds/status_matrix/status_record_device.h"

#include <QCoro/QCoroTask>
#include <array>

namespace kelzo::kv645 {

inline constexpr int kInputs = 4;
inline constexpr int kOutputs = 8;
// Outputs 1 to 4 take an input and switch power over cable; 5 to 8 follow them.
inline constexpr int kRoutedOutputs = 4;
inline constexpr int kPresets = 8;
inline constexpr int kEdidSlots = 8;

// The switches the pages show beside the routing.
struct Switches {
    std::array<bool, kOutputs> video{};      // per output
    std::array<bool, kOutputs> hdmiAudio{};  // per output
    std::array<bool, kRoutedOutputs> deEmbed{};
    std::array<bool, kInputs> audioEmbed{};  // per input
    bool operator==(const Switches &) const = default;
};

class Device : public sxmatrix::StatusRecordDevice
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);

    const Switches &switches() const { return m_switches; }

    // Outputs 1 to 4; power over cable reports no state.
    QCoro::Task<Outcome> setPowerOverCable(int output, bool on);
    // Outputs 1 to 8.
    QCoro::Task<Outcome> setVideo(int output, bool on);
    QCoro::Task<Outcome> setHdmiAudio(int output, bool on);
    // Outputs 1 to 4.
    QCoro::Task<Outcome> setDeEmbed(int output, bool on);
    // Inputs 1 to 4.
    QCoro::Task<Outcome> setAudioEmbed(int input, bool on);

    // MatrixRouting: outputs 1 to 4.
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    // PortNaming: only the names that differ from the matrix's are sent.
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;

private:
    QCoro::Task<Outcome> presetCommand(int number, bool save) override;
    void restoreState() override;
    void reflect() override;
    // Posts a command body to `path` followed by the time in ms; success only for status 200.
    QCoro::Task<Outcome> post(QString path, QString body);
    QCoro::Task<Outcome> sendSwitch(QString group, int index, bool on, QString line, QString path);
    // One list of names the matrix keeps: its key in the status, the stem of
    // a missing name, the "#name" number of its first entry, the names given.
    struct NameList {
        QString key;
        QString stem;
        int firstK = 0;
        QStringList given;
    };
    // Checks every name, then sends those that differ from the matrix's in one post.
    QCoro::Task<Outcome> sendNames(QList<NameList> lists);

    Switches m_switches;
};

} // namespace kelzo::kv645
