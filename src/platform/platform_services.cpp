#include "platform/platform_services.h"

namespace kelzo {

PlatformServices &PlatformServices::instance()
{
    static PlatformServices registry;
    return registry;
}

void PlatformServices::clear()
{
    m_services.clear();
    m_order.clear();
}

} // namespace kelzo
