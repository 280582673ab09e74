/*
 * Empties the registry: its shares in the services, then their order.
 */
#include "platform/platform_services.h"

namespace kelzo {

void PlatformServices::clear()
{
    m_services.clear();
    m_order.clear();
}

} // namespace kelzo
