#pragma once

// The application's life-cycle states as the device pages see them, in this
// order: detached (about to quit), resumed (active), inactive, hidden, paused
// (suspended).
#include <QtGlobal>

namespace kelzo {

enum class AppLifecycleState { detached, resumed, inactive, hidden, paused };

const char *lifecycleStateName(AppLifecycleState state);

} // namespace kelzo
