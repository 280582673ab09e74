#pragma once

// The KV-717 video-wall splicer: four inputs, nine outputs forming one wall,
// read as six text resources over HTTP and driven by "#" command lines. Its
// state is the resources as typed sections (kept in the record's
// "savemodelist"), and the port names the user gave (in "portnamelist").
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/framework/naming_capabilities.h"
#include "core/devices/kv717/splicer_state.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <memory>

namespace kelzo {
template <typename T>
struct SharedRun;
}

namespace kelzo::kv717 {

struct SplicerCommand;

class Device : public MatrixDevice, public PortNaming, public Rebootable
{
    Q_OBJECT
public:
    // The pause after each resource of a read, which the splicer needs.
    static constexpr int kResourcePause_ms = 200;

    explicit Device(const FamilyServices &context);
    ~Device() override;

    int inputCount() const override { return kInputs; }
    int outputCount() const override { return kOutputs; }

    // The names of inputs 1 to 4, of the mirror modes, output formats and
    // EDID choices by their codes, and the inputs that take an EDID.
    static const QStringList &inputTypes();
    static const QStringList &mirrorModes();
    static const QStringList &outputFormats();
    static const QStringList &edidOptions();
    static const QList<int> &edidInputs();

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // One read of the six resources; a caller that comes while one runs
    // waits for it instead of starting another.
    QCoro::Task<> getAllSettings() override;
    Json parsePorts(const Json &settings) override;
    // Reads the state the record keeps; the login and the first read do it when nobody did.
    void init();
    bool reading() const { return m_read != nullptr; }

    const SplicerState &splicer() const { return m_state; }

    // Each action changes the state at once, then sends its command.
    QCoro::Task<Outcome> setWall(int columns, int rows, int cascade);
    // `input` from 0.
    QCoro::Task<Outcome> setInput(int input);
    // Swaps what wall positions `from` and `to` show; the splicer is told twice.
    QCoro::Task<Outcome> swapPositions(int from, int to);
    QCoro::Task<Outcome> setOutputFormat(int output, int format);
    QCoro::Task<Outcome> setEdid(int input, int code);
    // The splicer's mode only: the state keeps what it reported.
    QCoro::Task<Outcome> setMirror(int mode);
    QCoro::Task<Outcome> setEdge(QChar axis, QString digits);
    QCoro::Task<Outcome> setRotation(int output, bool rotated);
    QCoro::Task<Outcome> rotateAll(bool rotated);
    QCoro::Task<Outcome> setAudio(int output, bool on);
    QCoro::Task<Outcome> setDelay(int output, QString digits);
    QCoro::Task<Outcome> setChannel(int layout);
    QCoro::Task<Outcome> reboot() override;
    // Kept by the application only: the splicer has no port names.
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;
    void readStoredFields(StoredFields changed) override;

private:
    QCoro::Task<> readResources();
    void endRead(const PollPass &pass, const SplicerState &before);
    MatrixState derive() const;
    void updatePorts();
    void changedLocally();
    QCoro::Task<Outcome> send(SplicerCommand command);
    // Keeps one value the user set, then sends the command that sets it on the splicer.
    QCoro::Task<Outcome> keep(QString resource, QString key, QString value, SplicerCommand command);

    SplicerState m_state;
    QStringList m_inputNames;
    QStringList m_outputNames;
    QString m_cookie;
    std::shared_ptr<SharedRun<bool>> m_read;
    bool m_initialised = false;
};

} // namespace kelzo::kv717
