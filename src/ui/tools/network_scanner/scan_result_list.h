#pragma once

// The result tiles in a grid that fills the width, built only for the rows in
// view (and a margin around it). Tiles are kept per address, so one that
// scrolls away or is filtered out keeps what its fields hold. A tile whose
// content changes its height moves the rows below it; a host that no longer
// passes the controller's filter leaves the grid at once, before the
// controller's next (throttled) list.
#include "core/tools/network_scanner/scanned_host.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QScrollArea;

namespace kelzo {
class AppContext;
}

namespace kelzo::scanner {

class HostResultTile;
class NetworkScannerController;

class ScanResultList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinTileWidth = 440;
    static constexpr int kMaxColumns = 4;
    static constexpr int kGap = 10;
    static constexpr int kEstimatedHeight = 96;

    ScanResultList(AppContext &context, NetworkScannerController &controller, QScrollArea *area,
                   QWidget *parent = nullptr);

    // The hosts to show, in order; tiles of hosts the controller no longer holds go.
    void setHosts(const QList<ScannedHostPtr> &hosts);
    HostResultTile *tileFor(const QString &ip) const { return m_tiles.value(ip); }
    int builtTiles() const { return int(m_tiles.size()); }
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class TileRefresh { refresh, keep };
    void relayout(TileRefresh refresh = TileRefresh::refresh);

    AppContext &m_context;
    NetworkScannerController &m_controller;
    QPointer<QScrollArea> m_area;
    QList<ScannedHostPtr> m_hosts;
    QHash<QString, HostResultTile *> m_tiles;
    int m_columns = 1;
    bool m_layingOut = false;
    // Coalesces the height changes of tiles into one placement.
    QTimer m_placeSoon;
};

} // namespace kelzo::scanner
