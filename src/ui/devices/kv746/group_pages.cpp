/*
 * Builds the group page and the group editor behind plain QWidget pointers, so callers need
 * neither class.
 */
#include "ui/devices/kv746/group_pages.h"

#include "core/devices/kv746/device.h"
#include "ui/devices/kv746/group_edit_page.h"
#include "ui/devices/kv746/group_page.h"


namespace kelzo::kv746 {

QWidget *makeGroupPage(ServiceProvider &services, std::shared_ptr<Device> device, int position, QWidget *parent)
{
    return new GroupPage(services, std::move(device), position, parent);
}

bool hasGroupEditPage()
{
    return true;
}

QWidget *makeGroupEditPage(ServiceProvider &services, std::shared_ptr<Device> device)
{
    Q_UNUSED(services);
    // Made without a parent, so the caller has to take ownership.
    return new GroupEditPage(std::move(device));
}

} // namespace kelzo::kv746
