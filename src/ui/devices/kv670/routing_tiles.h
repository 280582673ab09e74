#pragma once

// The tiles of a KV-670's selected group: its decoders outside video walls,
// then the walls its decoders belong to, shown entries only. A decoder with
// a source shows the still of the encoder its video comes from, or with
// previews on that encoder's live view; a wall shows its screens.
#include "ui/devices/kinds/avip_controller/routing_tiles.h"

namespace kelzo::streams {
class GlobalImageCacheService;
}

namespace kelzo::kv670 {

class LiveViews;

// The group shown when the chosen one is gone: no decoders.
avip::Group selectedGroupOf(const avip::ControllerState &state, int sequence);

class RoutingTiles : public avip::OutputTileList
{
public:
    RoutingTiles(avip::AvipController &controller, streams::GlobalImageCacheService &stills, LiveViews &live);

    // Reads the state again for the group of `sequence`.
    void update(int sequence);
    const avip::ControllerState &state() const { return m_state; }
    const avip::Group &group() const { return m_group; }
    // The shown decoders of the group, wall members included, in list order.
    QList<avip::Decoder> groupDecoders() const;

    QWidget *makePicture(int index, QWidget *parent) override;
    QString emptyText() const override { return QStringLiteral("No devices available"); }

private:
    avip::OutputTile decoderTile(const avip::Decoder &decoder) const;
    // The encoder the decoder's video comes from, by its alias.
    const avip::Encoder *sourceOf(const avip::Decoder &decoder) const;

    avip::AvipController &m_controller;
    streams::GlobalImageCacheService &m_stills;
    LiveViews &m_live;
    avip::ControllerState m_state;
    avip::Group m_group;
};

} // namespace kelzo::kv670
