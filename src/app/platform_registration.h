#pragma once

namespace kelzo {
class AppContext;
// Registers the OS-facing services of the context in their fixed order.
void registerPlatformServices(AppContext &context);
}
