#pragma once

// The body of an AV-over-IP controller's page: every shown decoder and video
// wall as a tile, and under the grid "All" (one encoder to every shown single
// decoder) and "Presets" (recall a matrix preset). It redraws whenever the
// device's refresh counter changes.
#include "core/services/services_of.h"
#include "ui/devices/kinds/avip_controller/routing_tiles.h"

#include <QWidget>
#include <functional>
#include <memory>

class QDialog;
class QMenu;
class QToolButton;

#include "core/devices/framework/port_filtering.h"

namespace kelzo {
class DeviceObject;
}

namespace kelzo::avip {

class TileGrid;

// The filter over encoders, decoders, matrix presets and walls (or the lists
// `sides` names); "Close" redraws the pages.
QDialog *makeFilterDialog(DeviceObject &device, PortFiltering &ports, QWidget *parent);
QDialog *makeFilterDialog(DeviceObject &device, PortFiltering &ports, QWidget *parent, QList<PortSide> sides);

// Lists the shown encoders by name; choosing one calls `chosen` with its name.
void fillEncoderMenu(QMenu *menu, const QList<Encoder> &encoders, QObject *context,
                     std::function<void(const QString &name)> chosen);

class RoutingPage : public QWidget
{
    Q_OBJECT
public:
    // `device` must offer AvipController.
    RoutingPage(ServiceProvider &services, std::shared_ptr<DeviceObject> device, RoutingLook look = {}, QWidget *parent = nullptr);

    TileGrid *grid() const { return m_grid; }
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
    std::shared_ptr<DeviceObject> m_device;
    AvipController &m_controller;
    RoutingTiles m_tiles;
    TileGrid *m_grid;
    QToolButton *m_allButton;
    QToolButton *m_presetsButton;
};

} // namespace kelzo::avip
