#pragma once

// Building blocks of the KV-719 pages: a view that redraws its content from
// the device when the device's refresh counter changes and what the view is
// drawn from changed with it (keeping its preview players across redraws).
#include "core/devices/kv719/device.h"
#include "ui/devices/kv719/port_preview.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kelzo::kv719 {


class DeviceView : public QWidget
{
    Q_OBJECT
public:
    // follow: redraw on every change of the refresh counter.
    explicit DeviceView(Device *device, QWidget *parent = nullptr, bool follow = true);
    Device *device() const { return m_device; }
    // Builds the content anew from the device.
    void redraw();
    // Redraws only when the device's state differs from what the content
    // was last drawn from: a poll that brought nothing new leaves it alone.
    void redrawIfChanged();
    int redraws() const { return m_redraws; }

protected:
    // Fills `content`, a fresh widget that replaces the previous one.
    virtual void build(QWidget *content) = 0;
    PreviewPool &previews() { return m_pool; }

private:
    QPointer<Device> m_device;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    PreviewPool m_pool;
    QByteArray m_drawnFrom;
    int m_redraws = 0;
};

} // namespace kelzo::kv719
