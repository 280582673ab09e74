#include "ui/devices/kv719/device_view.h"

#include "core/devices/kv719/device.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::kv719 {

DeviceView::DeviceView(Device *device, QWidget *parent, bool follow) : QWidget(parent), m_device(device)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (device && follow)
        connect(device, &DeviceObject::refreshChanged, this, &DeviceView::redraw);
}

void DeviceView::redraw()
{
    if (!m_device)
        return;
    QWidget *old = m_content;
    // Scroll positions survive the redraw, matched by the scroll area's name.
    QHash<QString, QPoint> scrolled;
    if (old) {
        for (QScrollArea *area : old->findChildren<QScrollArea *>())
            if (!area->objectName().isEmpty())
                scrolled.insert(area->objectName(), {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()});
    }
    if (old) {
        m_pool.collect(old);
        old->hide();
        m_layout->removeWidget(old);
        old->deleteLater();
    }
    m_content = new QWidget(this);
    build(m_content);
    m_layout->addWidget(m_content);
    m_content->show();
    m_pool.dropRest();
    if (scrolled.isEmpty())
        return;
    for (QScrollArea *area : m_content->findChildren<QScrollArea *>()) {
        if (!scrolled.contains(area->objectName()))
            continue;
        const QPoint at = scrolled.value(area->objectName());
        QPointer<QScrollArea> guard(area);
        QTimer::singleShot(0, area, [guard, at] {
            if (!guard)
                return;
            guard->horizontalScrollBar()->setValue(at.x());
            guard->verticalScrollBar()->setValue(at.y());
        });
    }
}

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_space(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

// Rows are filled left to right, then each row is centred.
int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    int y = rect.y();
    int i = 0;
    while (i < m_items.size()) {
        int rowWidth = 0;
        int rowHeight = 0;
        int end = i;
        while (end < m_items.size()) {
            const QSize hint = m_items.at(end)->sizeHint();
            const int next = rowWidth + (end > i ? m_space : 0) + hint.width();
            if (end > i && next > rect.width())
                break;
            rowWidth = next;
            rowHeight = qMax(rowHeight, hint.height());
            ++end;
        }
        int x = rect.x() + qMax(0, (rect.width() - rowWidth) / 2);
        for (int k = i; k < end; ++k) {
            const QSize hint = m_items.at(k)->sizeHint();
            if (apply)
                m_items.at(k)->setGeometry(QRect(QPoint(x, y + rowHeight - hint.height()), hint));
            x += hint.width() + m_space;
        }
        y += rowHeight + m_space;
        i = end;
    }
    return y - rect.y() - (m_items.isEmpty() ? 0 : m_space);
}

} // namespace kelzo::kv719
