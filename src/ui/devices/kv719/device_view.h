#pragma once

// Building blocks of the KV-719 pages: a view that redraws its content from
// the device whenever the device's refresh counter changes (keeping its
// preview players across redraws).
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

protected:
    // Fills `content`, a fresh widget that replaces the previous one.
    virtual void build(QWidget *content) = 0;
    PreviewPool &previews() { return m_pool; }

private:
    QPointer<Device> m_device;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    PreviewPool m_pool;
};

} // namespace kelzo::kv719
