#pragma once

// The body of the KV-752 page: every shown decoder and video wall as a tile,
// and under the grid "All" (one encoder to every shown single decoder) and
// "Presets" (recall a matrix preset). It redraws whenever the device's
// refresh counter changes.
#include "core/common/json.h"
#include "ui/devices/kv752/routing_tiles.h"

#include <QWidget>
#include <functional>
#include <memory>

class QMenu;
class QToolButton;

namespace kelzo {
class AppContext;
}

namespace kelzo::avip {
class TileGrid;
}

namespace kelzo::kv752 {

class Device;

// Recalls a matrix preset: stores the slot on the controller, then applies it.
void applyMatrixPreset(Device &device, const QString &presetId);

class RoutingPage : public QWidget
{
    Q_OBJECT
public:
    RoutingPage(AppContext &context, std::shared_ptr<Device> device, QWidget *parent = nullptr);

    avip::TileGrid *grid() const { return m_grid; }
    RoutingTiles &tiles() { return m_tiles; }
    QToolButton *allButton() const { return m_allButton; }
    QToolButton *presetsButton() const { return m_presetsButton; }
    // The menus' entries as they are when they open.
    void fillAllMenu(QMenu *menu);
    void fillPresetsMenu(QMenu *menu);
    // Routes the encoder to every shown single decoder (audio only while audio routing is on).
    void routeToAll(const QString &encoder);
    void reload();

private:
    std::shared_ptr<Device> m_device;
    RoutingTiles m_tiles;
    avip::TileGrid *m_grid;
    QToolButton *m_allButton;
    QToolButton *m_presetsButton;
};

} // namespace kelzo::kv752
