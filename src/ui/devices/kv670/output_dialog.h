#pragma once

// The output dialog of a KV-670 tile, for one decoder or one video wall:
// for a decoder its audio levels and display power, for a wall its scenes
// and the choice of the whole wall or some of its decoders; beside them
// every shown encoder as a card. Choosing a card routes that encoder there
// and ends the dialog. The poll and its replies are held while it is open.
#include "core/devices/kinds/avip_controller/avip_controller.h"
#include "ui/devices/kinds/avip_controller/output_dialog_model.h"
#include "ui/devices/kinds/avip_controller/wall_target_grid.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>
#include <variant>

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::streams {
class GlobalImageCacheService;
}

namespace kelzo::kv670 {

class DecoderControls;
class Device;
class LiveViews;
class ScenesColumn;

using Output = std::variant<avip::Decoder, avip::Wall>;

class OutputDialog : public avip::OutputDialogModel
{
public:
    OutputDialog(ServiceProvider &services, std::shared_ptr<Device> device, streams::GlobalImageCacheService &stills, LiveViews &live,
                 Output output);

    bool isWall() const { return std::holds_alternative<avip::Wall>(m_output); }
    const std::shared_ptr<avip::WallTargets> &targets() const { return m_targets; }
    // The encoder the decoder's audio comes from.
    std::optional<avip::Encoder> audioSource() const;
    DecoderControls *decoderControls() const;
    ScenesColumn *scenes() const;
    avip::WallTargetGrid *targetGrid() const { return m_targetGrid; }

    QString title() const override;
    QWidget *makeControls(QWidget *parent) override;
    int inputCount() const override { return int(m_inputs.size()); }
    avip::InputTile input(int index) const override;
    QWidget *makeInputPicture(int index, QWidget *parent) override;
    QStringList inputChoices() const override;
    bool inputChosen(int index, int choice) override;

    // Routes the encoder to the output: to a wall as a whole by the wall's
    // change, to chosen decoders of it by their reconnects, to a decoder on
    // its own by a route shown at once (after asking it to leave any wall layout).
    void handleSelection(avip::RouteMode mode, const avip::Encoder &encoder);

private:
    // The decoder as the device shows it now (as opened when it is gone).
    avip::Decoder decoder() const;

    ServiceProvider &m_services;
    std::shared_ptr<Device> m_device;
    streams::GlobalImageCacheService &m_stills;
    LiveViews &m_live;
    Output m_output;
    QList<avip::Encoder> m_inputs;
    std::shared_ptr<avip::WallTargets> m_targets = std::make_shared<avip::WallTargets>();
    QPointer<DecoderControls> m_decoderControls;
    QPointer<ScenesColumn> m_scenes;
    QPointer<avip::WallTargetGrid> m_targetGrid;
};

// Opens the dialog over the context's window, with the poll held, and waits until it is closed.
QCoro::Task<void> openOutputDialog(QWidget *context, ServiceProvider &services, std::shared_ptr<Device> device,
                                   streams::GlobalImageCacheService &stills,
                                   LiveViews &live, Output output);

} // namespace kelzo::kv670
