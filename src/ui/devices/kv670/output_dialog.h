#pragma once

// The output dialog of a KV-670 tile, for one decoder or one video wall:
// for a decoder its audio levels and display power, for a wall its scenes
// and the choice of the whole wall or some of its decoders; beside them
// every shown encoder as a card. Choosing a card routes that encoder there
// and ends the dialog. The poll and its replies are held while it is open.
#include "ui/devices/kinds/avip_controller/output_dialog.h"

#include <memory>

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::streams {
class GlobalImageCacheService;
}

namespace kelzo::kv670 {

class Device;
class LiveViews;

class OutputDialog : public avip::OutputDialog
{
public:
    OutputDialog(ServiceProvider &services, std::shared_ptr<Device> device, streams::GlobalImageCacheService &stills, LiveViews &live,
                 avip::Output output, QWidget *context);

    // The encoder the decoder's audio comes from.
    std::optional<avip::Encoder> audioSource() const;

    QString title() const override;
    QWidget *makeControls(QWidget *parent) override;
    avip::InputTile input(int index) const override;
    QWidget *makeInputPicture(int index, QWidget *parent) override;
    void inputRenameRequested(int) override {}

    // Routes the encoder to the output: to a wall as a whole by the wall's
    // change, to chosen decoders of it by their reconnects, to a decoder on
    // its own by a route shown at once (after asking it to leave any wall layout).
    void handleSelection(avip::RouteMode mode, const avip::Encoder &encoder) override;

private:
    // The decoder as the device shows it now (as opened when it is gone).
    avip::Decoder decoder() const;

    ServiceProvider &m_services;
    Device &m_family;
    streams::GlobalImageCacheService &m_stills;
    LiveViews &m_live;
};

} // namespace kelzo::kv670
