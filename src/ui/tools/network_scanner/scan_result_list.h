#pragma once

// The result tiles in a grid that fills the width, built only for the rows in
// view (and a margin around it). Tiles are kept per address, so one that
// scrolls away or is filtered out keeps what its fields hold.
#include "core/tools/network_scanner/scanned_host.h"

#include <QHash>
#include <QPointer>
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

private:
    void relayout();

    AppContext &m_context;
    NetworkScannerController &m_controller;
    QPointer<QScrollArea> m_area;
    QList<ScannedHostPtr> m_hosts;
    QHash<QString, HostResultTile *> m_tiles;
    int m_columns = 1;
    bool m_layingOut = false;
};

} // namespace kelzo::scanner
