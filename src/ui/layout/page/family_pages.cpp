/*
 * Returns a list with one page, LayoutDevicePage, tied to a fixed path string.
 */
#include "ui/devices/framework/family_pages.h"
#include "ui/layout/page/layout_device_page.h"

namespace kelzo::page {

QList<FamilyPage> familyPages()
{
    return {familyPage<layout::LayoutDevicePage>(QStringLiteral("/MainPageRU-2"))};
}

} // namespace kelzo::page
