#pragma once

// Implemented by the page that lists the user's devices, so that a screen
// which changed the stored records behind it (a received sync) has the list
// read again without knowing that page.
#include <QCoro/QCoroTask>

class QWidget;

namespace kelzo {

class DeviceListPage
{
public:
    virtual ~DeviceListPage() = default;
    // Reads the devices and the catalog again and shows them.
    virtual QCoro::Task<> reloadDeviceList() = 0;

    // The first such page inside the window, else nullptr.
    static DeviceListPage *within(const QWidget *window);
};

} // namespace kelzo
