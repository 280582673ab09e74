#pragma once

// The KV-676 and KV-684: 16x16 HDMI matrices of the shared binary status
// dialect, one device object for both kinds (the record's kind picks the
// model). The matrix keeps eight presets; eight more are kept by the program
// as snapshots of the whole state in the record's presets.
#include "core/devices/kinds/status_matrix/scene_matrix_device.h"
#include "core/devices/kinds/status_matrix/status_matrix_device.h"
#include "core/devices/kv676/parser.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>

namespace kelzo::kv676 {

class AppPresetSender;

// The port number meaning every port, as the actions take it.
inline constexpr int kAllPorts = sxmatrix::kAllPorts;
// The analog audio source that follows the routed input.
inline constexpr int kAutoSource = 16;

enum class AudioSwitch { hdmi, dec, arc };

// One of the presets the program keeps, 9 to 16.
struct AppPreset
{
    int number = 0;
    QString name;
    bool saved = false;
    bool operator==(const AppPreset &) const = default;
};

class Device : public sxmatrix::SceneMatrixDevice
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);

    const Model &model() const;
    void writeStateIntoRecord() override;

    // Ports count from 1.
    bool inputOn(int input) const;
    bool outputOn(int output) const;
    bool audioOn(AudioSwitch which, int output) const;
    // 0 to 15 an input, kAutoSource, or -1 when the matrix did not say.
    int audioSource(int output) const;
    QStringList edidNames() const;
    QString currentEdid(int input) const;
    QList<AppPreset> appPresets() const;

    // Ports count from 1; kAllPorts addresses all sixteen.
    QCoro::Task<Outcome> routeOutput(int output, int input) override;
    QCoro::Task<Outcome> setOutputOn(int output, bool on);
    QCoro::Task<Outcome> setInputOn(int input, bool on);
    QCoro::Task<Outcome> setInputEdid(int input, int slot);
    // On the KV-684 switching ARC or analog audio on switches the other off
    // here only; the matrix is sent the switch that was moved.
    QCoro::Task<Outcome> setAudioSwitch(AudioSwitch which, int output, bool on);
    QCoro::Task<Outcome> setAudioSource(int output, int source);

    // All sixteen names: the matrix is sent those of its own presets.
    QList<Alias> presetAliases() const override;
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    QCoro::Task<Outcome> renamePreset(int number, QString name);
    // The program's presets 9 to 16: the state now as a snapshot, and none.
    QCoro::Task<Outcome> saveAppPreset(int number);
    QCoro::Task<Outcome> clearAppPreset(int number);
    // Puts the snapshot in place and returns the run that sends its routing,
    // not started; nothing when the preset holds none.
    std::unique_ptr<AppPresetSender> loadAppPreset(int number);
    // Sends the routing of one output (from 1) as it stands.
    QCoro::Task<Outcome> resendRoute(int output);
    // PortNaming: only the names that differ from the matrix's are sent, one a second.
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;

    // The pause between the outputs of an app preset's run.
    std::chrono::milliseconds resendPace{2000};

private:
    const sxmatrix::SxDialect *statusDialect() const override;
    // What the record keeps: the KV-684 its last state too.
    void restoreState() override;
    // Either model takes the status the record holds after a save.
    void readStoredState() override;
    MatrixState derive() const override;
    bool takeStatus(const sxmatrix::SxStatusRecord &status) override;
    void take(const sxmatrix::SxStatusRecord &status);
    void changedLocally(DeviceChanges what = DeviceChange::status);
    void putAt(const QString &group, int port, int value);
    QCoro::Task<Outcome> sendLine(QString path, QString line) override;

    sxmatrix::SxStatusRecord m_status;
};

} // namespace kelzo::kv676
