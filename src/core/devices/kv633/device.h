#pragma once

// The KV-633: a 4x4 HDMI matrix with eight presets, per-output display and
// audio switches and an EDID store, spoken to in the shared binary status
// dialect. Its state is kept in the record as the port map, the presets and
// the settings with the last status record under "binary".
#include "core/devices/kinds/status_matrix/status_matrix_device.h"
#include "core/devices/kinds/status_matrix/status_record_device.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>
#include <array>

namespace kelzo::kv633 {

inline constexpr int kPorts = 4;
inline constexpr int kPresets = 8;
inline constexpr int kEdidSlots = 17;

struct EdidSlot {
    QString id;    // as the EDID command names it, "0/1"
    QString name;  // "Default 1"
    QString info;  // what the device reports of it
};

// What the pages of the KV-633 show beside the routing, per output or input from 0.
struct OutputSwitches {
    std::array<bool, kPorts> display{};
    std::array<bool, kPorts> hdmiAudio{};
    std::array<bool, kPorts> deEmbed{};
    bool operator==(const OutputSwitches &) const = default;
};

class Device : public sxmatrix::StatusRecordDevice
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);

    const OutputSwitches &switches() const { return m_switches; }
    const QList<EdidSlot> &edidSlots() const { return m_edidSlots; }
    // The slot index of each input's EDID; -1 when the device's report matches none.
    std::array<int, kPorts> inputEdids() const;

    QCoro::Task<Outcome> setDisplay(int output, bool on);
    QCoro::Task<Outcome> setHdmiAudio(int output, bool on);
    QCoro::Task<Outcome> setDeEmbed(int output, bool on);
    QCoro::Task<Outcome> setInputEdid(int input, int slot);

    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;

private:
    QCoro::Task<Outcome> presetCommand(int number, bool save) override;
    void restoreState() override;
    void reflect() override;
    // Posts a command body; with the session cookie unless `anonymous`.
    QCoro::Task<Outcome> post(QString path, QString body, bool anonymous = false);
    QCoro::Task<Outcome> sendSwitch(const QString &group, const QString &verb, const QString &key, int output, bool on);
    // Posts the name lines in `body`; `lists` (by "inputs", "outputs",
    // "presets") are the names shown meanwhile, kept where the matrix took them.
    QCoro::Task<Outcome> sendNames(QString body, QMap<QString, QStringList> lists);

    OutputSwitches m_switches;
    QList<EdidSlot> m_edidSlots;
};

} // namespace kelzo::kv633
