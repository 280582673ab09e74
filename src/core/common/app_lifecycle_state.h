#pragma once

// The application's life-cycle states as the device pages see them, in this
// order: detached (about to quit), resumed (active), inactive, hidden, paused
// (suspended).
#include <QtGlobal>

namespace kelzo {

enum class AppLifecycleState { detached, resumed, inactive, hidden, paused };

inline AppLifecycleState lifecycleStateOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return AppLifecycleState::resumed;
    case Qt::ApplicationInactive: return AppLifecycleState::inactive;
    case Qt::ApplicationHidden: return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended: return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}

const char *lifecycleStateName(AppLifecycleState state);

} // namespace kelzo
