#pragma once

// The KV-752's outputs as tiles for the shared grid: shown single decoders,
// then shown video walls, each with its route text, wall layout and the
// picture it plays (a live stream, the demo capture or a placeholder).
#include "core/common/json.h"
#include "ui/devices/kinds/avip_controller/output_tile_model.h"

#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace kelzo::streams {
class StreamEngineRegistry;
}

namespace kelzo::kv752 {

class Device;

class RoutingTiles : public avip::OutputTileModel
{
public:
    RoutingTiles(Device &device, streams::StreamEngineRegistry &engines, QWidget *host);

    // Reads the device's port lists again.
    void update();
    const Json &record(int index) const { return m_records.at(size_t(index)); }
    // Called with the tile's record when a tile is tapped.
    std::function<void(const Json &tile)> onTapped;

    int tileCount() const override { return int(m_records.size()); }
    avip::OutputTile tile(int index) const override { return m_tiles.at(size_t(index)); }
    QWidget *makePicture(int index, QWidget *parent) override;
    QString emptyText() const override;
    void tileTapped(int index) override;
    void renameRequested(int index) override;

private:
    enum class Picture { placeholder, demo, live, fetchError };
    struct PictureSpec
    {
        Picture kind = Picture::placeholder;
        QString url;
        int tint = 0;
    };

    std::pair<avip::OutputTile, PictureSpec> decoderTile(const Json &output) const;
    std::pair<avip::OutputTile, PictureSpec> wallTile(const Json &tile) const;

    Device &m_device;
    streams::StreamEngineRegistry &m_engines;
    QPointer<QWidget> m_host;
    std::vector<Json> m_records;
    std::vector<avip::OutputTile> m_tiles;
    std::vector<PictureSpec> m_pictures;
    bool m_unitsExist = false;
};

} // namespace kelzo::kv752
