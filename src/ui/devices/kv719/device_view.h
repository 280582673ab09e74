#pragma once

// Building blocks of the KV-719 pages: a view that redraws its content from
// the device whenever the device's refresh counter changes (keeping its
// preview players across redraws), and a layout that flows chips in centred
// rows.
#include "core/devices/kv719/device.h"
#include "ui/devices/kv719/port_preview.h"

#include <QLayout>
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

class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent, int spacing = 8);
    ~FlowLayout() override;
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_space;
};

} // namespace kelzo::kv719
