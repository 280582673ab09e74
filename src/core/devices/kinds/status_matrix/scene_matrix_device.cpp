#include "core/devices/kinds/status_matrix/scene_matrix_device.h"

namespace kelzo::sxmatrix {

SceneMatrixDevice::SceneMatrixDevice(const FamilyServices &context, StatusMatrixRow row, SceneRow scenes)
    : PresetMapDevice(context, std::move(row)), m_scenes(std::move(scenes))
{
}

std::optional<int> SceneMatrixDevice::wirePort(int port) const
{
    if (port == kAllPorts)
        return 255;
    if (port >= 1 && port <= row().outputs)
        return port - 1;
    return std::nullopt;
}

QCoro::Task<Outcome> SceneMatrixDevice::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    if (!input)
        co_return Outcome::failure(m_scenes.noInput);
    if (outputs.size() == row().outputs)
        co_return co_await routeOutput(kAllPorts, input->port);
    const auto sendOne = [this, in = input->port](const MatrixPort &o) { return routeOutput(o.port, in); };
    co_return co_await sendInTurn(outputs, sendOne);
}

QCoro::Task<Outcome> SceneMatrixDevice::routeAllOutputs(MatrixPort input)
{
    return routeOutput(kAllPorts, input.port);
}

QCoro::Task<Outcome> SceneMatrixDevice::sendScene(int number, int action)
{
    if (number < 1 || number > m_scenes.scenes)
        co_return Outcome::failure(m_scenes.outOfScenes);
    const QString line = SxCommandLine(QStringLiteral("#preset scene") + QString::number(number - 1)).set(QStringLiteral("exe"), action).text();
    co_return co_await sendLine(QStringLiteral("preset.set"), line);
}

QCoro::Task<Outcome> SceneMatrixDevice::presetCommand(int number, bool save)
{
    return sendScene(number, save ? 1 : 2);
}

QCoro::Task<Outcome> SceneMatrixDevice::clearPreset(int number)
{
    return sendScene(number, 0);
}

QCoro::Task<Outcome> SceneMatrixDevice::sendNames(QList<NameLine> lines)
{
    if (lines.isEmpty())
        co_return Outcome::success();
    const auto send = [this](const NameLine &line) { return sendLine(line.path, line.line); };
    co_return co_await postNames(std::move(lines), namePause, send);
}

} // namespace kelzo::sxmatrix
