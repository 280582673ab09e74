#pragma once

// The KV-742: an 8x8 HDMI matrix with eight presets, 24 EDID slots, audio
// de-embedding and CEC. Status is always read over HTTP in the shared binary
// status dialect; its "#" command lines go either as HTTP posts or, as the
// user chooses, one line per connection to its command port.
#include "core/devices/kinds/status_matrix/scene_matrix_device.h"
#include "core/devices/kinds/status_matrix/status_matrix_device.h"
#include "core/devices/kv742/parser.h"

#include <QCoro/QCoroTask>
#include <chrono>

namespace kelzo::kv742 {

inline constexpr int kPorts = 8;
inline constexpr int kPresets = 8;
inline constexpr int kEdidSlots = 24;
inline constexpr quint16 kCliPort = 5000;
// The port number meaning every port, as the actions take it.
inline constexpr int kAllPorts = sxmatrix::kAllPorts;

enum class AudioSource { hdmi, analog };
enum class AudioSwitch { hdmi, dec, arc };
// The audio source codes beyond the inputs' 0 to 7.
inline constexpr int kRoutedHdmi = 16;
inline constexpr int kRoutedAnalog = 17;

class Device : public sxmatrix::SceneMatrixDevice, public Rebootable, public UserLockable
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);

    void writeStateIntoRecord() override;
    Json userLockableMap() const override;

    const Status &status() const { return m_status; }
    CliTransport cliTransport() const { return m_transport; }
    // Takes effect with the next command; the record keeps it with the settings.
    void setCliTransport(CliTransport transport);
    QString cliTransportLabel() const;

    // Sends one command line over the chosen transport; `path` is the HTTP
    // path, unused on the command port.
    QCoro::Task<Outcome> postCommand(QString line, QString path);

    // Ports count from 1; kAllPorts addresses all eight.
    QCoro::Task<Outcome> setOutputEnabled(int output, bool on);
    QCoro::Task<Outcome> setAudioSource(AudioSource which, int output, int code);
    QCoro::Task<Outcome> setAudioSwitch(AudioSwitch which, int output, bool on);
    QCoro::Task<Outcome> setInputEnabled(int input, bool on);
    QCoro::Task<Outcome> copyEdid(int input, int slot);
    QCoro::Task<Outcome> setCec(int output, bool on);

    // MatrixRouting
    QCoro::Task<Outcome> routeOutput(int output, int input) override;
    QList<Alias> presetAliases() const override;
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    // PortNaming: only the names that differ from the matrix's are sent, one a second.
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;
    // Rebootable
    QCoro::Task<Outcome> reboot() override;

private:
    void restoreState() override;
    MatrixState derive() const override;
    bool takeStatus(const sxmatrix::SxStatusRecord &status) override;
    void take(const Status &status);
    void changedLocally();
    QCoro::Task<Outcome> sendTcpCli(QString line);
    QCoro::Task<Outcome> sendLine(QString path, QString line) override;

    Status m_status;
    CliTransport m_transport = CliTransport::http;
};

// The record a page shows when its route brings none: no stored device, the
// family's kind and model on the demo address.
DeviceItem missingRecordPlaceholder();

} // namespace kelzo::kv742
