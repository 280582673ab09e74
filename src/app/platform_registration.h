#pragma once

namespace kelzo {
// Registers the OS-facing services in their fixed order.
void registerPlatformServices();
}
