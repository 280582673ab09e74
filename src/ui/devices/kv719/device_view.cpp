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

} // namespace kelzo::kv719
