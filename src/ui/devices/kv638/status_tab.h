#pragma once

// The KV-638's Status tab: one row per output with its number and name, an
// arrow, and the input it shows with that input's number and name.
#include "ui/devices/framework/routed_status_tab.h"

namespace kelzo::kv638 {

class Device;

class StatusTab : public RoutedStatusTab
{
    Q_OBJECT
public:
    explicit StatusTab(Device *device, QWidget *parent = nullptr);
};

} // namespace kelzo::kv638
