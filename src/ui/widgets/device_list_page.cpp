/*
 * Searches a window's descendants, not the window itself, for a widget that also implements this
 * interface; the interface is no QObject, hence dynamic_cast.
 */
#include "ui/widgets/device_list_page.h"

#include <QWidget>

namespace kelzo {

DeviceListPage *DeviceListPage::within(const QWidget *window)
{
    if (!window)
        return nullptr;
    for (QWidget *child : window->findChildren<QWidget *>())
        if (auto *page = dynamic_cast<DeviceListPage *>(child))
            return page;
    return nullptr;
}

} // namespace kelzo
