#pragma once

// The KV-641: a 4x4 HDMI matrix that also lays its outputs out as video walls
// and multiview screens. It answers "video.get", "audio.get" and "edid.get"
// with quoted key/value pairs and takes "#" commands posted to "video.set".
// The settings keep the last pairs of each resource.
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/framework/naming_capabilities.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::kv641 {

inline constexpr int kPorts = 4;
inline constexpr int kPresets = 8;

// The state a unit starts with, and the demo's unit keeps.
Json defaultSettings();

class Device : public MatrixDevice,
               public MatrixRouting,
               public PresetRecall,
               public PresetSaving,
               public PresetAliases,
               public PortNaming,
               public PresetSource
{
    Q_OBJECT
public:
    // The unit names output n through "#port out" n + 3.
    static constexpr int kOutputNameOffset = 3;

    explicit Device(const FamilyServices &context);

    int presetCount() const override { return kPresets; }
    int inputCount() const override { return kPorts; }
    int outputCount() const override { return kPorts; }

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    QCoro::Task<> getAllSettings() override;
    Json parsePorts(const Json &settings) override;
    Json parsePresets(const Json &settings) override;
    // Reads the state the record keeps; the login and the first poll do it when nobody did.
    void init();

    const QString &cookie() const { return m_cookie; }

    // A catalogue layout; `input` (from 1) goes to every output the layout uses.
    QCoro::Task<Outcome> applyLayout(int number, std::optional<int> input);
    // A user preset from 0, as the presets area recalls it.
    QCoro::Task<Outcome> recallUserPreset(int index);

    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override;
    QCoro::Task<Outcome> recallPreset(int number) override;
    QCoro::Task<Outcome> savePreset(int number) override;
    QList<Alias> presetAliases() const override;
    QCoro::Task<Outcome> setPresetAliases(QStringList aliases) override;
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;
    std::optional<QString> portNameProblem(const QString &name) const override;

private:
    MatrixState derive() const;
    QString videoValue(const std::string &key) const;
    void setRoute(int output, int input);
    void changedLocally(DeviceChanges what);
    // Posts one body to "video.set" with the session, tried twice.
    QCoro::Task<Outcome> post(QString body);

    QString m_cookie;
    bool m_initialised = false;
};

} // namespace kelzo::kv641
