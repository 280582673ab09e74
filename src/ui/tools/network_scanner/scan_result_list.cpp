#include "ui/tools/network_scanner/scan_result_list.h"

#include "core/tools/network_scanner/network_scanner_controller.h"
#include "ui/tools/network_scanner/host_result_tile.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <algorithm>

namespace kelzo::scanner {

ScanResultList::ScanResultList(AppContext &context, NetworkScannerController &controller, QScrollArea *area,
                               QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(controller), m_area(area)
{
    setObjectName(QStringLiteral("scanResults"));
    if (area)
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { relayout(); });
    m_placeSoon.setSingleShot(true);
    m_placeSoon.setInterval(0);
    connect(&m_placeSoon, &QTimer::timeout, this, [this] { relayout(TileRefresh::keep); });
}

bool ScanResultList::eventFilter(QObject *watched, QEvent *event)
{
    // A tile's layout asks for a new size when its content changed.
    if (event->type() == QEvent::LayoutRequest && !m_layingOut && qobject_cast<HostResultTile *>(watched))
        m_placeSoon.start();
    return QWidget::eventFilter(watched, event);
}

void ScanResultList::setHosts(const QList<ScannedHostPtr> &hosts)
{
    m_hosts = hosts;
    QSet<QString> known;
    for (const ScannedHostPtr &h : m_controller.hosts())
        known.insert(h->ip);
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!known.contains(it.key())) {
            (*it)->deleteLater();
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    relayout();
}

void ScanResultList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ScanResultList::relayout(TileRefresh refresh)
{
    if (m_layingOut)
        return;
    m_layingOut = true;
    m_placeSoon.stop();
    // The list came with the controller's last notification; a host that has
    // changed since and no longer passes the filter is not shown meanwhile.
    QList<ScannedHostPtr> hosts;
    hosts.reserve(m_hosts.size());
    for (const ScannedHostPtr &host : std::as_const(m_hosts))
        if (m_controller.passesFilter(*host))
            hosts.append(host);
    const int width = std::max(1, this->width());
    m_columns = std::clamp((width + kGap) / (kMinTileWidth + kGap), 1, kMaxColumns);
    const int tileWidth = (width - (m_columns - 1) * kGap) / m_columns;
    QRect view(0, 0, width, 0);
    if (m_area && m_area->viewport()) {
        const QPoint top = mapFrom(m_area->viewport(), QPoint(0, 0));
        view = QRect(0, top.y() - 600, width, m_area->viewport()->height() + 1200);
    }
    QSet<QString> placed;
    int y = 0;
    for (qsizetype row = 0; row * m_columns < hosts.size(); ++row) {
        int rowHeight = 0;
        const qsizetype first = row * m_columns;
        const qsizetype last = std::min(hosts.size(), first + m_columns);
        for (qsizetype i = first; i < last; ++i) {
            HostResultTile *tile = m_tiles.value(hosts.at(i)->ip);
            const int h = tile ? (tile->hasHeightForWidth() ? tile->heightForWidth(tileWidth) : tile->sizeHint().height())
                               : kEstimatedHeight;
            rowHeight = std::max(rowHeight, h);
        }
        const bool inView = y + rowHeight >= view.top() && y <= view.bottom();
        if (inView) {
            rowHeight = 0;
            for (qsizetype i = first; i < last; ++i) {
                const ScannedHostPtr &host = hosts.at(i);
                HostResultTile *&tile = m_tiles[host->ip];
                if (!tile) {
                    tile = new HostResultTile(m_context, m_controller, host, this);
                    tile->installEventFilter(this);
                } else if (refresh == TileRefresh::refresh) {
                    tile->refresh();
                }
                const int h = tile->hasHeightForWidth() ? tile->heightForWidth(tileWidth) : tile->sizeHint().height();
                rowHeight = std::max(rowHeight, h);
            }
            for (qsizetype i = first; i < last; ++i) {
                HostResultTile *tile = m_tiles.value(hosts.at(i)->ip);
                const int column = int(i - first);
                const int h = tile->hasHeightForWidth() ? tile->heightForWidth(tileWidth) : tile->sizeHint().height();
                tile->setGeometry(column * (tileWidth + kGap), y, tileWidth, h);
                tile->show();
                placed.insert(hosts.at(i)->ip);
            }
        }
        y += rowHeight + kGap;
    }
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (!placed.contains(it.key()))
            (*it)->hide();
    setMinimumHeight(std::max(0, y - kGap));
    m_layingOut = false;
}

} // namespace kelzo::scanner
