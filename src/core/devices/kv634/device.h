#pragma once

// The KV-634: an 8x8 HDMI matrix driven by plain GET requests. It logs in
// with shifted credentials, reads one "&"-separated status reply, routes
// one output or all outputs per request and takes one port name per request.
// It keeps no presets: a preset is a routing snapshot stored in the record
// and replayed as routing requests. The record keeps the port map, the
// presets and the last status ({"AutoGetAllData": {...}}).
#include "core/devices/kinds/status_matrix/status_matrix_device.h"
#include "core/devices/kv634/parser.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace kelzo::kv634 {

class Device : public sxmatrix::PresetMapDevice
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);

    std::optional<QStringList> deniedInput() const override;

    // The random digit of the login query (0 to 8); tests fix it.
    std::function<int()> loginShift;

    // MatrixRouting: all eight outputs in one request, else one request per
    // output in the order given, each awaited. Succeeds when the matrix took
    // at least one; only then the routing shown changes.
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    // PortNaming: sixteen requests, inputs in slots 1 to 8, outputs 9 to 16.
    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;
    std::optional<QString> portNameProblem(const QString &name) const override;

private:
    // Slots 1 to 8 of the record.
    QCoro::Task<Outcome> presetCommand(int number, bool save) override;
    QCoro::Task<Outcome> recallStored(int number);
    QCoro::Task<Outcome> saveStored(int number);
    void restoreState() override;
    MatrixState derive() const override;
    // The login with the shifted credentials.
    QCoro::Task<ConnResult> signIn(DeviceItem record) override;
    // The one status reply.
    QCoro::Task<> pollPass(PollPass pass) override;
    Json &status();
    // One GET of a path; true for status 200.
    QCoro::Task<bool> get(QString path);
    // Sends the (output, input) routes one after the other; true when any was taken.
    QCoro::Task<bool> sendRoutes(QList<QPair<int, int>> routes);
};

} // namespace kelzo::kv634
