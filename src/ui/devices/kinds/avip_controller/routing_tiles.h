#pragma once

// An AV-over-IP controller's outputs as tiles for the shared grid: shown
// single decoders, then shown video walls, each with its route text, wall
// layout and the picture it plays (a live stream, the demo capture or a
// placeholder). Read from the typed state of the device.
#include "core/devices/kinds/avip_controller/avip_controller.h"
#include "ui/devices/kinds/avip_controller/output_tile_model.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class QWidget;

namespace kelzo {
class DeviceObject;
}

namespace kelzo::streams {
class StreamEngineRegistry;
}

namespace kelzo::avip {

// What a tile shows: a decoder on its own or a video wall, as it was when the tiles were read.
using Output = std::variant<Decoder, Wall>;

// Where the families' grids differ.
struct RoutingLook
{
    // Shown while the controller reports no unit at all: how to get some.
    QString noUnitsText = QStringLiteral("No encoders/decoders on the controller.\nCommission units on the controller, "
                                         "then reopen this page.");
};

// A decoder's tile without its picture: its name, the audio line while audio
// is routed apart and differs, and its video source.
OutputTile decoderTileText(const ControllerState &state, const Decoder &decoder);
// The decoder takes something from an encoder: its tile shows a picture.
bool decoderHasSource(const Decoder &decoder);

// The outputs a model shows and their tiles, in one order.
class OutputTileList : public OutputTileModel
{
public:
    const Output &output(int index) const { return m_outputs.at(size_t(index)); }
    // Called with the tile's output when a tile is tapped.
    std::function<void(const Output &output)> onTapped;

    int tileCount() const override { return int(m_outputs.size()); }
    OutputTile tile(int index) const override { return m_tiles.at(size_t(index)); }
    void tileTapped(int index) override;

protected:
    void clearTiles();
    void addTile(Output output, OutputTile tile);

    std::vector<Output> m_outputs;
    std::vector<OutputTile> m_tiles;
};

class RoutingTiles : public OutputTileList
{
public:
    // `device` must offer AvipController.
    RoutingTiles(std::shared_ptr<DeviceObject> device, streams::StreamEngineRegistry &engines, QWidget *host,
                 RoutingLook look = {});

    // Reads the device's state again.
    void update();

    QWidget *makePicture(int index, QWidget *parent) override;
    QString emptyText() const override;
    void renameRequested(int index) override;

private:
    enum class Picture { placeholder, demo, live, fetchError };
    struct PictureSpec
    {
        Picture kind = Picture::placeholder;
        QString url;
        int tint = 0;
    };

    std::pair<OutputTile, PictureSpec> decoderTile(const ControllerState &state, const Decoder &decoder) const;
    std::pair<OutputTile, PictureSpec> wallTile(const ControllerState &state, const Wall &wall) const;

    std::shared_ptr<DeviceObject> m_device;
    AvipController &m_controller;
    RoutingLook m_look;
    streams::StreamEngineRegistry &m_engines;
    QPointer<QWidget> m_host;
    std::vector<PictureSpec> m_pictures;
    bool m_unitsExist = false;
};

} // namespace kelzo::avip
