#include "ui/devices/kv746/group_pages.h"

#include "core/devices/kv746/device.h"
#include "ui/devices/kv746/group_edit_page.h"
#include "ui/devices/kv746/group_page.h"


namespace kelzo::kv746 {

QWidget *makeGroupPage(AppContext &context, std::shared_ptr<Device> device, int position, QWidget *parent)
{
    return new GroupPage(context, std::move(device), position, parent);
}

bool hasGroupEditPage()
{
    return true;
}

QWidget *makeGroupEditPage(AppContext &context, std::shared_ptr<Device> device)
{
    Q_UNUSED(context);
    return new GroupEditPage(std::move(device));
}

} // namespace kelzo::kv746
