#pragma once

// What a device kind shows in the panel a layout opens beside itself: an
// adapter builds the panel's content for a record, and the registry picks
// the first adapter, in its fixed order, that takes the record.
#include "core/data/device_item.h"
#include "core/devices/framework/device_object.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <memory>

class QWidget;

namespace kelzo {
class AppContext;
}

namespace kelzo::layout {

// Run once when a panel goes away; may fail.
using DevicePanelRelease = std::function<QCoro::Task<>()>;

struct DevicePanelBuildResult
{
    // Owned by whoever receives it; nullptr shows an empty body.
    QWidget *panel = nullptr;
    DevicePanelRelease release;
};

class DevicePanelAdapter
{
public:
    virtual ~DevicePanelAdapter() = default;
    virtual bool supports(const DeviceItem &record) const = 0;
    // Whether the panel works on a logged-in device object. A panel that
    // only explains itself gets none, so nothing logs in to the device.
    virtual bool needsLogin() const { return true; }
    // `device` is the logged-in object (none when needsLogin() is false);
    // `onClose` closes the panel.
    virtual QCoro::Task<DevicePanelBuildResult> buildPanel(DeviceObjectPtr device, DeviceItem record,
                                                           std::function<void()> onClose) = 0;
};

// Every kind without a panel of its own: a note and a Close button.
class UnsupportedDevicePanelAdapter : public DevicePanelAdapter
{
public:
    bool supports(const DeviceItem &) const override { return true; }
    bool needsLogin() const override { return false; }
    QCoro::Task<DevicePanelBuildResult> buildPanel(DeviceObjectPtr device, DeviceItem record,
                                                   std::function<void()> onClose) override;
};

class DevicePanelAdapterRegistry
{
public:
    explicit DevicePanelAdapterRegistry(QList<std::shared_ptr<DevicePanelAdapter>> adapters)
        : m_adapters(std::move(adapters))
    {
    }
    // The first adapter that takes the record; nullptr when none does.
    std::shared_ptr<DevicePanelAdapter> resolve(const DeviceItem &record) const;
    const QList<std::shared_ptr<DevicePanelAdapter>> &adapters() const { return m_adapters; }

private:
    QList<std::shared_ptr<DevicePanelAdapter>> m_adapters;
};

// The remotes' own pages, then the unsupported note for everything else.
DevicePanelAdapterRegistry defaultDevicePanelRegistry(AppContext &context);

// The record's tag, else its display name.
QString devicePanelTitle(const DeviceItem &record);

} // namespace kelzo::layout
