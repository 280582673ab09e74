/*
 * Replaces a view's whole content when the device signals a refresh and the state behind the
 * content has changed. drawnFrom() flattens that state into bytes, redrawIfChanged() compares them
 * with those kept from the last redraw, and redraw() rebuilds without comparing. Subclasses supply
 * build(). The constructor draws nothing, since a subclass's build() cannot be reached from there.
 */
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
        connect(device, &DeviceObject::refreshChanged, this, &DeviceView::redrawIfChanged);
}

namespace {

// Everything of the device a view draws from: its state as the switches
// answered, the maps derived from it, the user's picks, and whether the
// window is wide enough for the input previews.
QByteArray drawnFrom(const Device &d, const QWidget *view)
{
    QByteArray state;
    state.reserve(64 * 1024);
    auto add = [&state](const Json &value) {
        state += toJsonBytes(value);
        state += '\n';
    };
    add(d.settings);
    add(d.ports);
    add(d.modes);
    for (const QList<Json> *list : {&d.inputList, &d.outputList, &d.selectedOutputs}) {
        for (const Json &entry : *list)
            add(entry);
        // Marks the end of a list, so an entry moving from the end of inputList to the start of
        // outputList still changes the bytes.
        state += "|\n";
    }
    state += d.choiceChipListInput.join(u',').toUtf8() + '\n';
    state += d.choiceChipListOutput.join(u',').toUtf8() + '\n';
    state += (d.item.tag.isSet() ? d.item.tag.get() : QString()).toUtf8() + '\n';
    state += QByteArray::number(d.portCount);
    const QWidget *window = view->window();
    // A window 600 pixels wide gives "n" and one of 601 gives "w", so crossing that width counts
    // as a change at the next comparison.
    state += (!window || window == view || window->width() > 600) ? "w" : "n";
    return state;
}

} // namespace

void DeviceView::redrawIfChanged()
{
    if (!m_device)
        return;
    if (m_content && drawnFrom(*m_device, this) == m_drawnFrom)
        return;
    redraw();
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
        // The pool collects from the old content before build() runs and drops the rest
        // afterwards; in between, players can be carried over.
        m_pool.collect(old);
        old->hide();
        m_layout->removeWidget(old);
        old->deleteLater();
    }
    m_drawnFrom = drawnFrom(*m_device, this);
    ++m_redraws;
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
        // A scroll bar cuts a value to its range, and the new area gets its range only when laid
        // out, so the position is set from the event loop.
        QTimer::singleShot(0, area, [guard, at] {
            if (!guard)
                return;
            guard->horizontalScrollBar()->setValue(at.x());
            guard->verticalScrollBar()->setValue(at.y());
        });
    }
}

} // namespace kelzo::kv719
