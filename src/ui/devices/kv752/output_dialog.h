#pragma once

// The output dialog of a KV-752 tile: for a single decoder, its source
// encoder's audio input, both units' LED and reboot tools and the volume;
// for a video wall, its presets and the choice of the whole wall or some of
// its decoders. Tapping an encoder routes it there and closes the dialog.
// The poll is held while the dialog is open.
#include "core/common/json.h"
#include "ui/devices/kinds/avip_controller/output_dialog_model.h"
#include "ui/devices/kinds/avip_controller/wall_target_grid.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>

namespace kelzo::streams {
class StreamEngineRegistry;
}

namespace kelzo::kv752 {

class Device;

class OutputDialog : public avip::OutputDialogModel
{
public:
    // `output` is a decoder of the output list or a wall of the wall list.
    OutputDialog(std::shared_ptr<Device> device, streams::StreamEngineRegistry &engines, Json output, QWidget *context);

    bool isWall() const;
    // The output's record in the device's lists (the copy it was opened with when it is gone).
    Json &output();
    const std::shared_ptr<avip::WallTargets> &targets() const { return m_targets; }
    // The encoder the audio and identify controls are for; empty when none.
    Json sourceEncoder();

    QString title() const override;
    QWidget *makeControls(QWidget *parent) override;
    int inputCount() const override { return int(m_inputs.size()); }
    avip::InputTile input(int index) const override;
    QWidget *makeInputPicture(int index, QWidget *parent) override;
    QStringList inputChoices() const override;
    bool inputChosen(int index, int choice) override;
    void inputRenameRequested(int index) override;

    // Routes the encoder by mode ("matrix", "video", "audio") to the output or the chosen wall targets.
    void handleSelection(const QString &mode, const Json &unit);

private:
    enum class WallSend { sent, noEncoder, noNumber };
    WallSend sendWallSource(const Json &unit, const Json &wall, const QString &fallbackHandle);
    Json findWallByName(const QString &name) const;
    Json wallMap() const;
    Json *liveOutput() const;

    std::shared_ptr<Device> m_device;
    streams::StreamEngineRegistry &m_engines;
    Json m_output;
    Json m_wallCopy;
    Json m_inputs = Json::array();
    std::shared_ptr<avip::WallTargets> m_targets = std::make_shared<avip::WallTargets>();
    QPointer<QWidget> m_context;
};

// Opens the dialog over the context's window and waits until it is closed.
QCoro::Task<void> openOutputDialog(QWidget *context, std::shared_ptr<Device> device, streams::StreamEngineRegistry &engines,
                                   Json output);

} // namespace kelzo::kv752
