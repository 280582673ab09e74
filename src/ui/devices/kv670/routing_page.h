#pragma once

// The body of a KV-670's page: the outputs of the selected group as tiles,
// and under them "Group" (one encoder to every shown decoder of the group),
// the group buttons, scrolling sideways, and the group's display power
// buttons. Redraws whenever the device's refresh counter changes.
#include "core/devices/kv670/device.h"
#include "core/services/services_of.h"
#include "ui/devices/kv670/live_views.h"
#include "ui/devices/kv670/routing_tiles.h"

#include <QList>
#include <QWidget>
#include <memory>

class QHBoxLayout;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kelzo::avip {
class TileGrid;
}

namespace kelzo::kv670 {

class Device;

class RoutingPage : public QWidget
{
    Q_OBJECT
public:
    RoutingPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent = nullptr);

    avip::TileGrid *grid() const { return m_grid; }
    RoutingTiles &tiles() { return m_tiles; }
    LiveViews &liveViews() { return m_live; }
    QToolButton *groupMenuButton() const { return m_groupMenu; }
    const QList<QPushButton *> &groupButtons() const { return m_groupButtons; }
    QScrollArea *groupBar() const { return m_groupBar; }
    QToolButton *onButton() const { return m_on; }
    QToolButton *standbyButton() const { return m_standby; }

    void fillGroupMenu(QMenu *menu);
    // Routes the encoder to every shown decoder of the group, wall members included.
    void routeGroup(const QString &encoder);
    void switchGroup(CecAction action);
    void reload();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildGroupButtons();

    ServiceProvider &m_services;
    std::shared_ptr<Device> m_device;
    LiveViews m_live;
    RoutingTiles m_tiles;
    avip::TileGrid *m_grid;
    QToolButton *m_groupMenu;
    QScrollArea *m_groupBar;
    QHBoxLayout *m_groupRow;
    QList<QPushButton *> m_groupButtons;
    QToolButton *m_on;
    QToolButton *m_standby;
};

} // namespace kelzo::kv670
