#pragma once

// The KV-752's encoders, decoders, matrix presets and video walls as the
// shared filter dialog lists them: one row per entry of each port list,
// keyed by its place, whose tick is the entry's "show" flag.
#include "core/devices/framework/port_filtering.h"

#include <QDialog>

namespace kelzo::kv752 {

class Device;

class FilterPorts : public PortFiltering
{
public:
    explicit FilterPorts(Device &device) : m_device(device) {}
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &key, bool shown) override;

private:
    Device &m_device;
};

// The filter dialog over the four lists; "Close" redraws the pages.
QDialog *makeFilterDialog(Device &device, FilterPorts &ports, QWidget *parent);

} // namespace kelzo::kv752
