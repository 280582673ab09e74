#pragma once

// How a KV-717 tab makes a change: the poll is held for `hold_ms` first,
// then the device action runs (it changes the state at once and sends);
// without one the poll is only held.
#include "core/devices/framework/matrix_capabilities.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace kelzo::kv717 {

using SplicerAction = std::function<QCoro::Task<Outcome>()>;
using SplicerChange = std::function<void(int hold_ms, SplicerAction action, QString what)>;

} // namespace kelzo::kv717
