#pragma once

// A compact matrix whose command lines number the ports from 0, with 255 for
// all of them: it routes one output or every output in one line, keeps its
// own presets as scenes ("#preset scene<n> exe=<action>": 0 clears, 1 saves,
// 2 recalls) and takes one name line at a time.
#include "core/devices/kinds/status_matrix/status_matrix_device.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <optional>

namespace kelzo::sxmatrix {

// The port number meaning every port, as the actions take it.
inline constexpr int kAllPorts = 255;

struct SceneRow
{
    // Why a route without an input is refused.
    QString noInput;
    // The scenes the matrix keeps, 1 to `scenes`, and why another one is refused.
    int scenes = 0;
    QString outOfScenes;
};

class SceneMatrixDevice : public PresetMapDevice, public PresetClearing
{
    Q_OBJECT
public:
    SceneMatrixDevice(const FamilyServices &context, StatusMatrixRow row, SceneRow scenes);

    // Ports count from 1; kAllPorts routes every output.
    virtual QCoro::Task<Outcome> routeOutput(int output, int input) = 0;
    // All outputs in one line, else one line per output in the order given, each awaited.
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override;
    QCoro::Task<Outcome> clearPreset(int number) override;

    // The pause after each name line; tests shorten it.
    std::chrono::milliseconds namePause{1000};

protected:
    // Sends one command line; `path` is where an HTTP post goes.
    virtual QCoro::Task<Outcome> sendLine(QString path, QString line) = 0;
    // The number a command line gives a port counted from 1; kAllPorts stays 255.
    std::optional<int> wirePort(int port) const;
    QCoro::Task<Outcome> presetCommand(int number, bool save) override;
    // Sends the lines one at a time, `namePause` apart, with the poll held.
    QCoro::Task<Outcome> sendNames(QList<NameLine> lines);

private:
    QCoro::Task<Outcome> sendScene(int number, int action);

    SceneRow m_scenes;
};

} // namespace kelzo::sxmatrix
