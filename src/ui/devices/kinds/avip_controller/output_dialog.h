#pragma once

// The output dialog of an AV-over-IP controller's tile: for a single
// decoder, its source encoder's audio input, both units' LED and reboot
// tools and the volume; for a video wall, its presets and the choice of the
// whole wall or some of its decoders. Tapping an encoder routes it there and
// closes the dialog. The poll is held while the dialog is open. A family
// whose dialog differs derives from it and replaces what differs.
#include "core/devices/kinds/avip_controller/avip_controller.h"
#include "ui/devices/kinds/avip_controller/output_dialog_model.h"
#include "ui/devices/kinds/avip_controller/routing_tiles.h"
#include "ui/devices/kinds/avip_controller/wall_target_grid.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>

namespace kelzo {
class DeviceObject;
}

namespace kelzo::streams {
class StreamEngineRegistry;
}

namespace kelzo::avip {

class OutputDialog : public OutputDialogModel
{
public:
    // `output` is a decoder or a wall of the device's state; `device` must offer AvipController.
    OutputDialog(std::shared_ptr<DeviceObject> device, streams::StreamEngineRegistry &engines, Output output, QWidget *context);

    bool isWall() const { return std::holds_alternative<Wall>(m_output); }
    // The output as the device shows it now (as it was opened when it is gone).
    Output output() const;
    const std::shared_ptr<WallTargets> &targets() const { return m_targets; }
    // The encoder the audio and identify controls are for: the one the
    // decoder's audio names, else its video's; nothing when that names none.
    std::optional<Encoder> sourceEncoder() const;

    QString title() const override;
    QWidget *makeControls(QWidget *parent) override;
    int inputCount() const override { return int(m_inputs.size()); }
    InputTile input(int index) const override;
    QWidget *makeInputPicture(int index, QWidget *parent) override;
    QStringList inputChoices() const override;
    bool inputChosen(int index, int choice) override;
    void inputRenameRequested(int index) override;

    // Routes the encoder (what of it `mode` says) to the output or the chosen wall targets.
    virtual void handleSelection(RouteMode mode, const Encoder &encoder);

protected:
    // A wall's controls named `name`: what `presets` makes for them (nothing
    // when it makes none), a divider, and the grid of the wall's decoders.
    QWidget *makeWallControls(QWidget *parent, const QString &name, const WallPicture &picture,
                              const std::function<QWidget *(QWidget *controls)> &presets);

    std::shared_ptr<DeviceObject> m_device;
    AvipController &m_controller;
    Output m_output;
    // The shown encoders, as they were when the dialog opened.
    QList<Encoder> m_inputs;
    std::shared_ptr<WallTargets> m_targets = std::make_shared<WallTargets>();
    QPointer<QWidget> m_context;

private:
    std::optional<Wall> liveWall(const ControllerState &state) const;
    std::optional<Decoder> liveDecoder(const ControllerState &state) const;
    void sendToWall(const QString &wall, const Encoder &encoder);

    streams::StreamEngineRegistry &m_engines;
};

// Opens the dialog over the context's window and waits until it is closed.
QCoro::Task<void> openOutputDialog(QWidget *context, std::shared_ptr<DeviceObject> device, streams::StreamEngineRegistry &engines,
                                   Output output);
// Shows `model` over the context's window, with the device's poll held and
// its redraws followed, and waits until it is closed.
QCoro::Task<void> execOutputDialog(QWidget *context, std::shared_ptr<DeviceObject> device,
                                   std::shared_ptr<OutputDialogModel> model);

} // namespace kelzo::avip
